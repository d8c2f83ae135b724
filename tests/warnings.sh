#!/bin/sh
# Builds the program's sources as users with other flags would, with warnings
# as errors: optimised and instrumented (-O2 with AddressSanitizer and
# UndefinedBehaviorSanitizer, which widen GCC's flow analysis), and with the
# flags Debian builds its packages with (dpkg-buildflags: fortified C library
# calls, stack protector); each by GCC and by Clang. Any warning fails the
# run, even one the compiler does not stop on.
# Usage: tests/warnings.sh [BUILD_DIR_PREFIX]  (default build-warnings)
set -e
cd "$(dirname "$0")/.."
prefix=${1:-build-warnings}
sanitizer_flags="-O2 -fsanitize=address,undefined -fno-omit-frame-pointer"
debian_flags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"

for compiler in g++ clang++; do
  for flags_name in sanitizer debian; do
    case $flags_name in
    sanitizer) flags=$sanitizer_flags ;;
    debian) flags=$debian_flags ;;
    esac
    build="$prefix-$compiler-$flags_name"
    echo "warnings: $compiler $flags"
    cmake -S . -B "$build" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_CXX_FLAGS="$flags" \
          -DORBITRAK_WERROR=ON -DBUILD_TESTING=OFF > /dev/null
    cmake --build "$build" --clean-first -j2 --target orbitrak orbitrak_cxx98_check \
          > "$build/build.log" 2>&1 || { cat "$build/build.log"; exit 1; }
    if grep -i "warning" "$build/build.log"; then
      echo "warnings: $compiler warned about the program's sources"
      exit 1
    fi
  done
done
echo "warnings: none"
