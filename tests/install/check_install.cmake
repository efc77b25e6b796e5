# Installs the built library into a scratch prefix, then configures, builds and
# runs a small consumer through find_package(ZTLib) and through pkg-config.
set(prefix ${BINARY_DIR}/prefix)
file(REMOVE_RECURSE ${BINARY_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BINARY_DIR}/../ --prefix ${prefix}
  RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "install failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/install/consumer -B ${BINARY_DIR}/consumer
  -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${prefix} RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "consumer configure failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR}/consumer RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "consumer build failed")
endif()
execute_process(COMMAND ${BINARY_DIR}/consumer/consumer RESULT_VARIABLE rc OUTPUT_VARIABLE out)
message(STATUS "${out}")
if(rc)
  message(FATAL_ERROR "consumer run failed")
endif()
execute_process(COMMAND env SDL_VIDEODRIVER=offscreen ${BINARY_DIR}/consumer/call_forms
  RESULT_VARIABLE rc OUTPUT_VARIABLE out)
message(STATUS "${out}")
if(rc)
  message(FATAL_ERROR "call forms failed")
endif()
file(GLOB pcdir ${prefix}/lib*/pkgconfig ${prefix}/lib/*/pkgconfig)
execute_process(COMMAND env PKG_CONFIG_PATH=${pcdir} pkg-config --libs --cflags ztlib
  RESULT_VARIABLE rc OUTPUT_VARIABLE flags)
if(rc)
  message(FATAL_ERROR "pkg-config does not know ztlib")
endif()
message(STATUS "pkg-config: ${flags}")

# The programs' manual pages, the viewer's desktop entry and its icons (when
# the programs are part of the build).
set(zt_package_files)
if(EXISTS ${prefix}/bin/ztview)
  set(zt_package_files share/man/man1/ztview.1 share/man/man1/ztclip.1 share/man/man1/ztinfo.1
    share/applications/ztview.desktop share/icons/hicolor/scalable/apps/ztview.svg
    share/icons/hicolor/48x48/apps/ztview.png share/icons/hicolor/256x256/apps/ztview.png)
endif()
foreach(file IN LISTS zt_package_files)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "${file} is not installed")
  endif()
endforeach()
