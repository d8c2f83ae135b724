# Cross build for the GP2X's CPU with Debian's ARM cross compiler (gcc 12,
# EABI, soft-float; package g++-arm-linux-gnueabi) against an armel sysroot
# made by tools/make-arm-sysroot.sh:
#
#   cmake -S . -B build-arm -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabi.cmake \
#         -DORBITRAK_ARM_SYSROOT=DIR/sysroot [-DORBITRAK_STATIC=ON]
#
# Dynamic, the program uses Debian's armel SDL libraries in the sysroot;
# static, the minimal SDL and SDL_mixer built into the sysroot's
# opt/orbitrak-static, whose pkg-config files give the complete static list.
# Not the device's toolchain (gcc 4.1.1, glibc 2.3.6, the old ABI): the
# program's ARM code, its libraries and its static link, for qemu-arm.

include(${CMAKE_CURRENT_LIST_DIR}/gp2x-target.cmake)

if(NOT ORBITRAK_ARM_SYSROOT AND DEFINED ENV{ORBITRAK_ARM_SYSROOT})
  set(ORBITRAK_ARM_SYSROOT $ENV{ORBITRAK_ARM_SYSROOT})
endif()
set(ORBITRAK_ARM_SYSROOT "${ORBITRAK_ARM_SYSROOT}" CACHE PATH
    "The armel sysroot made by tools/make-arm-sysroot.sh (its DIR/sysroot)")
# The toolchain file is read again for CMake's compiler checks; they need the sysroot too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORBITRAK_ARM_SYSROOT ORBITRAK_STATIC)

set(arm_target arm-linux-gnueabi)
find_program(ORBITRAK_ARM_CXX ${arm_target}-g++)
if(NOT ORBITRAK_ARM_CXX)
  message(FATAL_ERROR "Debian's ARM cross compiler ${arm_target}-g++ is not installed "
                      "(package g++-arm-linux-gnueabi; tools/install-deps.sh installs it).")
endif()
if(NOT EXISTS "${ORBITRAK_ARM_SYSROOT}/usr/include/SDL/SDL.h")
  message(FATAL_ERROR "No armel sysroot with SDL at '${ORBITRAK_ARM_SYSROOT}'.\n"
                      "Make one with tools/make-arm-sysroot.sh DIR and pass "
                      "-DORBITRAK_ARM_SYSROOT=DIR/sysroot (or the ORBITRAK_ARM_SYSROOT "
                      "environment variable).")
endif()

set(CMAKE_C_COMPILER ${arm_target}-gcc)
set(CMAKE_CXX_COMPILER ${arm_target}-g++)
set(CMAKE_SYSROOT ${ORBITRAK_ARM_SYSROOT})

# The host's pkg-config, reading only the sysroot's .pc files; their paths are
# the target's own, so the sysroot is put in front of them. The static link
# takes SDL and SDL_mixer, and the complete lists, from opt/orbitrak-static.
set(arm_pkgconfig_dirs ${ORBITRAK_ARM_SYSROOT}/usr/lib/${arm_target}/pkgconfig
                       ${ORBITRAK_ARM_SYSROOT}/usr/share/pkgconfig)
if(ORBITRAK_STATIC)
  list(PREPEND arm_pkgconfig_dirs ${ORBITRAK_ARM_SYSROOT}/opt/orbitrak-static/lib/pkgconfig)
endif()
string(REPLACE ";" ":" arm_pkgconfig_dirs "${arm_pkgconfig_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${arm_pkgconfig_dirs}")
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${ORBITRAK_ARM_SYSROOT})
unset(ENV{PKG_CONFIG_PATH})
