#!/bin/sh
# The desktop build in a real window on Xvfb, on each SDL 1.2 implementation
# the system has:
#   waiting: how much of a core its waiting screens use, how long a key takes
#            to bring the next frame, and how long Escape or a signal takes to
#            end it (a 1280x1024 screen);
#   show:    how long the show lasts and how much CPU time the program takes
#            meanwhile, on a 1280x1024 and a 3840x2160 screen, in a window and
#            fullscreen, with the 4K length as a share of the 1280x1024 one.
# Figures only: nothing passes or fails.
# Usage: bench/desktop.sh [BUILD_DIR [waiting|show]]  (default build-bench-desktop, both)
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build-bench-desktop}
part=${2:-all}
runs=20
show_runs=5
screens="1280x1024 3840x2160"

cmake -S . -B "$build" -DORBITRAK_BENCHMARKS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" -j2 --target desktop_bench orbitrak orbitrak_test_driver > /dev/null
build=$(cd "$build" && pwd)
bench() { # screen, then desktop_bench's arguments before its own four
    screen=$1
    shift
    xvfb-run -a -s "-noreset -screen 0 ${screen}x24" "$build/bench/desktop_bench" "$@" \
        "$build/bin/orbitrak" "$build/tests/liborbitrak_test_driver.so" "$root/data"
}

sdl_libdir=$(pkg-config --variable=libdir sdl)
for implementation in "system's SDL 1.2:" "sdl12-compat:$sdl_libdir/sdl12-compat"; do
    LD_LIBRARY_PATH=${implementation#*:}
    export LD_LIBRARY_PATH
    if [ "$part" != show ]; then
        echo "== ${implementation%%:*}: waiting ($runs runs)"
        bench 1280x1024 $runs
    fi
    [ "$part" != waiting ] || continue
    echo "== ${implementation%%:*}: the show ($show_runs runs each; median, min, max)"
    figures=$(
        for screen in $screens; do
            for mode in window fullscreen; do
                option=
                [ "$mode" = window ] || option=--fullscreen
                # shellcheck disable=SC2086 # no option is no argument
                bench "$screen" show $show_runs $option | sed "s/^show_/${mode}_${screen}_/"
            done
        done
    )
    echo "$figures"
    for mode in window fullscreen; do
        echo "$figures" | awk -v mode="$mode" '
            $1 == mode "_1280x1024_seconds_median" { small = $2 }
            $1 == mode "_3840x2160_seconds_median" { large = $2 }
            END { if (small > 0) printf "%s_4k_length_of_1280x1024 %.3f\n", mode, large / small }'
    done
done
