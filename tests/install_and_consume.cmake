# Installs the build in BUILD_DIR to a fresh prefix under WORK_DIR, runs the
# installed adamopt against EXPECTED, then builds tests/package (a separate
# project that finds the package) with the compiler CXX, the flags CXX_FLAGS
# and the build type BUILD_TYPE of the build that made the library, and runs
# what it built.
cmake_policy(VERSION 3.20)
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "'${ARGN}' failed (${status}):\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

run(${prefix}/bin/adamopt)
file(READ ${EXPECTED} expected)
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "the installed adamopt prints other lines than ${EXPECTED}")
endif()

run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/package -B ${WORK_DIR}/consumer -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" -DCMAKE_BUILD_TYPE=${BUILD_TYPE})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/consumer)
run(${WORK_DIR}/consumer/bowl_consumer)
if(NOT output MATCHES "within 0.001 of the minimum\n$")
  message(FATAL_ERROR "unexpected output from the consumer:\n${output}")
endif()
message(STATUS "installed to ${prefix}; a separate project found and used the package")
