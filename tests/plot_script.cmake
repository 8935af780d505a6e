# Runs a picture script of scripts/ (SCRIPT, e.g. plot-path.sh) in one of
# three cases:
#   png         on what PROGRAM prints: a valid PNG must come out
#   no-lines    on input without a line it can draw: a clear error
#   no-gnuplot  with GNUPLOT naming no command: a clear error
# The script names itself in its messages (plot-path: ...).
cmake_policy(VERSION 3.20)
get_filename_component(name ${SCRIPT} NAME_WE)
set(png_file ${WORK_DIR}/${name}.png)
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
  file(WRITE ${WORK_DIR}/input.txt "not a line to draw\n")
  set(expected_error "no [a-z]+ line")
  set(environment)
elseif(CASE STREQUAL "no-gnuplot")
  # Through a pipe: PROGRAM may write to /dev/stdout by name.
  execute_process(COMMAND ${PROGRAM} OUTPUT_VARIABLE input)
  file(WRITE ${WORK_DIR}/input.txt "${input}")
  set(expected_error "gnuplot not found")
  set(environment GNUPLOT=${WORK_DIR}/no-such-gnuplot)
else()
  message(FATAL_ERROR "unknown CASE '${CASE}'")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} bash ${SCRIPT} ${png_file}
                INPUT_FILE ${WORK_DIR}/input.txt RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status STREQUAL "1" OR NOT err MATCHES "^${name}: ${expected_error}[^\n]*\n$" OR EXISTS ${png_file})
  message(FATAL_ERROR "expected status 1, no PNG and one line about '${expected_error}'; got ${status}:\n${err}")
endif()
