# For each run in RUNS (a file, one run a line as tools/explore's options;
# lines starting with # are comments), runs EXPLORE (a command list) with
# those options and proves with PROVER (a command list, completed by the
# lines' file and the same options) that every faithfully rounded libm prints
# the same lines.
cmake_policy(VERSION 3.20)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(STRINGS ${RUNS} runs REGEX "^--")
set(i 0)
foreach(run ${runs})
  separate_arguments(options UNIX_COMMAND "${run}")
  set(lines ${WORK_DIR}/run-${i}.txt)
  execute_process(COMMAND ${EXPLORE} ${options} OUTPUT_FILE ${lines} RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "explore ${run}: status ${status}")
  endif()
  execute_process(COMMAND ${PROVER} ${lines} ${options} OUTPUT_VARIABLE out RESULT_VARIABLE status)
  if(NOT status STREQUAL "0" OR NOT out MATCHES "\nproved: ")
    message(FATAL_ERROR "not proved for ${run} (status ${status}):\n${out}")
  endif()
  string(REGEX MATCH "[0-9]+ iterations followed[^\n]*" summary "${out}")
  message(STATUS "${run}: ${summary}")
  math(EXPR i "${i} + 1")
endforeach()
