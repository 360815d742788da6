# Effect plug-ins: one DLL per deliverable in bin/Plug-ins/, beside the program.
#
# add_effect_plugin(NAME n SOURCES ... PIPL table [LIBS ...])
#   n_render    an object library of the plug-in's own sources, linking LIBS (the frame's and the
#               shared routines' static libraries, src/plugins/frame/): the DLL is linked from it,
#               and host tests link it to render through EffectMain without loading anything
#   n_plugin    (Windows builds) n.aex: the objects, the members of LIBS they use, the PiPL
#               resource compiled from the table by piplgen, and the .def that exports EffectMain
#               as main
# Shared routines are compiled once, into static libraries that each plug-in links into itself:
# every deliverable carries its own copy, and nothing is shared between plug-ins at run time.
if(WIN32)
  enable_language(RC)
endif()

function(add_effect_plugin)
  cmake_parse_arguments(P "" "NAME;PIPL" "SOURCES;LIBS" ${ARGN})
  if(NOT P_NAME OR NOT P_SOURCES OR NOT P_PIPL)
    message(FATAL_ERROR "add_effect_plugin: NAME, SOURCES and PIPL are required")
  endif()
  add_library(${P_NAME}_render OBJECT ${P_SOURCES})
  target_link_libraries(${P_NAME}_render PUBLIC vistrel_pfsdk ${P_LIBS} PRIVATE vistrel_options)

  if(WIN32)
    get_filename_component(table ${P_PIPL} ABSOLUTE)
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${P_NAME}_pipl.rc)
    add_custom_command(OUTPUT ${rc}
      COMMAND ${VISTREL_PIPLGEN} ${table} ${rc}
      DEPENDS ${table} ${VISTREL_PIPLGEN_TARGET}
      COMMENT "PiPL of ${P_NAME}"
      VERBATIM)
    add_library(${P_NAME}_plugin SHARED ${rc} ${VISTREL_ROOT}/cmake/EffectPlugin.def)
    target_link_libraries(${P_NAME}_plugin PRIVATE ${P_NAME}_render vistrel_options)
    set_target_properties(${P_NAME}_plugin PROPERTIES
      OUTPUT_NAME ${P_NAME}
      PREFIX ""
      SUFFIX ".aex"
      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/Plug-ins
      ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_property(GLOBAL APPEND PROPERTY VISTREL_EFFECT_PLUGINS ${P_NAME}_plugin)
  endif()
endfunction()
