# Cross build for the GP2X's CPU with Debian's ARM cross compiler (gcc 12,
# EABI, soft-float; package g++-arm-linux-gnueabi) against an armel sysroot
# made by tools/make-arm-sysroot.sh:
#
#   cmake -S . -B build-arm -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabi.cmake \
#         -DORBITRAK_PLATFORM=gp2x -DORBITRAK_ARM_SYSROOT=DIR/sysroot [-DORBITRAK_STATIC=ON]
#
# Dynamic, the program uses Debian's armel SDL libraries in the sysroot;
# static, the minimal SDL and SDL_mixer built into the sysroot's
# opt/orbitrak-static, whose pkg-config files give the complete static list.
# Not the device's toolchain (gcc 4.1.1, glibc 2.3.6, the old ABI): the
# program's ARM code, its libraries and its static link, for qemu-arm.

include(${CMAKE_CURRENT_LIST_DIR}/gp2x-target.cmake)

set(arm_target arm-linux-gnueabi)
set(sysroot_arch armel)
include(${CMAKE_CURRENT_LIST_DIR}/debian-sysroot.cmake)
