# Runs scripts/plot-convergence.sh (SCRIPT) in one of three cases:
#   png         on a real run of PROGRAM: a valid PNG must come out
#   no-lines    on input without a progress line: a clear error
#   no-gnuplot  with GNUPLOT naming no command: a clear error
cmake_policy(VERSION 3.20)
set(png_file ${WORK_DIR}/convergence.png)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

if(CASE STREQUAL "png")
  execute_process(COMMAND ${PROGRAM} COMMAND bash ${SCRIPT} ${png_file} RESULTS_VARIABLE statuses ERROR_VARIABLE err)
  if(NOT statuses STREQUAL "0;0")
    message(FATAL_ERROR "exit statuses ${statuses}:\n${err}")
  endif()
  # A PNG starts with its 8-byte signature and then the IHDR chunk.
  file(READ ${png_file} head LIMIT 16 HEX)
  if(NOT head MATCHES "^89504e470d0a1a0a0000000d49484452$")
    message(FATAL_ERROR "${png_file} is not a PNG (starts with ${head})")
  endif()
  file(SIZE ${png_file} size)
  message(STATUS "${png_file}: ${size} bytes")
  return()
endif()

if(CASE STREQUAL "no-lines")
  file(WRITE ${WORK_DIR}/input.txt "not a progress line\n")
  set(expected_error "no progress line")
  set(environment)
elseif(CASE STREQUAL "no-gnuplot")
  execute_process(COMMAND ${PROGRAM} OUTPUT_FILE ${WORK_DIR}/input.txt)
  set(expected_error "gnuplot not found")
  set(environment GNUPLOT=${WORK_DIR}/no-such-gnuplot)
else()
  message(FATAL_ERROR "unknown CASE '${CASE}'")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} bash ${SCRIPT} ${png_file}
                INPUT_FILE ${WORK_DIR}/input.txt RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status STREQUAL "1" OR NOT err MATCHES "^plot-convergence: ${expected_error}[^\n]*\n$" OR EXISTS ${png_file})
  message(FATAL_ERROR "expected status 1, no PNG and one line about '${expected_error}'; got ${status}:\n${err}")
endif()
