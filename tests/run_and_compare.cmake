# Runs RUN (a command list) and checks that it exits 0, writes nothing to
# standard error (with ALLOW_STDERR set, what it writes there is shown
# instead) and prints exactly the contents of EXPECTED.
cmake_policy(VERSION 3.20)
execute_process(COMMAND ${RUN} OUTPUT_VARIABLE actual ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "exit status ${status} (expected 0); standard error:\n${errors}")
endif()
if(ALLOW_STDERR)
  message(STATUS "standard error: ${errors}")
elseif(NOT errors STREQUAL "")
  message(FATAL_ERROR "unexpected output on standard error:\n${errors}")
endif()
file(READ ${EXPECTED} expected)
if(NOT actual STREQUAL expected)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/actual_output.txt "${actual}")
  string(LENGTH "${actual}" actual_length)
  string(LENGTH "${expected}" expected_length)
  message(FATAL_ERROR "output differs from ${EXPECTED} (${actual_length} bytes, expected ${expected_length}); "
                      "it is saved in ${CMAKE_CURRENT_BINARY_DIR}/actual_output.txt for diffing")
endif()
message(STATUS "output matches ${EXPECTED}")
