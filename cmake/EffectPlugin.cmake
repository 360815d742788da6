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
  # Its family is its folder's under src/plugins/ (fx, single, classic, Chromavel, ...).
  file(RELATIVE_PATH below ${VISTREL_ROOT}/src/plugins ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" family "${below}")
  set_property(GLOBAL APPEND PROPERTY VISTREL_EFFECT_FAMILIES ${family})
  set_property(GLOBAL APPEND PROPERTY VISTREL_EFFECT_FAMILY_${family} ${P_NAME})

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

# The static libraries under src/plugins/ that `target` links, at any depth: what each plug-in
# carries a copy of. The program's libraries it reaches are left out (the host's own).
function(effect_plugin_own_libraries target out)
  set(seen)
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    get_target_property(links ${t} LINK_LIBRARIES)
    get_target_property(interface ${t} INTERFACE_LINK_LIBRARIES)
    foreach(l IN LISTS links interface)
      if(NOT TARGET ${l} OR l IN_LIST seen)
        continue()
      endif()
      get_target_property(type ${l} TYPE)
      get_target_property(dir ${l} SOURCE_DIR)
      cmake_path(IS_PREFIX VISTREL_ROOT_PLUGINS "${dir}" NORMALIZE own)
      if(type STREQUAL "STATIC_LIBRARY" AND own)
        list(APPEND seen ${l})
        list(APPEND todo ${l})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()
cmake_path(SET VISTREL_ROOT_PLUGINS NORMALIZE ${CMAKE_CURRENT_LIST_DIR}/../src/plugins)

# effect_plugin_part(name out): one relocatable object of the plug-in as its DLL holds it (its own
# objects and its own copies of the plug-in libraries), every symbol local but its entry, renamed
# <name>_EffectMain, and the framework's PiPL hand-over, renamed <name>_UsePiPLBytes: so that a
# program can link a whole family of plug-ins side by side, as the program loads their DLLs.
# ELF builds only (ld -r, objcopy).
# GNU ld, whichever linker the compiler uses: it alone drops the section groups of a partial link.
find_program(VISTREL_GNU_LD NAMES ld.bfd ld)
function(effect_plugin_part name out)
  effect_plugin_own_libraries(${name}_render libs)
  set(files)
  foreach(l IN LISTS libs)
    list(APPEND files $<TARGET_FILE:${l}>)
  endforeach()
  set(part ${CMAKE_BINARY_DIR}/fuzzparts/${name}.o)
  add_custom_command(OUTPUT ${part}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fuzzparts
    COMMAND ${VISTREL_GNU_LD} -r --force-group-allocation -o ${part}.whole
            $<TARGET_OBJECTS:${name}_render> --start-group ${files} --end-group
    COMMAND ${CMAKE_OBJCOPY} --redefine-sym EffectMain=${name}_EffectMain
            --redefine-sym _ZN5aelib12UsePiPLBytesEPKhm=${name}_UsePiPLBytes ${part}.whole
            ${part}.named
    COMMAND ${CMAKE_OBJCOPY} --keep-global-symbol=${name}_EffectMain
            --keep-global-symbol=${name}_UsePiPLBytes ${part}.named ${part}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${part}.whole ${part}.named
    DEPENDS $<TARGET_OBJECTS:${name}_render> ${libs} ${name}_render
    COMMENT "The ${name} plug-in as one object"
    COMMAND_EXPAND_LISTS VERBATIM)
  set_source_files_properties(${part} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  set(${out} ${part} PARENT_SCOPE)
endfunction()
