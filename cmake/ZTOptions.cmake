# Compiler settings shared by the library, its tests and tools.

find_program(ZT_CCACHE ccache)
if(ZT_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${ZT_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ZT_CCACHE})
endif()

if(ZT_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
elseif(ZT_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=thread)
elseif(NOT ZT_SANITIZE STREQUAL "")
  message(FATAL_ERROR "ZT_SANITIZE must be empty, 'address' or 'thread'")
endif()

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

function(zt_apply_warnings target)
  # Lists and pools overlay headers on one another by design.
  target_compile_options(${target} PRIVATE -Wall -Wextra -fno-strict-aliasing)
endfunction()
option(ZT_FUZZ "Build fuzz targets as libFuzzer programs (clang only)" OFF)
