# libjpeg-turbo, libpng, libtiff and FFmpeg (libavformat, libavcodec, libswscale, libavutil) as the
# targets vistrel::jpeg, vistrel::png, vistrel::tiff and vistrel::ffmpeg: Debian's own packages on
# host, and on the Windows builds the static libraries that scripts/build-win-deps cross-builds into
# its cache folder (zlib from Debian's MinGW package).
if(NOT CMAKE_CROSSCOMPILING)
  find_package(JPEG REQUIRED)
  find_package(PNG REQUIRED)
  find_package(TIFF REQUIRED)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(VISTREL_FFMPEG REQUIRED IMPORTED_TARGET GLOBAL libavformat libavcodec libswscale
                    libavutil)
  add_library(vistrel::jpeg ALIAS JPEG::JPEG)
  add_library(vistrel::png ALIAS PNG::PNG)
  add_library(vistrel::tiff ALIAS TIFF::TIFF)
  add_library(vistrel::ffmpeg ALIAS PkgConfig::VISTREL_FFMPEG)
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
# libtiff with its Deflate (zlib) and JPEG (the libjpeg-turbo above) codecs.
vistrel_cross_library(vistrel_cross_tiff tiff libtiff.a)
set_property(TARGET vistrel_cross_tiff APPEND PROPERTY INTERFACE_LINK_LIBRARIES
             vistrel_cross_jpeg "/usr/${VISTREL_MINGW_TRIPLE}/lib/libz.a")
add_library(vistrel::tiff ALIAS vistrel_cross_tiff)

# FFmpeg's four static libraries, in link order, with what they need of Windows: bcrypt for
# libavutil's random seed, zlib for PNG.
vistrel_cross_library(vistrel_cross_avformat ffmpeg libavformat.a)
vistrel_cross_library(vistrel_cross_avcodec ffmpeg libavcodec.a)
vistrel_cross_library(vistrel_cross_swscale ffmpeg libswscale.a)
vistrel_cross_library(vistrel_cross_avutil ffmpeg libavutil.a)
# Each names what it needs, so the linker meets them after it.
set(vistrel_cross_zlib "/usr/${VISTREL_MINGW_TRIPLE}/lib/libz.a")
set_property(TARGET vistrel_cross_avformat APPEND PROPERTY INTERFACE_LINK_LIBRARIES
             vistrel_cross_avcodec vistrel_cross_avutil "${vistrel_cross_zlib}")
set_property(TARGET vistrel_cross_avcodec APPEND PROPERTY INTERFACE_LINK_LIBRARIES
             vistrel_cross_avutil "${vistrel_cross_zlib}")
set_property(TARGET vistrel_cross_swscale APPEND PROPERTY INTERFACE_LINK_LIBRARIES
             vistrel_cross_avutil)
set_property(TARGET vistrel_cross_avutil APPEND PROPERTY INTERFACE_LINK_LIBRARIES bcrypt)
add_library(vistrel_cross_ffmpeg INTERFACE)
target_link_libraries(vistrel_cross_ffmpeg INTERFACE vistrel_cross_avformat vistrel_cross_swscale)
add_library(vistrel::ffmpeg ALIAS vistrel_cross_ffmpeg)
