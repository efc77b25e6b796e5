# A program's manual page lists the options its --help names, no more and no
# fewer, and groff reads it without a warning.
# Usage: cmake -DPROGRAM=path -DMAN_PAGE=path [-DGROFF=path] -P check_man_page.cmake
execute_process(COMMAND ${PROGRAM} --help RESULT_VARIABLE rc OUTPUT_VARIABLE help ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help: exit ${rc}, no usage on standard output\n${err}")
endif()
file(READ ${MAN_PAGE} page)

# Option names: a dash or two and a word, after a space, a bracket, a bar,
# a comma or the start of a line.
function(option_names text out)
  string(REGEX REPLACE "[][|,(\n]" " " text " ${text}")
  string(REGEX MATCHALL " --?[A-Za-z][A-Za-z0-9-]*" found "${text}")
  set(names)
  foreach(f IN LISTS found)
    string(STRIP "${f}" f)
    list(APPEND names ${f})
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(SORT names)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

option_names("${help}" help_options)
# The page as text: roff's escaped minus and font changes removed.
string(REPLACE "\\-" "-" text "${page}")
string(REGEX REPLACE "\\\\f[BIRP]" "" text "${text}")
string(REGEX REPLACE "\n\\.[A-Z]+ " "\n " text "${text}")
option_names("${text}" page_options)
if(NOT help_options)
  message(FATAL_ERROR "no options found in the --help of ${PROGRAM}")
endif()
if(NOT help_options STREQUAL page_options)
  message(FATAL_ERROR "options differ\n  --help:    ${help_options}\n  man page:  ${page_options}")
endif()
message(STATUS "options: ${help_options}")

if(GROFF)
  execute_process(COMMAND ${GROFF} -man -ww -z -t ${MAN_PAGE} RESULT_VARIABLE rc ERROR_VARIABLE warnings)
  if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff: ${warnings}")
  endif()
endif()
