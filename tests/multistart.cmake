# Runs tools/multistart (PROGRAM, a command list) on one thread and on
# three, and checks that both print the same bytes (noisy runs too), and that the path file of
# the three-thread run has every start's path, numbered in order. With
# REFERENCE (a command list) set, the last two lines (how many starts converge
# to the global minimum, and the best run) must equal what it prints: the
# independent transcription's multi-start search over the same starts. Bad
# options (among them the shared ones: --start, which multistart does not
# take, a parameter the method does not use, an unknown method or problem)
# end with status 2 and the usage message, and print nothing.
cmake_policy(VERSION 3.20)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(paths ${WORK_DIR}/paths.txt)
foreach(threads 1 3)
  execute_process(COMMAND ${PROGRAM} --starts ${STARTS} --threads ${threads} --paths ${paths}
                  OUTPUT_VARIABLE out_${threads} RESULT_VARIABLE status ERROR_VARIABLE err)
  if(NOT status STREQUAL "0" OR NOT err STREQUAL "")
    message(FATAL_ERROR "multistart --threads ${threads} failed (${status}):\n${err}")
  endif()
endforeach()
if(NOT out_1 STREQUAL out_3)
  file(WRITE ${WORK_DIR}/one-thread.txt "${out_1}")
  file(WRITE ${WORK_DIR}/three-threads.txt "${out_3}")
  message(FATAL_ERROR "one thread and three print different bytes; both are in ${WORK_DIR}")
endif()

# Noisy gradients too: the noise depends on the seed, the iteration and the
# coordinate alone, never on the thread that ran the start. (With noise the
# true gradient seldom meets the tolerance, so the limit keeps the runs
# short, under an emulator too.)
foreach(threads 1 3)
  execute_process(COMMAND ${PROGRAM} --starts 40 --threads ${threads} --method adamw --noise 0.3 --seed 11 --limit 2000
                  OUTPUT_VARIABLE noisy_${threads} RESULT_VARIABLE status ERROR_VARIABLE err)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "multistart --noise --threads ${threads} failed (${status}):\n${err}")
  endif()
endforeach()
if(NOT noisy_1 STREQUAL noisy_3)
  message(FATAL_ERROR "noisy runs on one thread and three print different bytes")
endif()

# Each start's path begins with its iteration 0, starts in order.
file(STRINGS ${paths} firsts REGEX "^[0-9]+ 0 ")
set(i 0)
foreach(first ${firsts})
  if(NOT first MATCHES "^${i} 0 ")
    message(FATAL_ERROR "path ${i} starts with '${first}'")
  endif()
  math(EXPR i "${i} + 1")
endforeach()
if(NOT i EQUAL STARTS)
  message(FATAL_ERROR "${i} paths in ${paths}; expected ${STARTS}")
endif()

# Only converged runs count: with 60 iterations at alpha 0.05 no run's table
# line says "converged", though several end below -1.99 (the summary once
# counted those).
execute_process(COMMAND ${PROGRAM} --starts ${STARTS} --alpha 0.05 --limit 60 OUTPUT_VARIABLE short RESULT_VARIABLE status)
string(REGEX MATCHALL "f = +-1\\.99[0-9]*|f = +-2\\.[0-9]*" below "${short}")
if(NOT status STREQUAL "0" OR short MATCHES ", converged\n" OR NOT short MATCHES "\n0 of ${STARTS} starts converge to"
   OR NOT below)
  message(FATAL_ERROR "multistart --alpha 0.05 --limit 60 (status ${status}):\n${short}")
endif()

# A typed function has no known global minimum: the summary lists the
# minima found. Himmelblau's function typed on [-5, 5]^2 has four, each
# found from 40 starts with gradient descent at alpha 0.01.
execute_process(COMMAND ${PROGRAM} --function "(x^2 + y - 11)^2 + (x + y^2 - 7)^2" --box -5,5,-5,5 --method gd
                        --alpha 0.01 --starts 40 OUTPUT_VARIABLE typed RESULT_VARIABLE status)
if(NOT status STREQUAL "0" OR NOT typed MATCHES "\n4 distinct minima among the 40 of 40 starts that converge")
  message(FATAL_ERROR "multistart --function (status ${status}):\n${typed}")
endif()

string(REGEX MATCH "[^\n]+\nbest: [^\n]+\n$" summary "${out_1}")
if(REFERENCE)
  execute_process(COMMAND ${REFERENCE} OUTPUT_VARIABLE reference RESULT_VARIABLE status)
  if(NOT status STREQUAL "0" OR NOT summary STREQUAL reference)
    message(FATAL_ERROR "multistart ends on\n${summary}the reference (status ${status}) on\n${reference}")
  endif()
endif()
foreach(options "--threads;0" "--starts;x" "--starts" "--paths" "--start;0,0" "--method;gd;--beta1;0.5"
                "--problem;sphere" "--method;newton" "--decay;0.9" "--nesterov" "--noise;-1" "--seed;x"
                "--network;paper;--offset;layer0=1" "--network;width=0" "--alpha;layer0=0.1")
  execute_process(COMMAND ${PROGRAM} ${options} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status STREQUAL "2" OR NOT err MATCHES "usage: multistart" OR NOT out STREQUAL "")
    message(FATAL_ERROR "multistart ${options}: status ${status} (expected 2), output '${out}', error:\n${err}")
  endif()
endforeach()
message(STATUS "the same bytes on 1 and 3 threads, ending on\n${summary}")
