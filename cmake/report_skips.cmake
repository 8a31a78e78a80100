# Run by ctest after the tests (CTestCustom.cmake in the build folder):
# prints one line for each test that was skipped, and for each part of a
# test that was, with the reason the test gave, from the log of the run, as
# ctest shows no passed or skipped test's output.
#   cmake -DLOG=BUILD/Testing/Temporary/LastTest.log -P report_skips.cmake
# Until the run ends, after this step, ctest writes the log as LOG.tmp and
# LOG still holds the run before: LOG.tmp is read where it exists.
# A skipped test is one whose GoogleTest output has a "FILE:LINE: Skipped"
# line, the reason and then "[  SKIPPED ] NAME"; a part of a test is
# skipped with a line "[ SKIPPED  ] REASON" of the test's own.
if(EXISTS "${LOG}.tmp")
  set(LOG "${LOG}.tmp")
elseif(NOT EXISTS "${LOG}")
  return()
endif()
file(READ "${LOG}" log)
# One list entry a line, with the bytes that a list would take as its own
# (semicolons, and brackets, which hold a list entry together) kept aside.
string(REPLACE ";" "<semicolon>" log "${log}")
string(REPLACE "[" "<open>" log "${log}")
string(REPLACE "]" "<close>" log "${log}")
string(REPLACE "\n" ";" lines "${log}")

set(test "")
set(reason "")
set(in_reason FALSE)
set(report "")
set(count 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9]+/[0-9]+ Test: (.+)$")
    # Without the parameter that the log adds to a parameterised test's name.
    string(REGEX REPLACE "  # GetParam\\(\\) = .*$" "" test "${CMAKE_MATCH_1}")
    set(in_reason FALSE)
  elseif(line MATCHES ": Skipped$")
    set(in_reason TRUE)
    set(reason "")
  elseif(in_reason AND line MATCHES "^<open>  SKIPPED <close> ")
    set(in_reason FALSE)
    if(reason STREQUAL "")
      set(reason "(no reason given)")
    endif()
    string(APPEND report "  ${test}: ${reason}\n")
    math(EXPR count "${count} + 1")
  elseif(in_reason)
    string(STRIP "${line}" line)
    if(reason STREQUAL "")
      set(reason "${line}")
    elseif(NOT line STREQUAL "")
      string(APPEND reason " ${line}")
    endif()
  elseif(line MATCHES "^<open> SKIPPED  <close> (.*)$")
    string(APPEND report "  ${test}, in part: ${CMAKE_MATCH_1}\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count GREATER 0)
  string(REPLACE "<semicolon>" ";" report "${report}")
  string(REPLACE "<open>" "[" report "${report}")
  string(REPLACE "<close>" "]" report "${report}")
  # On standard output, after ctest's own summary.
  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo
                  "Skipped, with the reasons the tests gave (${count}):")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo_append "${report}")
endif()
