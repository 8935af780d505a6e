# The portable maths (adamopt::portable): faithful against MPFR, the same bits
# from every compiler and flag set, as the Python twin's and (web/test) from
# the WebAssembly build, constants as the generator prints them, and the
# fixed run's bytes with --maths portable. Included from tests/CMakeLists.txt.

add_executable(portable_hashes portable_hashes.cpp)
target_link_libraries(portable_hashes PRIVATE adamopt::adamopt)

# Each function's results at a million arguments (portable_arguments.h) are
# faithful, certified by MPFR's directed rounding (Debian: libmpfr-dev).
if(MPFR_INCLUDE_DIR AND MPFR_LIBRARY AND GMP_LIBRARY)
  add_executable(portable_faithful portable_faithful.cpp)
  target_include_directories(portable_faithful PRIVATE ${MPFR_INCLUDE_DIR})
  target_link_libraries(portable_faithful PRIVATE adamopt::adamopt ${MPFR_LIBRARY} ${GMP_LIBRARY})
  foreach(function sin cos tan exp log pow tanh atan)
    add_test(NAME portable_${function}_is_faithful
             COMMAND ${emulator} $<TARGET_FILE:portable_faithful> ${function} 1000000)
    set_tests_properties(portable_${function}_is_faithful PROPERTIES TIMEOUT 600 LABELS portable)
  endforeach()
else()
  message(WARNING "MPFR was not found (Debian: apt-get install libmpfr-dev); the portable maths' "
                  "faithfulness tests are not built")
endif()

# The same bits from g++ and clang++ at -O0, -O2 and -O3 -march=native: each
# compiles portable_hashes with the library's source and prints the hashes
# this build prints. Native builds only (-march=native, the host's compilers).
if(NOT CMAKE_CROSSCOMPILING)
  add_test(NAME portable_maths_same_bits_from_every_compiler_and_flag_set
           COMMAND ${CMAKE_COMMAND} "-DHASHES=$<TARGET_FILE:portable_hashes>" -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                   -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/portable-builds "-DEXACT_FLAGS=${ADAMOPT_EXACT_FLAGS}"
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/portable_builds.cmake)
  set_tests_properties(portable_maths_same_bits_from_every_compiler_and_flag_set PROPERTIES TIMEOUT 600
                       LABELS portable)
endif()

# The bits at the first 100,000 arguments of each function are the Python
# twin's: their hashes, as portable_hashes prints them, are
# data/portable_hashes.txt, which the twin wrote from its own results
# (reference/portable_twin.py --write, the arguments listed by
# portable_hashes). Every build compares its own; the twin's check below,
# whose interpreter recomputes every result, says where bits differ.
set(twin_hashes ${CMAKE_CURRENT_SOURCE_DIR}/data/portable_hashes.txt)
add_test(NAME portable_maths_give_the_twins_bits
         COMMAND ${CMAKE_COMMAND} -DEXPECTED=${twin_hashes} "-DRUN=${emulator};$<TARGET_FILE:portable_hashes>;100000"
                 -P ${compare})
if(Python3_FOUND)
  # The Python twin gives the C++ bits at every argument, and the hashes of
  # its results are still data/portable_hashes.txt. The twin's results are
  # the same in every build, so it is labelled portable and CI runs it once;
  # in a build whose hashes differ, it names the arguments.
  add_test(NAME portable_maths_python_twin_gives_the_same_bits
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/reference/portable_twin.py --hashes ${twin_hashes}
                   ${emulator} $<TARGET_FILE:portable_hashes> 100000)
  set_tests_properties(portable_maths_python_twin_gives_the_same_bits PROPERTIES LABELS portable)
endif()
if(python_with_gmpy2 AND python_with_mpmath)
  # Both sources hold the constants the generator prints. It reads the
  # sources alone, whatever the build, so it is labelled portable: CI runs it once.
  add_test(NAME portable_maths_constants_are_the_generators
           COMMAND ${python_with_gmpy2} ${PROJECT_SOURCE_DIR}/scripts/portable-maths-constants.py --check)
  set_tests_properties(portable_maths_constants_are_the_generators PROPERTIES LABELS portable)
endif()
if(python_with_gmpy2)
  # Along the fixed run, every sin, cos and pow of the twin (the same bits as
  # adamopt::portable) is faithful, so by the prover's theorem
  # (faithful_libms_all_print_the_expected_output) the run prints the expected
  # file; the twin prints it.
  add_test(NAME portable-faithful_libm_prints_the_expected_output
           COMMAND ${CMAKE_COMMAND} -DEXPECTED=${expected} -DALLOW_STDERR=ON
                   "-DRUN=${python_with_gmpy2};${reference};--libm;portable-faithful" -P ${compare})
  set_tests_properties(portable-faithful_libm_prints_the_expected_output PROPERTIES LABELS reference)
endif()

# explore --maths portable prints the program's lines (and its summary on
# standard error).
add_test(NAME explore_with_portable_maths_prints_the_program_run
         COMMAND ${CMAKE_COMMAND} -DEXPECTED=${expected} -DALLOW_STDERR=ON "-DRUN=${emulator};$<TARGET_FILE:explore>;--maths;portable"
                 -P ${compare})
