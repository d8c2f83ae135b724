# Cross build for the GP2X with the Open2x cross toolchain (the layout known
# to work, and how it was checked: docs/gp2x.md):
#
#   cmake -S . -B build-device -DCMAKE_TOOLCHAIN_FILE=cmake/gp2x-open2x.cmake \
#         -DORBITRAK_PLATFORM=gp2x [-DOPEN2X_ROOT=/where/the/toolchain/is] [-DORBITRAK_STATIC=ON]
#
# The toolchain's compilers are OPEN2X_ROOT/bin/arm-open2x-linux-*. SDL and the
# libraries it needs are the device's builds, installed into the toolchain
# under OPEN2X_ROOT or OPEN2X_ROOT/arm-open2x-linux: headers in include/,
# libraries in lib/, pkg-config files in lib/pkgconfig for those that have
# one (SDL_ttf, SDL_image and SDL_mixer need none: cmake/SdlLibraries.cmake).

include(${CMAKE_CURRENT_LIST_DIR}/gp2x-target.cmake)

set(open2x_default_root /opt/open2x/gcc-4.1.1-glibc-2.3.6)
if(DEFINED ENV{OPEN2X_ROOT})
  set(open2x_default_root $ENV{OPEN2X_ROOT})
endif()
set(OPEN2X_ROOT ${open2x_default_root} CACHE PATH "Root folder of the Open2x cross toolchain")
set(OPEN2X_TARGET arm-open2x-linux)
# The toolchain file is read again for CMake's compiler checks; they need the root too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES OPEN2X_ROOT)

set(CMAKE_C_COMPILER ${OPEN2X_ROOT}/bin/${OPEN2X_TARGET}-gcc)
set(CMAKE_CXX_COMPILER ${OPEN2X_ROOT}/bin/${OPEN2X_TARGET}-g++)
if(NOT EXISTS ${CMAKE_CXX_COMPILER})
  message(FATAL_ERROR
    "The Open2x cross compiler is not there: ${CMAKE_CXX_COMPILER}\n"
    "Install the Open2x cross toolchain and pass its root folder "
    "with -DOPEN2X_ROOT=/path/to/it (or the OPEN2X_ROOT environment variable); "
    "the default is /opt/open2x/gcc-4.1.1-glibc-2.3.6.")
endif()

# Headers and libraries come from the toolchain only.
set(CMAKE_FIND_ROOT_PATH ${OPEN2X_ROOT} ${OPEN2X_ROOT}/${OPEN2X_TARGET})

# The host's pkg-config, reading only the toolchain's .pc files. Those name
# their own absolute paths inside the toolchain, so nothing is prefixed to them.
set(ENV{PKG_CONFIG_LIBDIR}
    "${OPEN2X_ROOT}/lib/pkgconfig:${OPEN2X_ROOT}/${OPEN2X_TARGET}/lib/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})
unset(ENV{PKG_CONFIG_SYSROOT_DIR})
