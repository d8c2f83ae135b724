#!/bin/sh
# Builds the benchmarks in their own folder and prints the table: frame costs
# beside their floors, start-up beside a bare start-up, resident memory over
# a show, and callgrind's instruction counts with an estimate for the GP2X.
# The show runs as the checks run it (the build's tests/run-show), and its
# frames are the build's show-facts.
# Usage: bench/run.sh [BUILD_DIR [ARM_BUILD_DIR]]  (default build-bench and
# build-arm-bench, the second for bench/arm/instructions.sh)
# Figures only: nothing here passes or fails on a time.
# shellcheck disable=SC2154 # the show's facts, set by eval of show-facts
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build-bench}
arm_build=${2:-build-arm-bench}
startup_runs=30
repetitions=10

# The device's platform: no frame is held, so a frame costs only its work.
cmake -S . -B "$build" -DORBITRAK_PLATFORM=gp2x -DORBITRAK_BENCHMARKS=ON \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" -j2 --target frame_bench frame_instructions bare_startup \
      orbitrak_rss_probe process_bench orbitrak_show_runner > /dev/null
build=$(cd "$build" && pwd)
program="$build/bin/orbitrak.gpe"
[ -x "$program" ] || program="$build/bin/orbitrak"
driver="$build/tests/liborbitrak_test_driver.so"
run_show="$build/tests/run-show"
eval "$("$build/tests/show-facts" --shell)"
# search_show() presents every frame after the title.
search_show_frames=$((result_frame - title_frame))

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
work=$(mktemp -d "${TMPDIR:-/tmp}/orbitrak-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The repetitions of all benchmarks run in a random interleaved order, so that
# a busy moment of the machine does not fall on one side of a ratio only.
echo "frame costs ($repetitions repetitions, medians)..." >&2
"$build/bench/frame_bench" --benchmark_repetitions=$repetitions \
  --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 \
  --benchmark_format=csv > "$work/frames.csv" 2> /dev/null

echo "start-up and memory ($startup_runs runs each)..." >&2
"$build/bench/process_bench" $startup_runs "$program" "$build/bench/bare_startup" "$driver" \
  "$build/bench/liborbitrak_rss_probe.so" "$root/data" > "$work/process.txt"

echo "instruction counts (callgrind)..." >&2
counted_frames=$locating_frame_count
counted_conversions=100
callgrind() { # OUT ARGUMENTS...: valgrind's arguments after the tool and its output file
  out=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file="$out" "$@" > /dev/null 2>&1
}
total() {
  sed -n 's/^totals: *//p' "$1"
}
callgrind "$work/locating.cg" --toggle-collect=measured_work \
  "$build/bench/frame_instructions" locating "$counted_frames"
callgrind "$work/conversion.cg" --toggle-collect=measured_work \
  "$build/bench/frame_instructions" conversion $counted_conversions
# The real executable's show as the checks run it, less the driver's frame log.
"$run_show" --folder "$work/show" --no-frame-log -- valgrind --tool=callgrind \
  --callgrind-out-file="$work/show.cg" "--toggle-collect=search_show()" "$program" > /dev/null
locating_ir=$(total "$work/locating.cg")
conversion_ir=$(total "$work/conversion.cg")
show_ir=$(total "$work/show.cg")

# The table. Frame costs are the medians of the thread's CPU time (the work
# is all on the program's thread; SDL's audio thread is left out).
median() {
  awk -F, -v name="\"$1_median\"" -v digits="${2:-0}" \
    '$1 == name { printf "%." digits "f", $4 }' "$work/frames.csv"
}
value() {
  awk -v key="$1" '$1 == key { print $2 }' "$work/process.txt"
}
row() {
  awk -v what="$1" -v p="$2" -v f="$3" -v unit="$4" \
    'BEGIN { printf "| %-34s | %12s | %12s | %6.3f |\n", what, p " " unit, f " " unit, p / f }'
}

echo
echo "| cost (dummy drivers, this machine)  |      program |        floor |  ratio |"
echo "|------------------------------------|--------------|--------------|--------|"
row "one locating frame" "$(median BM_ProgramLocatingFrame)" "$(median BM_FloorLocatingFrame)" ns
row "one found frame" "$(median BM_ProgramFoundFrame)" "$(median BM_FloorFoundFrame)" ns
row "the result screen" "$(median BM_ProgramResultScreen)" "$(median BM_FloorResultScreen)" ns
row "whole search show ($search_show_frames frames)" \
  "$(median BM_ProgramSearchShow 2)" "$(median BM_FloorSearchShow 2)" ms
row "start-up to first frame (median)" "$(value startup_program_median_ms)" \
  "$(value startup_bare_median_ms)" ms
row "start-up to first frame (fastest)" "$(value startup_program_min_ms)" \
  "$(value startup_bare_min_ms)" ms

echo
echo "| memory of a full show               |          kB |"
echo "|------------------------------------|-------------|"
printf "| %-34s | %11s |\n" "peak resident (whole process)" "$(value show_peak_rss_kb)"
sed -n 's/^rss_after_frame_\([0-9]*\)_kb /\1 /p' "$work/process.txt" |
  while read -r frame kilobytes; do
    printf "| %-34s | %11s |\n" "resident after frame $frame" "$kilobytes"
  done
printf "| %-34s | %11s |\n" \
  "growth from frame $(value rss_growth_from_frame) to frame $(value rss_growth_to_frame)" \
  "$(value rss_growth_kb)"

awk -v loc="$locating_ir" -v nloc="$counted_frames" -v conv="$conversion_ir" \
    -v nconv=$counted_conversions -v show="$show_ir" -v show_frames="$search_show_frames" \
    -v locating_and_found="$show_frame_count" 'BEGIN {
  per_frame = loc / nloc; per_flip = conv / nconv
  printf "\n| instructions (callgrind, x86-64)             |      count |\n"
  printf "|----------------------------------------------|------------|\n"
  printf "| %-44s | %10.0f |\n", "one locating frame (program functions)", per_frame
  printf "| %-44s | %10.0f |\n", "per frame of search_show() (real executable)", show / show_frames
  printf "| %-44s | %10.0f |\n", "32- to 16-bit conversion of the display", per_flip
  printf "\nGP2X estimate: %d frames x (%.0f + %.0f) instructions at 200 MHz:\n", locating_and_found, per_frame, per_flip
  for (ipc = 0.6; ipc <= 0.81; ipc += 0.1)
    printf "  IPC %.1f: %.1f s for the locating and found frames\n", ipc,
           locating_and_found * (per_frame + per_flip) / (ipc * 200e6)
  printf "Assumed: one ARM instruction per x86-64 instruction counted here; the\n"
  printf "ARM920T (no SIMD, 16 KB caches) retires 0.6-0.8 per cycle; the flip on the\n"
  printf "device costs the 32- to 16-bit conversion of the whole display (counted above\n"
  printf "with SDL'\''s own blitter) where the dummy flip costs nothing.\n"
}'

# The same show counted on an emulated ARM CPU (bench/arm/instructions.sh),
# with the x86-64 figures above beside the ARM ones.
if command -v qemu-arm > /dev/null && command -v arm-linux-gnueabi-g++ > /dev/null; then
  echo "ARM instruction counts (qemu-arm)..." >&2
  X86_LOCATING_FRAME=$((locating_ir / counted_frames)) \
    X86_SHOW_FRAME=$((show_ir / search_show_frames)) \
    X86_FLIP=$((conversion_ir / counted_conversions)) bench/arm/instructions.sh "$arm_build" "$build"
fi
