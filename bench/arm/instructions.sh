#!/bin/sh
# Counts the device program's instructions on an emulated ARM CPU: the static
# ARM program (cmake/arm-linux-gnueabi.cmake) runs the whole show under
# qemu-arm with our TCG plugin (bench/arm/frame_counter.cpp), which counts the
# guest instructions of each thread and splits the main thread's count at each
# platform_present_frame; the floor (the same library calls made directly,
# bench/floor.h) is split at each SDL_Flip. Prints per-frame counts with the
# ratio program/floor, the cost of the device's flip (SDL's conversion of the
# 32-bit display to the 16-bit RGB565 screen, which the dummy driver skips),
# and what these give for the show's length on the GP2X's 200 MHz ARM920T.
# Counts are deterministic: the main thread's repeat to within a few dozen
# instructions a frame (printed). Nothing here passes or fails. The runs go
# through a native gp2x build's run-show, in a bare environment so that the
# counts do not depend on the caller's, and the show's frames are that build's
# show-facts.
#
# Usage: bench/arm/instructions.sh [BUILD_DIR [NATIVE_BUILD_DIR]]  (default
# build-arm-bench and BUILD_DIR-native, made here when it is not a build)
# bench/run.sh passes its own build as the native one, and its x86-64
# callgrind figures in X86_LOCATING_FRAME, X86_SHOW_FRAME and X86_FLIP to
# print beside them.
# shellcheck disable=SC2154 # the show's facts, set by eval of show-facts
set -e
cd "$(dirname "$0")/../.."
build=${1:-build-arm-bench}
native=${2:-$build-native}
mkdir -p "$build"
build=$(cd "$build" && pwd)
cpu=arm926
clock_hz=200000000
conversions=100

# --- The sysroot and the plugin ------------------------------------------------
sysroot_dir=$(tools/make-arm-sysroot.sh --cache-dir)
tools/make-arm-sysroot.sh "$sysroot_dir" >&2
sysroot=$sysroot_dir/sysroot

# The plugin API is the installed qemu-arm's: its header comes from Debian's
# source of the same upstream version, fetched through the sysroot's apt root.
qemu_version=$(qemu-arm --version | sed -n 's/^qemu-arm version \([0-9]*\.[0-9]*\).*/\1/p')
header_dir=${XDG_CACHE_HOME:-$HOME/.cache}/orbitrak/qemu-plugin-$qemu_version
if [ ! -f "$header_dir/qemu-plugin.h" ]; then
    echo "fetching qemu's plugin header ($qemu_version) from Debian's source..." >&2
    source=$(mktemp -d "${TMPDIR:-/tmp}/orbitrak-qemu-XXXXXX")
    (
        export APT_CONFIG="$sysroot_dir/apt/apt.conf"
        mkdir -p "$sysroot_dir/apt/var/lib/apt/lists/partial"
        apt-get update -q >&2
        cd "$source"
        apt-get source -q --download-only qemu >&2
        tar -xJf qemu_*.orig.tar.xz --wildcards "qemu-$qemu_version*/include/qemu/qemu-plugin.h"
        mkdir -p "$header_dir"
        cp qemu-"$qemu_version"*/include/qemu/qemu-plugin.h "$header_dir/"
    )
    rm -rf "$source" "$sysroot_dir/apt/var/lib/apt/lists"
fi
plugin=$build/libframe_counter.so
g++ -std=c++17 -O2 -Wall -Wextra -shared -fPIC -I"$header_dir" bench/arm/frame_counter.cpp \
    -o "$plugin"

# --- The native runner and the show's facts --------------------------------------
if [ ! -f "$native/CMakeCache.txt" ]; then
    echo "configuring the native build in $native..." >&2
    cmake -S . -B "$native" -DORBITRAK_PLATFORM=gp2x >/dev/null
fi
cmake --build "$native" -j2 --target orbitrak_show_runner >/dev/null
run_show=$native/tests/run-show
eval "$("$native/tests/show-facts" --shell)"

# --- The ARM programs -------------------------------------------------------------
echo "building the static ARM programs in $build..." >&2
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabi.cmake -DORBITRAK_PLATFORM=gp2x \
    -DORBITRAK_ARM_SYSROOT="$sysroot" -DORBITRAK_STATIC=ON -DORBITRAK_ARM_CHECK=ON \
    -DORBITRAK_BENCHMARKS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target orbitrak orbitrak_driven floor_show frame_instructions \
    >/dev/null
program=$build/tests/arm/device/orbitrak_driven.gpe
floor=$build/bench/arm/floor_show
conversion=$build/bench/arm/frame_instructions

work=$(mktemp -d "${TMPDIR:-/tmp}/orbitrak-arm-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# count OUT PROGRAM FUNCTION [ARGUMENTS...]: runs PROGRAM under the plugin,
# split at the entries of FUNCTION (its name as nm -C shows it), as run-show
# runs the show: the program's driver is linked in.
count() {
    out=$1
    counted=$2
    address=0x$(arm-linux-gnueabi-nm -C "$counted" | awk -v name="$3" \
        '$2 ~ /^[Tt]$/ && substr($0, index($0, $3)) == name { print $1; exit }')
    [ "$address" != 0x ] || {
        echo "no $3 in $counted" >&2
        exit 1
    }
    shift 3
    "$run_show" --folder "$work/run" --bare --no-frame-log --driver none -- \
        qemu-arm -cpu $cpu -plugin "$plugin,split=$address,out=$out" "$counted" "$@" >/dev/null
}

echo "counting (qemu-arm -cpu $cpu)..." >&2
for run in 1 2; do
    count "$work/program-$run" "$program" "platform_present_frame(SDL_Surface*)"
    count "$work/floor-$run" "$floor" SDL_Flip
done
count "$work/conversion" "$conversion" measured_work conversion $conversions

# The largest difference between the two runs' main-thread segments.
repeat() {
    paste "$work/$1-1" "$work/$1-2" |
        awk '$1 == "segment" { d = $3 - $6; if (d < 0) d = -d; if (d > m) m = d } END { print m + 0 }'
}

awk -v program_repeat="$(repeat program)" -v floor_repeat="$(repeat floor)" \
    -v conversions=$conversions -v clock=$clock_hz -v cpu=$cpu \
    -v title="$title_frame" -v first_show="$first_show_frame" \
    -v last_locating="$last_locating_frame" -v first_found="$first_found_frame" \
    -v last_show="$last_show_frame" -v result="$result_frame" \
    -v locating_count="$locating_frame_count" -v found_count="$found_frame_count" \
    -v run_count="$run_frame_count" \
    -v x86_locating="${X86_LOCATING_FRAME:-}" -v x86_show="${X86_SHOW_FRAME:-}" \
    -v x86_flip="${X86_FLIP:-}" '
FILENAME ~ /program-1$/ && $1 == "segment" { p[$2] = $3; np = $2 + 1 }
FILENAME ~ /program-1$/ && $1 == "thread" { pt[$2] = $3 }
FILENAME ~ /floor-1$/ && $1 == "segment" { f[$2] = $3; nf = $2 + 1 }
FILENAME ~ /floor-1$/ && $1 == "thread" { ft[$2] = $3 }
FILENAME ~ /conversion$/ && $1 == "segment" && $2 == 1 { flip = $3 / conversions }
function seg(frame) { return frame - 1 }
function sum(a, from, to,   s, i) { s = 0; for (i = from; i <= to; ++i) s += a[i]; return s }
function row(what, program, floor) {
    printf "| %-44s | %11.0f | %11.0f | %6.3f |\n", what, program, floor, program / floor
}
END {
    # Segment k runs from the entry of present k to that of present k+1, so
    # frame k+1 of the run is made in segment k (seg): segment 0 is the
    # start-up and the title screen, then come the locating frames, the found
    # frames and the result screen, and the last segment follows the result.
    if (np != run_count + 1 || nf != run_count + 1) {
        printf "unexpected segment counts: program %d, floor %d (%d each)\n", np, nf, run_count + 1
        exit 1
    }
    # The locating and the found frames after the first of each, and the show.
    locating_from = seg(first_show + 1); locating_to = seg(last_locating)
    found_from = seg(first_found + 1); found_to = seg(last_show)
    show_from = seg(first_show); show_to = seg(result); shown = result - title
    print ""
    printf "| ARM instructions per frame (qemu-arm -cpu %s) |     program |       floor |  ratio |\n", cpu
    print "|----------------------------------------------|-------------|-------------|--------|"
    row("start-up to the title screen", p[0], f[0])
    row("first locating frame (with the button wait)", p[seg(first_show)], f[seg(first_show)])
    row(sprintf("locating frame (mean of frames 2-%d)", locating_count),
        sum(p, locating_from, locating_to) / (locating_count - 1),
        sum(f, locating_from, locating_to) / (locating_count - 1))
    row("first found frame", p[seg(first_found)], f[seg(first_found)])
    row(sprintf("found frame (mean of frames 2-%d)", found_count),
        sum(p, found_from, found_to) / (found_count - 1),
        sum(f, found_from, found_to) / (found_count - 1))
    row("result screen", p[seg(result)], f[seg(result)])
    row(sprintf("the %d frames of the show", shown), sum(p, show_from, show_to), sum(f, show_from, show_to))
    row("whole run, main thread, start to exit", pt[0], ft[0])
    other = 0; for (t in pt) if (t != 0) other += pt[t]
    print "The program is the static copy with the test driver linked in (tests/arm/device/):"
    print "its wrapped SDL_Flip and SDL_PollEvent count with the program."
    printf "Other threads (SDL'\''s timer and audio; they follow the run'\''s length): %.0f.\n", other
    printf "Repeatability: two runs differ by at most %d (program) and %d (floor) instructions in any frame.\n", program_repeat, floor_repeat
    printf "\n| the device'\''s flip (dummy flip: none)         | instructions |\n"
    print "|----------------------------------------------|--------------|"
    printf "| %-44s | %12.0f |\n", "320x240 32-bit to RGB565 conversion (SDL)", flip
    show = sum(p, show_from, show_to) + shown * flip
    locating = sum(p, locating_from, locating_to) / (locating_count - 1) + flip
    printf "\nGP2X estimate: %.0f instructions for the %d frames with their flips, at %d MHz:\n", show, shown, clock / 1e6
    for (ipc = 0.4; ipc <= 0.81; ipc += 0.2)
        printf "  IPC %.1f: show %.1f s (a locating frame %.1f ms, %.0f frames/s); start-up to title %.2f s\n",
               ipc, show / (ipc * clock), 1000 * locating / (ipc * clock), ipc * clock / locating,
               (p[0] + flip) / (ipc * clock)
    print "Assumed: the ARM920T retires 0.4-0.8 instructions per cycle (one at a time,"
    print "16 KB caches, the GP2X'\''s slow SDRAM; the blits and the PNG decoding miss"
    print "the caches); the device'\''s SDL converts at each flip as counted above. The"
    print "instructions are gcc 12'\''s armv4t code and Debian'\''s v5TE libraries, not the"
    print "device'\''s gcc 4.1 builds."
    if (x86_locating != "") {
        printf "\n| per frame                                    |         ARM | x86-64 (callgrind) | ARM/x86 |\n"
        print "|----------------------------------------------|-------------|--------------------|---------|"
        locating = sum(p, locating_from, locating_to) / (locating_count - 1)
        printf "| %-44s | %11.0f | %18.0f | %7.3f |\n", "locating frame (program functions)", locating, x86_locating, locating / x86_locating
        printf "| %-44s | %11.0f | %18.0f | %7.3f |\n", "frame of the search show (real executable)", sum(p, show_from, show_to) / shown, x86_show, sum(p, show_from, show_to) / shown / x86_show
        printf "| %-44s | %11.0f | %18.0f | %7.3f |\n", "32- to 16-bit conversion of the display", flip, x86_flip, flip / x86_flip
    }
}' "$work/program-1" "$work/floor-1" "$work/conversion"
