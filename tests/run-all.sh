#!/bin/sh
# Builds the program and runs every test: the README's test command and CI's.
set -e
cd "$(dirname "$0")/.."
tools/install-deps.sh

# The desktop build, as a user runs it, and the device's platform built
# natively (buttons come in as joystick events only, frames are not held);
# warnings in the program's sources are errors here.
cmake -S . -B build -DORBITRAK_WERROR=ON
cmake --build build -j2
cmake -S . -B build-gp2x -DORBITRAK_PLATFORM=gp2x -DORBITRAK_WERROR=ON
cmake --build build-gp2x -j2

# Both suites run on every SDL 1.2 implementation the system has: its own
# library, and sdl12-compat from the folder of Debian's libsdl1.2-compat
# where the system's own is the classic one (Debian 12). On Debian 13 the
# system's own is sdl12-compat. Each entry is NAME:LD_LIBRARY_PATH.
sdl_libdir=$(pkg-config --variable=libdir sdl)
compat_dir="$sdl_libdir/sdl12-compat"
if [ "$(readlink -f "$sdl_libdir/libSDL-1.2.so.0")" = \
     "$(readlink -f "$compat_dir/libSDL-1.2.so.0")" ]; then
  implementations="sdl12-compat:"
else
  implementations="classic: sdl12-compat:$compat_dir"
fi

# Two tests at a time: the bounds of the timed tests are generous, and the
# idle and pacing ones measure the program's own time, not the machine's.
# The ARM check (label arm) runs its programs on the SDL of its own sysroot,
# whatever the host's: it runs with the first implementation only.
only_once=""
for implementation in $implementations; do
  ORBITRAK_SDL_IMPLEMENTATION=${implementation%%:*}
  LD_LIBRARY_PATH=${implementation#*:}
  export ORBITRAK_SDL_IMPLEMENTATION LD_LIBRARY_PATH
  for build in build build-gp2x; do
    echo "=== $build on SDL 1.2 $ORBITRAK_SDL_IMPLEMENTATION:" \
         "$(ldd "$build/bin/"orbitrak* | sed -n 's/.*libSDL-1\.2\.so\.0 => \([^ ]*\).*/\1/p' |
            xargs readlink -f)"
    ctest --test-dir "$build" --output-on-failure -j2 $only_once
  done
  only_once="--label-exclude arm"
done
unset ORBITRAK_SDL_IMPLEMENTATION LD_LIBRARY_PATH

# The web page, built with emscripten (warnings as errors), in headless
# Chromium, its frames compared with the native frames of build-gp2x.
emcmake cmake -S . -B build-web -DORBITRAK_PLATFORM=web -DORBITRAK_WERROR=ON > /dev/null
tests/web/run.sh build-web build-gp2x

# The Debian package, made as README says: lintian, its files, its menu
# entry and icons; then installed, run and purged in a fresh Debian system
# of this release (made once with debootstrap, kept in ~/.cache/orbitrak).
rm -f build-deb/orbitrak_*.deb
tools/make-deb.sh build-deb
tests/debian/package_test.sh build-deb/orbitrak_*.deb
tests/debian/fresh_system_test.sh build-deb/orbitrak_*.deb build/tests/liborbitrak_test_driver.so

# The PortMaster port (tools/make-portmaster.sh) against its rules, and run
# whole in emulated arm64 and armhf handhelds: Debian 12 roots under
# qemu-user-static, kept in ~/.cache/orbitrak with the ARM sysroots. Status
# 77: skipped, with the reason printed (not Debian 12, no archive, no
# binfmt_misc).
portmaster_status=0
tests/portmaster/port_test.sh build/bin/orbitrak build/tests/liborbitrak_test_driver.so \
  build-portmaster-test || portmaster_status=$?
[ $portmaster_status -eq 0 ] || [ $portmaster_status -eq 77 ] || exit $portmaster_status

# The program's sources built with other flags and compilers: no warning.
tests/warnings.sh build-warnings

# Static analysis of src/ (clang-tidy, cppcheck) and the formatting of every
# C++ file (clang-format).
tests/static-analysis.sh build-analysis

# Everything built with AddressSanitizer and UndefinedBehaviorSanitizer, and
# the whole suite run under them, on the system's own SDL. (The memcheck
# show, label "valgrind", runs in the suites above.)
tests/sanitize.sh build-sanitize
