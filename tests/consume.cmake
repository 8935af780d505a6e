# Uses the classes from a separate CMake project, the way another program
# would, and runs what it built. MODE is one of:
#   install       installs the build in BUILD_DIR (configuration CONFIG) to a
#                 fresh prefix, runs the installed adamopt against EXPECTED,
#                 then builds tests/package, which finds the package
#   subdirectory  builds tests/subproject, which adds SOURCE_DIR with
#   fetchcontent  add_subdirectory or FetchContent
# The separate project is built with the compiler CXX, the flags CXX_FLAGS,
# the configuration CONFIG and, in a cross build, the toolchain file and its
# variables (CROSS_ARGUMENTS) of the build under test; what it built runs
# through EMULATOR when that is set.
cmake_policy(VERSION 3.20)
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "'${ARGN}' failed (${status}):\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

function(expect_fixed_run what)
  file(READ ${EXPECTED} expected)
  if(NOT output STREQUAL expected)
    message(FATAL_ERROR "${what} prints other lines than ${EXPECTED}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(configure -B ${WORK_DIR}/build -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" ${CROSS_ARGUMENTS})

if(MODE STREQUAL "install")
  set(prefix ${WORK_DIR}/prefix)
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --config "${CONFIG}" --prefix ${prefix})
  run(${EMULATOR} ${prefix}/bin/adamopt)
  expect_fixed_run("the installed adamopt")
  # The package's folder is named directly: a cross build looks for packages
  # in the target's root only. It lies under lib/ or lib/<multiarch>/.
  file(GLOB_RECURSE config ${prefix}/lib*/adamoptConfig.cmake)
  get_filename_component(package_dir "${config}" DIRECTORY)
  run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/package ${configure} -Dadamopt_DIR=${package_dir}
      -DCMAKE_BUILD_TYPE=${CONFIG})
  run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
  run(${EMULATOR} ${WORK_DIR}/build/bowl_consumer)
  if(NOT output MATCHES "within 0.001 of the minimum\n$")
    message(FATAL_ERROR "unexpected output from the consumer:\n${output}")
  endif()
  # A shared library that links the static adamopt::adamopt runs the fixed
  # experiment for a program: its lines, then the count of them.
  run(${EMULATOR} ${WORK_DIR}/build/plugin_user)
  file(STRINGS ${EXPECTED} lines)
  list(LENGTH lines count)
  file(READ ${EXPECTED} expected)
  if(NOT output STREQUAL "${expected}the plugin's Solve took ${count} iterations\n")
    message(FATAL_ERROR "unexpected output from the plugin's user:\n${output}")
  endif()
  # Built and linked with -ffast-math, flush-to-zero on from its start-up:
  # the library's bytes all the same, and its environment untouched.
  run(${EMULATOR} ${WORK_DIR}/build/fast_math_consumer)
  expect_fixed_run("the consumer built with -ffast-math")
  # pkg-config: a plain compiler command with the flags adamopt.pc gives,
  # from the install's own folder (which need not be where it was configured
  # to go). Without pkg-config (Debian: pkg-config) this part is skipped.
  find_program(pkg_config pkg-config)
  set(pc_note "pkg-config was not found, so adamopt.pc was not tried")
  if(pkg_config)
    file(GLOB_RECURSE pc_file ${prefix}/lib*/adamopt.pc)
    get_filename_component(pc_dir "${pc_file}" DIRECTORY)
    set(ENV{PKG_CONFIG_PATH} ${pc_dir})
    set(ENV{PKG_CONFIG_LIBDIR} ${pc_dir})
    # The example's problem opts in to the exact flags (adamopt-exact.pc)...
    run(${pkg_config} --cflags --libs adamopt-exact)
    separate_arguments(pc_flags UNIX_COMMAND "${output}")
    separate_arguments(user_flags UNIX_COMMAND "${CXX_FLAGS}")
    run(${CXX} ${user_flags} -std=c++17 ${SOURCE_DIR}/examples/bowl.cpp ${pc_flags} -o ${WORK_DIR}/bowl_pkg_config)
    run(${EMULATOR} ${WORK_DIR}/bowl_pkg_config)
    if(NOT output MATCHES "within 0.001 of the minimum\n$")
      message(FATAL_ERROR "unexpected output from the pkg-config consumer:\n${output}")
    endif()
    # ...and a one-step -ffast-math build with adamopt.pc keeps its
    # -ffast-math (adamopt.pc adds no flag) and prints the fixed run.
    run(${pkg_config} --cflags --libs adamopt)
    separate_arguments(pc_flags UNIX_COMMAND "${output}")
    if(pc_flags MATCHES "^-f|;-f")
      message(FATAL_ERROR "adamopt.pc gives the consumer flags of its own: ${pc_flags}")
    endif()
    run(${CXX} ${user_flags} -ffast-math -std=c++17 ${SOURCE_DIR}/tests/package/fast_math_consumer.cpp ${pc_flags}
        -o ${WORK_DIR}/fast_math_pkg_config)
    run(${EMULATOR} ${WORK_DIR}/fast_math_pkg_config)
    expect_fixed_run("the -ffast-math consumer built with adamopt.pc")
    set(pc_note "plain compiler commands built with adamopt-exact.pc and, with -ffast-math, adamopt.pc")
  endif()
  message(STATUS "installed to ${prefix}; a separate project found the package and linked it into a "
                 "program and a shared library; ${pc_note}")
elseif(MODE STREQUAL "subdirectory" OR MODE STREQUAL "fetchcontent")
  # Without a build type, so that the parent sees whether the subproject
  # would set one; as a unity build (the library's files in batches), which
  # compiles less and shows that a parent project may build it so.
  run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/subproject ${configure} -DADAMOPT_SOURCE_DIR=${SOURCE_DIR}
      -DHOW=${MODE} -DCMAKE_UNITY_BUILD=ON)
  run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
  run(${EMULATOR} ${WORK_DIR}/build/main)
  expect_fixed_run("the parent project's main")
  message(STATUS "a parent project with its own main and problem built and ran the classes (${MODE})")
else()
  message(FATAL_ERROR "unknown MODE '${MODE}'")
endif()
