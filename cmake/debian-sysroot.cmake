# What the cross builds with Debian's compilers share: the compiler for
# arm_target (set by the including toolchain file; the sysroot's own where it
# has one) and a sysroot made by
# tools/make-arm-sysroot.sh for sysroot_arch, given as ORBITRAK_ARM_SYSROOT
# (cache variable or environment). pkg-config reads the sysroot's .pc files
# only; the libraries the sysroot built from source (its opt/orbitrak-static)
# come first where the program links them statically.

if(NOT ORBITRAK_ARM_SYSROOT AND DEFINED ENV{ORBITRAK_ARM_SYSROOT})
  set(ORBITRAK_ARM_SYSROOT $ENV{ORBITRAK_ARM_SYSROOT})
endif()
set(ORBITRAK_ARM_SYSROOT "${ORBITRAK_ARM_SYSROOT}" CACHE PATH
    "The ${sysroot_arch} sysroot made by tools/make-arm-sysroot.sh (its DIR/sysroot)")
# The toolchain file is read again for CMake's compiler checks; they need the sysroot too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORBITRAK_ARM_SYSROOT ORBITRAK_STATIC)

if(NOT EXISTS "${ORBITRAK_ARM_SYSROOT}/usr/include/SDL/SDL.h")
  message(FATAL_ERROR "No ${sysroot_arch} sysroot with SDL at '${ORBITRAK_ARM_SYSROOT}'.\n"
                      "Make one with tools/make-arm-sysroot.sh DIR ${sysroot_arch} and pass "
                      "-DORBITRAK_ARM_SYSROOT=DIR/sysroot (or the ORBITRAK_ARM_SYSROOT "
                      "environment variable).")
endif()

# The compiler of the sysroot's release where its maker put one beside it
# (DIR/toolchain/bin: the handhelds'), else the host's.
get_filename_component(arm_toolchain_bin "${ORBITRAK_ARM_SYSROOT}/../toolchain/bin" ABSOLUTE)
if(EXISTS "${arm_toolchain_bin}/${arm_target}-g++")
  set(CMAKE_C_COMPILER ${arm_toolchain_bin}/${arm_target}-gcc)
  set(CMAKE_CXX_COMPILER ${arm_toolchain_bin}/${arm_target}-g++)
else()
  find_program(ORBITRAK_ARM_CXX ${arm_target}-g++)
  if(NOT ORBITRAK_ARM_CXX)
    message(FATAL_ERROR "Debian's cross compiler ${arm_target}-g++ is not installed "
                        "(package g++-${arm_target}; tools/install-deps.sh installs it).")
  endif()
  set(CMAKE_C_COMPILER ${arm_target}-gcc)
  set(CMAKE_CXX_COMPILER ${arm_target}-g++)
endif()
set(CMAKE_SYSROOT ${ORBITRAK_ARM_SYSROOT})

# The host's pkg-config; the .pc files' paths are the target's own, so the
# sysroot is put in front of them.
set(arm_pkgconfig_dirs ${ORBITRAK_ARM_SYSROOT}/usr/lib/${arm_target}/pkgconfig
                       ${ORBITRAK_ARM_SYSROOT}/usr/share/pkgconfig)
if(ORBITRAK_STATIC OR ORBITRAK_STATIC_COMPANIONS)
  list(PREPEND arm_pkgconfig_dirs ${ORBITRAK_ARM_SYSROOT}/opt/orbitrak-static/lib/pkgconfig)
endif()
string(REPLACE ";" ":" arm_pkgconfig_dirs "${arm_pkgconfig_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${arm_pkgconfig_dirs}")
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${ORBITRAK_ARM_SYSROOT})
unset(ENV{PKG_CONFIG_PATH})
