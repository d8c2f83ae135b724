# Cross build of the desktop program for today's Linux handhelds (the
# PortMaster port, tools/make-portmaster.sh) with Debian's cross compiler
# against a sysroot made by tools/make-arm-sysroot.sh DIR arm64:
#
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/linux-handheld.cmake \
#         -DORBITRAK_ARM_SYSROOT=DIR/sysroot -DORBITRAK_STATIC_COMPANIONS=ON
#
# aarch64, the one architecture PortMaster starts on the devices it supports,
# built with the sysroot's Debian 11 cross compiler. The program uses the
# shared SDL 1.2 that the port brings (sdl12-compat) and the firmware's C
# library; everything else is linked in (ORBITRAK_STATIC_COMPANIONS, which
# tools/make-portmaster.sh sets).

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(arm_target aarch64-linux-gnu)
set(sysroot_arch arm64)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORBITRAK_STATIC_COMPANIONS)

# Headers and libraries come from the sysroot only, programs from the host.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

include(${CMAKE_CURRENT_LIST_DIR}/debian-sysroot.cmake)
