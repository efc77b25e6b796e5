# zt_add_module_resources(<target> <type> <id> <file> [<type> <id> <file>]...)
# Puts the files into <target>'s resource section (read back with
# BeginResourceAccessZT / EnumResourceIDZT), through the ztres tool.
# In the library's own build the tool is built here; an installed package
# brings it as ZTLib::ztres.
if(TARGET ZTLib::ztres)
  set_property(GLOBAL PROPERTY ZT_RESOURCE_TOOL ZTLib::ztres)
elseif(NOT TARGET ztres)
  add_executable(ztres ${CMAKE_CURRENT_LIST_DIR}/../apps/ztres/main.cpp)
  target_include_directories(ztres PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
  set_property(GLOBAL PROPERTY ZT_RESOURCE_TOOL ztres)
endif()

function(zt_add_module_resources target)
  set(args ${ARGN})
  list(LENGTH args count)
  math(EXPR rest "${count} % 3")
  if(count EQUAL 0 OR NOT rest EQUAL 0)
    message(FATAL_ERROR "zt_add_module_resources: give <type> <id> <file> triples")
  endif()
  set(files)
  set(command_args)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 3)
    math(EXPR id_at "${i} + 1")
    math(EXPR file_at "${i} + 2")
    list(GET args ${i} type)
    list(GET args ${id_at} id)
    list(GET args ${file_at} file)
    get_filename_component(file ${file} ABSOLUTE)
    list(APPEND files ${file})
    list(APPEND command_args ${type} ${id} ${file})
  endforeach()
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  get_property(tool GLOBAL PROPERTY ZT_RESOURCE_TOOL)
  add_custom_command(OUTPUT ${output}
    COMMAND ${tool} ${output} ${command_args}
    DEPENDS ${tool} ${files}
    COMMENT "Resources of ${target}")
  target_sources(${target} PRIVATE ${output})
endfunction()
