# System libraries behind the platform layer. Each is found once here; only
# platform/ includes their headers.

pkg_check_modules(ZT_SDL2 IMPORTED_TARGET sdl2)
pkg_check_modules(ZT_FREETYPE IMPORTED_TARGET freetype2)
pkg_check_modules(ZT_FONTCONFIG IMPORTED_TARGET fontconfig)
# Shapes user-interface text over the FreeType faces.
pkg_check_modules(ZT_HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
pkg_check_modules(ZT_PNG IMPORTED_TARGET libpng)
pkg_check_modules(ZT_FFMPEG IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
# The image-file format module (media/formats/image_files/) reads and writes through it.
pkg_check_modules(ZT_OIIO REQUIRED IMPORTED_TARGET OpenImageIO)

function(zt_link_dependencies target)
  get_target_property(type ${target} TYPE)
  set(scope PUBLIC)
  if(type STREQUAL "SHARED_LIBRARY")
    set(scope PRIVATE)
  endif()
  target_link_libraries(${target} ${scope} Threads::Threads ${CMAKE_DL_LIBS} rt)
  foreach(dep ZT_SDL2 ZT_FREETYPE ZT_FONTCONFIG ZT_HARFBUZZ ZT_PNG ZT_FFMPEG ZT_OIIO)
    if(${dep}_FOUND)
      target_link_libraries(${target} ${scope} PkgConfig::${dep})
    endif()
  endforeach()
endfunction()
