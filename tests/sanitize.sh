#!/bin/sh
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs the test suite under them; any report fails the run.
# Usage: tests/sanitize.sh [BUILD_DIR]  (default: build-sanitize)
#
# The device's platform runs the whole suite: its frames are not held, so
# every show runs at the speed of its own work and the sanitizers see all of
# it in a third of the time. The desktop platform, built beside it in
# BUILD_DIR-desktop, runs its own process tests: the window and its input,
# the reading of the buttons, the signals, the idle waits, the command line,
# the faults (full screen on screens smaller than the frame among them), and
# the standard error a failed test shows (where a report is read). Last, the
# file checks' fuzz target, built with clang's libFuzzer in BUILD_DIR-fuzz,
# runs for a few seconds from the files in data/.
set -e
cd "$(dirname "$0")/.."
build=${1:-build-sanitize}
desktop_build=$build-desktop

cmake -S . -B "$build" -DORBITRAK_PLATFORM=gp2x -DORBITRAK_SANITIZE=ON
cmake --build "$build" -j2
cmake -S . -B "$desktop_build" -DORBITRAK_PLATFORM=desktop -DORBITRAK_SANITIZE=ON
cmake --build "$desktop_build" -j2

# verify_asan_link_order=0: the tests preload the test driver ahead of the
#   ASan runtime; the driver is built with ASan too (cmake/Sanitizers.cmake).
# allocator_may_return_null=1: a damaged picture can ask for a huge surface;
#   malloc then fails as it does without ASan and SDL reports it, instead of
#   ASan ending the process.
# exitcode=66: a report ends the process with a status no test expects (the
#   program's own orderly stop is status 1).
# LeakSanitizer's suppressions name libraries only.
sanitizer_exit=66
ASAN_OPTIONS="verify_asan_link_order=0:allocator_may_return_null=1:detect_leaks=1:exitcode=$sanitizer_exit"
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=$sanitizer_exit"
LSAN_OPTIONS="suppressions=$(pwd)/tests/robustness/lsan.supp:print_suppressions=0:exitcode=$sanitizer_exit"
export ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

ctest --test-dir "$build" --output-on-failure -j2
ctest --test-dir "$desktop_build" --output-on-failure -j2 \
    --label-regex '^(window|buttons|signals|idle|command_line|faults|errors_shown)$'

# Bounded in runs and in time; an input that runs past -timeout is a finding
# (a hang), as a crash or a report is. Its corpus starts from the shipped files.
fuzz_build=$build-fuzz
fuzz_runs=20000
fuzz_seconds=10
fuzz_input_seconds=10
cmake -S . -B "$fuzz_build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DORBITRAK_PLATFORM=gp2x -DORBITRAK_SANITIZE=ON -DORBITRAK_FUZZ=ON
cmake --build "$fuzz_build" -j2 --target fuzz_file_checks
corpus=$(mktemp -d "${TMPDIR:-/tmp}/orbitrak-fuzz-corpus-XXXXXX")
trap 'rm -rf "$corpus"' EXIT
cp data/arial.ttf data/satellite.png data/orbitrak.png "$corpus/"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$fuzz_build/tests/robustness/fuzz_file_checks" \
    -runs=$fuzz_runs -max_total_time=$fuzz_seconds -timeout=$fuzz_input_seconds \
    -error_exitcode=$sanitizer_exit "$corpus"
