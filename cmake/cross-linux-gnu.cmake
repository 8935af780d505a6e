# Toolchain file for a cross build for Linux with Debian's cross g++, run
# under qemu-user. The target is named by its triplet:
#
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/cross-linux-gnu.cmake -DADAMOPT_TRIPLET=aarch64-linux-gnu
#
# with the packages g++-<triplet> and qemu-user (aarch64-linux-gnu,
# powerpc64le-linux-gnu, s390x-linux-gnu and riscv64-linux-gnu are tested).
# The target's C library, libstdc++ and libm come with the cross compiler in
# /usr/<triplet>; libraries and packages are looked for there only, programs
# (python3, gnuplot) on the host. Anything the build runs for the target, the
# tests included, runs through qemu-<arch> -L /usr/<triplet>.
if(NOT ADAMOPT_TRIPLET)
  message(FATAL_ERROR "name the target: -DADAMOPT_TRIPLET=aarch64-linux-gnu, for example")
endif()
# CMake's compiler checks read this file again in a fresh project; they need
# the triplet too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ADAMOPT_TRIPLET)

set(CMAKE_SYSTEM_NAME Linux)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR "${ADAMOPT_TRIPLET}")
set(CMAKE_CXX_COMPILER ${ADAMOPT_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${ADAMOPT_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# qemu names powerpc64le ppc64le; the other targets by their triplet's first part.
string(REPLACE "powerpc64le" "ppc64le" qemu_arch "${CMAKE_SYSTEM_PROCESSOR}")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${qemu_arch} -L /usr/${ADAMOPT_TRIPLET})
