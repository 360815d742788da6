# libjpeg-turbo and libpng as the targets vistrel::jpeg and vistrel::png: Debian's own packages on
# host, and on the Windows builds the static libraries that scripts/build-win-deps cross-builds
# into its cache folder (zlib from Debian's MinGW package).
if(NOT CMAKE_CROSSCOMPILING)
  find_package(JPEG REQUIRED)
  find_package(PNG REQUIRED)
  add_library(vistrel::jpeg ALIAS JPEG::JPEG)
  add_library(vistrel::png ALIAS PNG::PNG)
  return()
endif()

if(DEFINED ENV{VISTREL_DEPS_CACHE})
  set(vistrel_deps_cache "$ENV{VISTREL_DEPS_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(vistrel_deps_cache "$ENV{XDG_CACHE_HOME}/vistrel-deps")
else()
  set(vistrel_deps_cache "$ENV{HOME}/.cache/vistrel-deps")
endif()

# vistrel_cross_library(TARGET PACKAGE LIBRARY): the library file of a cross-built package.
function(vistrel_cross_library target package library)
  set(pointer "${vistrel_deps_cache}/${VISTREL_MINGW_TRIPLE}/${package}.prefix")
  if(NOT EXISTS "${pointer}")
    message(FATAL_ERROR "${package} for ${VISTREL_MINGW_TRIPLE} is not built: run scripts/bootstrap "
                        "(it runs scripts/build-win-deps), looked for ${pointer}")
  endif()
  file(STRINGS "${pointer}" prefix LIMIT_COUNT 1)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${prefix}/lib/${library}"
                        INTERFACE_INCLUDE_DIRECTORIES "${prefix}/include")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${pointer}")
endfunction()

vistrel_cross_library(vistrel_cross_jpeg libjpeg-turbo libjpeg.a)
vistrel_cross_library(vistrel_cross_png libpng1.6 libpng16.a)
set_property(TARGET vistrel_cross_png APPEND PROPERTY INTERFACE_LINK_LIBRARIES
             "/usr/${VISTREL_MINGW_TRIPLE}/lib/libz.a")
add_library(vistrel::jpeg ALIAS vistrel_cross_jpeg)
add_library(vistrel::png ALIAS vistrel_cross_png)
