#!/bin/sh
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs the whole test suite under them; any report fails the run.
# Usage: tests/sanitize.sh [BUILD_DIR] [PLATFORM]  (defaults: build-sanitize gp2x)
#
# The device's platform is the default: its frames are not held, so every
# show runs at the speed of its own work and the sanitizers see all of it in
# a third of the time; the desktop platform's own code is built into every
# build and tested in-process by platform_desktop_test.
set -e
cd "$(dirname "$0")/.."
build=${1:-build-sanitize}
platform=${2:-gp2x}

cmake -S . -B "$build" -DORBITRAK_PLATFORM="$platform" -DORBITRAK_SANITIZE=ON
cmake --build "$build" -j2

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
