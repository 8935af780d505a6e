# Checks tools/explore (PROGRAM, a command list):
#  - with no options it prints EXPECTED, adamopt's lines, byte for byte, and
#    with --path its path is what REFERENCE (a command list, if set: the
#    independent transcription's --path) prints;
#  - from the fixed start given as C hex floats (glibc_rand.py's transcription
#    of srand(100) and two draws) it prints the same lines;
#  - a parameter that is not positive is ignored and said so;
#  - bad options end with status 2 and the usage message: among them a
#    parameter the chosen method does not use, and an unknown method or
#    landscape;
#  - --trace names its columns, each method's state last, and writes a row
#    per iteration (their values are checked against PyTorch elsewhere).
cmake_policy(VERSION 3.20)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(READ ${EXPECTED} expected)

function(explore)
  execute_process(COMMAND ${PROGRAM} ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
  set(status "${status}" PARENT_SCOPE)
endfunction()

foreach(options "--path;${WORK_DIR}/path.txt" "--start;-0x1.79a7d47af34fap-2,-0x1.b86f97ab70df2p-2"
                "--alpha;0;--limit;-3")
  explore(${options})
  if(NOT status STREQUAL "0" OR NOT out STREQUAL expected)
    message(FATAL_ERROR "explore ${options}: status ${status}, or other lines than ${EXPECTED}\n${err}")
  endif()
  if(NOT err MATCHES "stop reason: converged\niterations: 1239\n")
    message(FATAL_ERROR "explore ${options}: standard error reads\n${err}")
  endif()
endforeach()
if(NOT err MATCHES "--alpha 0 is not positive and is ignored: it stays 0.0001"
   OR NOT err MATCHES "--limit -3 is not positive and is ignored: it stays 100000")
  message(FATAL_ERROR "the ignored values were not reported:\n${err}")
endif()

if(REFERENCE)
  execute_process(COMMAND ${REFERENCE} OUTPUT_VARIABLE reference RESULT_VARIABLE status)
  file(READ ${WORK_DIR}/path.txt recorded)
  if(NOT status STREQUAL "0" OR NOT recorded STREQUAL reference)
    message(FATAL_ERROR "explore's path differs from the reference's (status ${status})")
  endif()
endif()

foreach(options "--alpha;x" "--alpha" "--start;0.5" "--start;0.5,nan" "--start;1,2,3" "--limit;1.5" "--colour;red"
                "--beta1;inf" "--method;gd;--beta1;0.5" "--method;gd;--epsilon;0.1" "--method;adam;--momentum;0.5"
                "--nesterov" "--decay;0.9" "--method;rmsprop;--beta2;0.9" "--method;adagrad;--decay;0.9"
                "--method;momentum;--epsilon;1" "--method;newton" "--problem;sphere" "--method" "--trace"
                "--method;gd;--amsgrad" "--method;gd;--weight-decay;-0.1" "--method;adamw;--weight-decay;-1"
                "--method;adamw;--weight-decay;-0x1p-1074" "--noise;-1" "--noise;nan" "--seed;-1" "--seed;1.5"
                "--seed;18446744073709551616" "--schedule;step:0,0.5" "--schedule;cosine" "--schedule;linear:0,1,5"
                "--schedule;exponential:1,2" "--schedule;warmup" "--schedule;plateau:1" "--schedule;onecycle:10,0.1"
                "--schedule;sequential:[cosine:30],5" "--schedule;chained:[cosine:30" "--method;nadam;--momentum-decay;-0.1"
                "--method;rprop;--eta-minus;1" "--method;rprop;--eta-minus;0" "--method;rprop;--eta-plus;1"
                "--method;rprop;--step-min;-1" "--method;rprop;--step-max;0" "--method;rprop;--step-min;51"
                "--method;rprop;--step-max;1e-7" "--method;asgd;--lambd;-1" "--method;asgd;--power;nan"
                "--method;asgd;--t0;-5" "--method;adadelta;--weight-decay;-2" "--method;rprop;--weight-decay;0.1"
                "--method;momentum;--nesterov;--dampening;0.5" "--method;momentum;--dampening;-1"
                "--method;rmsprop;--momentum;-0.5" "--method;adagrad;--lr-decay;-1"
                "--method;adagrad;--initial-accumulator;nan" "--method;rprop;--centered")
  explore(${options})
  if(NOT status STREQUAL "2" OR NOT err MATCHES "usage: explore" OR NOT out STREQUAL "")
    message(FATAL_ERROR "explore ${options}: status ${status} (expected 2), output '${out}', error:\n${err}")
  endif()
endforeach()
# --noise 0 is the plain run, byte for byte, whatever the seed, and so is a
# constant schedule.
explore(--noise 0 --seed 18446744073709551615 --schedule constant)
if(NOT status STREQUAL "0" OR NOT out STREQUAL expected)
  message(FATAL_ERROR "explore --noise 0: status ${status}, or other lines than ${EXPECTED}\n${err}")
endif()
# A malformed schedule shows the forms accepted.
explore(--schedule cosine:-3)
if(NOT err MATCHES "--schedule cosine:-3 is not one of constant, step:N,GAMMA, exponential:GAMMA, cosine:TMAX\\[,MIN\\], linear:START,END,N")
  message(FATAL_ERROR "explore --schedule cosine:-3 does not show the forms:\n${err}")
endif()
# A value outside a parameter's rule says what the parameter takes.
explore(--method adamw --weight-decay -0.5)
if(NOT err MATCHES "--weight-decay -0.5 is refused: it takes 0 or more")
  message(FATAL_ERROR "explore --weight-decay -0.5 does not say what it takes:\n${err}")
endif()
# Rprop's least step size is at most its largest, given or default, in
# whichever order they are given.
explore(--method rprop --step-min 60)
if(NOT err MATCHES "--step-min 60 is refused: it takes at most --step-max \\(50\\)")
  message(FATAL_ERROR "explore --step-min 60 does not say what it takes:\n${err}")
endif()
explore(--method rprop --step-min 60 --step-max 100 --limit 1 --quiet)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "explore --step-min 60 --step-max 100 is refused:\n${err}")
endif()
explore(--method rprop --step-max 100 --step-min 60 --limit 1 --quiet)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "explore --step-max 100 --step-min 60 is refused:\n${err}")
endif()
# A dampening goes only without Nesterov's form, and 0 goes with it.
explore(--method momentum --nesterov --dampening 0.5)
if(NOT err MATCHES "--dampening 0.5 is refused: it takes 0 with --nesterov")
  message(FATAL_ERROR "explore --nesterov --dampening 0.5 does not say what it takes:\n${err}")
endif()
explore(--method momentum --nesterov --dampening 0 --limit 1 --quiet)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "explore --nesterov --dampening 0 is refused:\n${err}")
endif()
# The trace: a header naming the columns, the method's state last, and one
# row per iteration.
foreach(case "adam|m0 m1 v0 v1 mhat0 mhat1 vhat0 vhat1" "gd|" "momentum|velocity0 velocity1"
             "rmsprop|squareaverage0 squareaverage1" "adagrad|squaresum0 squaresum1" "adamw|m0 m1 v0 v1 vmax0 vmax1"
             "adamax|m0 m1 u0 u1" "radam|m0 m1 v0 v1 mhat0 mhat1 rect0 rect1" "nadam|m0 m1 v0 v1 prod0 prod1"
             "adadelta|s0 s1 a0 a1" "rprop|stepsizes0 stepsizes1 prev0 prev1" "asgd|eta0 eta1 mu0 mu1 ax0 ax1")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 method)
  list(GET case 1 state)
  explore(--method ${method} --problem elliptic --limit 7 --quiet --trace ${WORK_DIR}/trace-${method}.txt)
  file(STRINGS ${WORK_DIR}/trace-${method}.txt rows)
  list(GET rows 0 header)
  list(LENGTH rows count)
  string(STRIP "iteration value x0 x1 gradient0 gradient1 step0 step1 ${state}" expected_header)
  if(NOT status STREQUAL "0" OR NOT header STREQUAL expected_header OR NOT count EQUAL 8
     OR NOT err MATCHES "iterations: 7\n")
    message(FATAL_ERROR "explore --method ${method} --trace: status ${status}, header '${header}', ${count} rows\n${err}")
  endif()
  list(GET rows 7 last)
  if(NOT last MATCHES "^7 ")
    message(FATAL_ERROR "the trace's last row for ${method} is '${last}'")
  endif()
endforeach()
# A typed function: the typed Rastrigin prints adamopt's lines; its derived
# gradient is shown; a formula that cannot be read is a usage error with
# its column marked, and so are --box without --function and --function
# with --problem.
explore(--function "x^2 + y^2 - cos(18*x) - cos(18*y)")
if(NOT status STREQUAL "0" OR NOT out STREQUAL expected)
  message(FATAL_ERROR "explore --function with the typed Rastrigin: status ${status}, or other lines\n${err}")
endif()
explore(--function "x^2 + y^2 - cos(18*x) - cos(18*y)" --show-gradient)
if(NOT status STREQUAL "0" OR NOT out STREQUAL "df/dx = 2*x - -sin(18*x)*18\ndf/dy = 2*y - -sin(18*y)*18\n")
  message(FATAL_ERROR "explore --show-gradient: status ${status}, output '${out}'")
endif()
explore(--function "2x + y")
if(NOT status STREQUAL "2" OR NOT err MATCHES "column 2: an operator is missing: write 2\\*x, not 2x\n  2x \\+ y\n   \\^\n"
   OR NOT out STREQUAL "")
  message(FATAL_ERROR "explore --function '2x + y': status ${status}, error:\n${err}")
endif()
foreach(options "--box;-5,5,-5,5" "--function;x;--problem;beale" "--function;x;--box;1,0,0,1" "--function;x;--box;1,2,3"
                "--show-gradient" "--function")
  explore(${options})
  if(NOT status STREQUAL "2" OR NOT err MATCHES "usage: explore")
    message(FATAL_ERROR "explore ${options}: status ${status} (expected 2), error:\n${err}")
  endif()
endforeach()
# Named constants: the typed Rastrigin with its 1 and 18 as constants is
# adamopt's run (each product by 1 is exact), and so it is when a later
# --let gives the value an earlier one gave otherwise.
foreach(let "d=1,k=18" "k=3;--let;d=1,k=18")
  explore(--function "x^2 + y^2 - d*cos(k*x) - d*cos(k*y)" --let ${let})
  if(NOT status STREQUAL "0" OR NOT out STREQUAL expected)
    message(FATAL_ERROR "explore --function with the constants ${let}: status ${status}, or other lines\n${err}")
  endif()
endforeach()
explore(--function "d*x^2 + y" --let d=0x1p-2 --show-gradient)
if(NOT status STREQUAL "0" OR NOT out STREQUAL "df/dx = d*(2*x)\ndf/dy = 1\n")
  message(FATAL_ERROR "explore --let --show-gradient: status ${status}, output '${out}'")
endif()
# Each misuse of --let is a usage error that names the constant.
function(refused formula says)
  explore(--function "${formula}" ${ARGN})
  if(NOT status STREQUAL "2" OR NOT err MATCHES "${says}" OR NOT err MATCHES "usage: explore")
    message(FATAL_ERROR "explore --function '${formula}' ${ARGN}: status ${status} (expected 2), error:\n${err}")
  endif()
endfunction()
foreach(name x y pi e cos tanh 2d)
  refused("x+d" "'${name}' cannot name a constant" --let d=1,${name}=2)
endforeach()
refused("x+d" "it names d twice" --let d=1,d=2)
refused("x+d" "the formula uses no constant q" --let d=1,q=2)
refused("x+d" "--let takes NAME=VALUE" --let d)
refused("x+d" "--let takes NAME=VALUE" --let d=inf)
refused("x+d*l" "unknown name 'l'.*the constants d\n.*--let l=VALUE" --let d=1)
refused("x+d" "unknown name 'd'.*--let d=VALUE")
explore(--let d=1)
if(NOT status STREQUAL "2" OR NOT err MATCHES "--let goes with --function")
  message(FATAL_ERROR "explore --let without --function: status ${status}, error:\n${err}")
endif()
message(STATUS "explore prints adamopt's lines, reports ignored values, refuses bad options and traces")
