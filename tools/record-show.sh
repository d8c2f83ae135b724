#!/bin/sh
# Records one whole show of a built program: runs it as the checks run it (the
# build's tests/run-show: SDL's headless drivers, the test driver pressing a
# button on the title and on the result screen) and keeps every presented
# frame in FRAMES_DIR, named as the build's tests/show-facts says
# (saved_frame_format: the title first). Fails, saying why, unless the
# program presented the whole show and ended.
#
# Usage: tools/record-show.sh BUILD_DIR FRAMES_DIR
#   BUILD_DIR   a build with the program, the test driver and the runner
#               built, e.g.
#                 cmake -S . -B build-gp2x -DORBITRAK_PLATFORM=gp2x
#                 cmake --build build-gp2x -j2 --target orbitrak_show_runner
#               (the gp2x build is quickest: it does not hold its frames)
set -e

if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD_DIR FRAMES_DIR" >&2
    exit 2
fi
build_dir=$(cd "$1" && pwd)
frames_dir=$(mkdir -p "$2" && cd "$2" && pwd)

run_show=$build_dir/tests/run-show
if [ ! -x "$run_show" ] || [ ! -x "$build_dir/tests/show-facts" ]; then
    echo "$0: build the program and the show's runner in $build_dir first:" >&2
    echo "  cmake --build $build_dir --target orbitrak_show_runner" >&2
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/orbitrak-show-XXXXXX")
trap 'rm -rf "$work"' EXIT
# The device's platform ignores SIGTERM: the runner ends a hang with SIGKILL.
"$run_show" --folder "$work/run" --save-frames --whole-show --bound 120 >/dev/null
mv "$work/run/frames/"* "$frames_dir/"
