#!/bin/sh
# Builds the program and runs every test: the README's test command and CI's.
set -e
cd "$(dirname "$0")/.."
tools/install-deps.sh

# The desktop build, as a user runs it.
cmake -S . -B build
cmake --build build -j2
ctest --test-dir build --output-on-failure

# The device's platform, built natively: buttons come in as joystick events
# only, and frames are not held.
cmake -S . -B build-gp2x -DORBITRAK_PLATFORM=gp2x
cmake --build build-gp2x -j2
ctest --test-dir build-gp2x --output-on-failure

# Static analysis of src/ (clang-tidy, cppcheck) and the formatting of every
# C++ file (clang-format).
tests/static-analysis.sh build-analysis

# Everything built with AddressSanitizer and UndefinedBehaviorSanitizer, and
# the whole suite run under them. (The memcheck show, label "valgrind", runs
# in both suites above.)
tests/sanitize.sh build-sanitize
