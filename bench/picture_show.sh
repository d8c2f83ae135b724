#!/bin/sh
# Builds the desktop program in its own folder and prints how long its whole
# show lasts with pictures of the largest size the program accepts, of the
# cheapest to the dearest kind to decode, beside the shipped picture, on each
# SDL 1.2 implementation the system has. The show decodes its picture in each
# frame; the size limit (largest_picture_pixels in src/constants.h) is chosen
# so that the dearest kind keeps the show under twice its usual length.
# Usage: bench/picture_show.sh [BUILD_DIR]  (default build-bench-picture)
# Figures only: nothing here passes or fails on a time.
set -e
. "$(dirname "$0")/../tools/lib/shell.sh"
cd "$(dirname "$0")/.."
build=${1:-build-bench-picture}
runs=3
# 1024 x 512: the limit's half a million pixels.
width=1024
height=512

cmake -S . -B "$build" -DORBITRAK_BENCHMARKS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" -j2 --target picture_show_bench orbitrak orbitrak_test_driver > /dev/null
build=$(cd "$build" && pwd)

compat_dir=$(pkg-config --variable=libdir sdl)/sdl12-compat
for implementation in classic sdl12-compat; do
    if [ "$implementation" = sdl12-compat ]; then
        [ -e "$compat_dir/libSDL-1.2.so.0" ] || { say "sdl12-compat: not installed, not measured"; continue; }
        LD_LIBRARY_PATH=$compat_dir
        export LD_LIBRARY_PATH
    fi
    say "the show with a ${width}x$height picture, $implementation SDL 1.2 (median of $runs; seconds, ratio):"
    "$build/bench/picture_show_bench" "$build/bin/orbitrak" \
        "$build/tests/liborbitrak_test_driver.so" data "$width" "$height" "$runs"
done
