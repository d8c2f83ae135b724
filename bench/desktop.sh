#!/bin/sh
# The desktop build in a real window on Xvfb: how much of a core its waiting
# screens use, how long a key takes to bring the next frame, and how long
# Escape or a signal takes to end it, on each SDL 1.2 implementation the
# system has. Figures only: nothing passes or fails.
# Usage: bench/desktop.sh [BUILD_DIR]  (default build-bench-desktop)
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build-bench-desktop}
runs=20

cmake -S . -B "$build" -DORBITRAK_BENCHMARKS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" -j2 --target desktop_bench orbitrak orbitrak_test_driver > /dev/null
build=$(cd "$build" && pwd)

sdl_libdir=$(pkg-config --variable=libdir sdl)
for implementation in "system's SDL 1.2:" "sdl12-compat:$sdl_libdir/sdl12-compat"; do
  echo "== ${implementation%%:*} ($runs runs)"
  LD_LIBRARY_PATH=${implementation#*:} xvfb-run -a -s "-noreset -screen 0 1280x1024x24" \
    "$build/bench/desktop_bench" $runs "$build/bin/orbitrak" \
    "$build/tests/liborbitrak_test_driver.so" "$root/data"
done
