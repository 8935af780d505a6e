# Runs RUN with standard output on /dev/full, where every write fails, and
# checks for a failure status and a single line on standard error.
cmake_policy(VERSION 3.20)
execute_process(COMMAND ${RUN} OUTPUT_FILE /dev/full ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status MATCHES "^[1-9][0-9]*$")
  message(FATAL_ERROR "exit status '${status}'; expected a failure status from a normal exit")
endif()
if(NOT errors MATCHES "^adamopt: could not write the progress lines to standard output: [^\n]+\n$")
  message(FATAL_ERROR "expected one line on standard error, got:\n${errors}")
endif()
message(STATUS "status ${status}; standard error: ${errors}")
