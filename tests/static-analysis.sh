#!/bin/sh
# Static analysis of the program and the formatting of every C++ file:
# clang-tidy (checks in .clang-tidy) and cppcheck on src/ must report nothing,
# and clang-format must leave every C++ file of the tree as it is.
# Usage: tests/static-analysis.sh [BUILD_DIR]  (default build-analysis)
set -e
cd "$(dirname "$0")/.."
build=${1:-build-analysis}

# clang-tidy reads each source's flags (C++98, include paths of SDL) from the
# compile commands of a configured tree; nothing needs to be built.
cmake -S . -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON > /dev/null
echo "clang-tidy on src/"
status=0
clang-tidy -p "$build" --quiet $(find src -path src/web -prune -o -name "*.cpp" -print | sort) \
  > "$build/clang-tidy.log" 2>&1 || status=$?
grep -v "warnings generated" "$build/clang-tidy.log" || true
[ "$status" -eq 0 ]

# The web platform builds with emscripten only: its sources are checked with
# the compile commands of a tree configured by emcmake, less emcc's own -s
# settings, plus the flags emcc gives clang (less the code generator's -mllvm
# options). The portable headers they include are checked above, on the host.
echo "clang-tidy on src/web/"
emcmake cmake -S . -B "$build-web" -DORBITRAK_PLATFORM=web -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  > /dev/null
mkdir -p "$build-web/clang"
sed 's/ -s[A-Z_]*=[^ "]*//g' "$build-web/compile_commands.json" \
  > "$build-web/clang/compile_commands.json"
web_flags=""
for flag in $(em++ --cflags | sed 's/-mllvm [^ ]*//g'); do
  web_flags="$web_flags --extra-arg-before=$flag"
done
clang-tidy -p "$build-web/clang" $web_flags --header-filter='.*/src/web/.*' --quiet src/web/*.cpp \
  > "$build-web/clang-tidy.log" 2>&1 || status=$?
grep -v "warnings generated" "$build-web/clang-tidy.log" || true
[ "$status" -eq 0 ]

# The sdl and posix libraries tell cppcheck what the SDL and POSIX calls do
# (what they allocate and free, which never return); the system headers
# themselves are not read. A finding the code answers is suppressed where it
# stands, with the reason beside it.
# Every branch is followed where cppcheck can limit them (2.11 and later):
# a limited analysis is itself reported, and fails the run.
echo "cppcheck on src/"
check_level=""
if cppcheck --help | grep -q -- "--check-level"; then
  check_level="--check-level=exhaustive"
fi
cppcheck --enable=warning,style,performance,portability --error-exitcode=1 --inline-suppr \
         --suppress=missingIncludeSystem --std=c++03 --language=c++ $check_level \
         --library=sdl --library=posix --quiet -I src src/

echo "clang-format on every C++ file"
find . \( -path './build*' -o -path ./.git \) -prune -o \( -name '*.cpp' -o -name '*.h' \) -print |
  sort | xargs clang-format --dry-run --Werror
echo "static analysis: nothing found"
