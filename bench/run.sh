#!/bin/sh
# Builds the benchmarks in their own folder and prints the table: frame costs
# beside their floors, start-up beside a bare start-up, resident memory over
# a show, and callgrind's instruction counts with an estimate for the GP2X.
# Usage: bench/run.sh [BUILD_DIR]  (default build-bench)
# Figures only: nothing here passes or fails on a time.
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build-bench}
startup_runs=30
repetitions=10

# The device's platform: no frame is held, so a frame costs only its work.
cmake -S . -B "$build" -DORBITRAK_PLATFORM=gp2x -DORBITRAK_BENCHMARKS=ON \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" -j2 --target frame_bench frame_instructions bare_startup \
      orbitrak_rss_probe process_bench orbitrak orbitrak_test_driver > /dev/null
build=$(cd "$build" && pwd)
program="$build/bin/orbitrak.gpe"
[ -x "$program" ] || program="$build/bin/orbitrak"
driver="$build/tests/liborbitrak_test_driver.so"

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
counted_frames=250
counted_conversions=100
callgrind_total() {
  out=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file="$out" "$@" > /dev/null 2>&1
  sed -n 's/^totals: *//p' "$out"
}
locating_ir=$(callgrind_total "$work/locating.cg" --toggle-collect=measured_work \
  "$build/bench/frame_instructions" locating $counted_frames)
conversion_ir=$(callgrind_total "$work/conversion.cg" --toggle-collect=measured_work \
  "$build/bench/frame_instructions" conversion $counted_conversions)
mkdir "$work/show"
cp data/arial.ttf data/satellite.png "$work/show/"
show_ir=$(cd "$work/show" && LD_PRELOAD="$driver" ORBITRAK_TEST_PRESS_AFTER=1,352 \
  ORBITRAK_TEST_MENU="$work/show/no-menu" \
  callgrind_total "$work/show.cg" "--toggle-collect=search_show()" "$program")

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
row "whole search show (351 frames)" \
  "$(median BM_ProgramSearchShow 2)" "$(median BM_FloorSearchShow 2)" ms
row "start-up to first frame (median)" "$(value startup_program_median_ms)" \
  "$(value startup_bare_median_ms)" ms
row "start-up to first frame (fastest)" "$(value startup_program_min_ms)" \
  "$(value startup_bare_min_ms)" ms

echo
echo "| memory of a full show               |          kB |"
echo "|------------------------------------|-------------|"
printf "| %-34s | %11s |\n" "peak resident (whole process)" "$(value show_peak_rss_kb)"
for frame in 1 10 100 251 350 352; do
  printf "| %-34s | %11s |\n" "resident after frame $frame" "$(value rss_after_frame_${frame}_kb)"
done
growth=$(($(value rss_after_frame_350_kb) - $(value rss_after_frame_10_kb)))
printf "| %-34s | %11s |\n" "growth from frame 10 to frame 350" "$growth"

awk -v loc="$locating_ir" -v nloc=$counted_frames -v conv="$conversion_ir" \
    -v nconv=$counted_conversions -v show="$show_ir" 'BEGIN {
  per_frame = loc / nloc; per_flip = conv / nconv; show_frames = 351
  printf "\n| instructions (callgrind, x86-64)             |      count |\n"
  printf "|----------------------------------------------|------------|\n"
  printf "| %-44s | %10.0f |\n", "one locating frame (program functions)", per_frame
  printf "| %-44s | %10.0f |\n", "per frame of search_show() (real executable)", show / show_frames
  printf "| %-44s | %10.0f |\n", "32- to 16-bit conversion of the display", per_flip
  printf "\nGP2X estimate: 350 frames x (%.0f + %.0f) instructions at 200 MHz:\n", per_frame, per_flip
  for (ipc = 0.6; ipc <= 0.81; ipc += 0.1)
    printf "  IPC %.1f: %.1f s for the locating and found frames\n", ipc,
           350 * (per_frame + per_flip) / (ipc * 200e6)
  printf "Assumed: one ARM instruction per x86-64 instruction counted here; the\n"
  printf "ARM920T (no SIMD, 16 KB caches) retires 0.6-0.8 per cycle; the flip on the\n"
  printf "device costs the 32- to 16-bit conversion of the whole display (counted above\n"
  printf "with SDL'\''s own blitter) where the dummy flip costs nothing.\n"
}'

# The same show counted on an emulated ARM CPU (bench/arm/instructions.sh),
# with the x86-64 figures above beside the ARM ones.
if command -v qemu-arm > /dev/null && command -v arm-linux-gnueabi-g++ > /dev/null; then
  echo "ARM instruction counts (qemu-arm)..." >&2
  X86_LOCATING_FRAME=$((locating_ir / counted_frames)) X86_SHOW_FRAME=$((show_ir / 351)) \
    X86_FLIP=$((conversion_ir / counted_conversions)) bench/arm/instructions.sh
fi
