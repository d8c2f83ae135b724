#!/bin/sh
# Builds the program and runs every test: the README's test command and CI's.
set -e
cd "$(dirname "$0")/.."
tools/install-deps.sh

cmake -S . -B build
cmake --build build -j2
ctest --test-dir build --output-on-failure
