#!/bin/sh
# Records one whole show of a built program: runs it on SDL's headless drivers
# with the test driver preloaded, which presses a button on the title and on
# the result screen and saves every presented frame as FRAMES_DIR/frame-NNN.bmp
# (frame-001.bmp is the title, frame-352.bmp the result).
#
# Usage: tools/record-show.sh BUILD_DIR FRAMES_DIR
#   BUILD_DIR   a build with the program and the test driver built, e.g.
#                 cmake -S . -B build-gp2x -DORBITRAK_PLATFORM=gp2x
#                 cmake --build build-gp2x -j2 --target orbitrak orbitrak_test_driver
#               (the gp2x build is quickest: it does not hold its frames)
set -e

if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD_DIR FRAMES_DIR" >&2
    exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "$1" && pwd)
frames_dir=$(mkdir -p "$2" && cd "$2" && pwd)

# The title, 250 frames of locating, 100 of the found hold, the result.
title_frame=1
result_frame=352

program=""
for candidate in "$build_dir/bin/orbitrak.gpe" "$build_dir/bin/orbitrak"; do
    if [ -x "$candidate" ]; then
        program=$candidate
        break
    fi
done
driver=$build_dir/tests/liborbitrak_test_driver.so
if [ -z "$program" ] || [ ! -f "$driver" ]; then
    echo "$0: build the program and the test driver in $build_dir first:" >&2
    echo "  cmake --build $build_dir --target orbitrak orbitrak_test_driver" >&2
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/orbitrak-show-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$source_dir/data/arial.ttf" "$source_dir/data/satellite.png" "$work/"

# The device's platform ignores SIGTERM, so a hang is ended with SIGKILL.
(
    cd "$work"
    timeout -s KILL 120 env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        ORBITRAK_TEST_PRESS_AFTER="$title_frame,$result_frame" \
        ORBITRAK_TEST_SAVE_FRAMES="$frames_dir" ORBITRAK_TEST_MENU=/bin/true \
        LD_PRELOAD="$driver" "$program" >/dev/null
)
frames=$(find "$frames_dir" -name 'frame-*.bmp' | wc -l)
if [ "$frames" -ne "$result_frame" ]; then
    echo "$0: the program presented $frames frames, not $result_frame" >&2
    exit 1
fi
