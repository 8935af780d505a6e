# The test build's own row (probe.cpp) in each layer that reads the
# catalogue, with no change of that layer's own: explore's --list, its
# usage text and its runs; and, where the build has the Python module
# (MODULE), its class and its stub, through tests/python/test_catalogue.py
# (every row of the catalogue) and the stub test of test_module.py, on the
# package staged in WORK from the sources and the build. The page's script
# of every row, the probe's among them, is page_scripts.mjs's.
#   cmake -DEXPLORE=... -DPYTHON=... -DMODULE=... -DSOURCE=... -DWORK=... -P layers.cmake
cmake_minimum_required(VERSION 3.20)

function(run out)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
  set(${out} "${output}${errors}" PARENT_SCOPE)
  set(${out}_status ${status} PARENT_SCOPE)
endfunction()

run(listed ${EXPLORE} --list methods)
if(NOT listed MATCHES "\nprobe #000000 probe descent\n$")
  message(FATAL_ERROR "explore --list methods does not end with the test row:\n${listed}")
endif()
run(usage ${EXPLORE} --help)
if(NOT usage MATCHES "--method [a-z|-]*\\|probe " OR NOT usage MATCHES "--alpha X: [^\n]* probe 0.0001")
  message(FATAL_ERROR "explore's usage does not name the test row:\n${usage}")
endif()
run(lines ${EXPLORE} --method probe --problem elliptic --alpha 0.01 --start -3,2 --limit 2)
if(NOT lines MATCHES "^PROBE. ITER=   1 VALUE=[^\n]*\nPROBE. ITER=   2 ")
  message(FATAL_ERROR "explore --method probe:\n${lines}")
endif()
message(STATUS "explore lists, offers and runs the test row")

if(MODULE STREQUAL "")
  message(STATUS "no Python module in this build: its class and stub are not checked")
  return()
endif()
get_filename_component(built ${MODULE} DIRECTORY)
file(REMOVE_RECURSE ${WORK})
file(GLOB sources ${SOURCE}/python/adamopt/*)
file(COPY ${sources} ${MODULE} ${built}/__init__.pyi DESTINATION ${WORK}/adamopt)
file(READ ${WORK}/adamopt/__init__.pyi stub)
if(NOT stub MATCHES "\nclass ProbeDescentMethod\\(GradientDescentMethod\\):\n")
  message(FATAL_ERROR "the stub has no class of the test row")
endif()
set(ENV{PYTHONPATH} ${WORK})
set(ENV{EXPLORE} ${EXPLORE})
set(ENV{ATEN_CPU_CAPABILITY} default)
run(tested ${PYTHON} -m pytest -v -p no:cacheprovider ${SOURCE}/tests/python/test_catalogue.py
    "${SOURCE}/tests/python/test_module.py::test_the_stub_names_what_the_module_holds")
if(NOT tested_status EQUAL 0 OR NOT tested MATCHES "probe")
  message(FATAL_ERROR "the Python module's tests over every row, the test row's among them:\n${tested}")
endif()
message(STATUS "the Python module has the test row's class, its stub the class's:\n${tested}")
