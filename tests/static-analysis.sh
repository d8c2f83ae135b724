#!/bin/sh
# Static analysis of the program, the formatting of every C++ file and the
# shell scripts: clang-tidy (checks in .clang-tidy) and cppcheck on src/ must
# report nothing, clang-format must leave every C++ file of the tree as it
# is, and shellcheck (settings in .shellcheckrc) must find nothing in any
# shell script git tracks.
# Usage: tests/static-analysis.sh [BUILD_DIR]  (default build-analysis)
set -e
cd "$(dirname "$0")/.."
. tools/lib/shell.sh
build=${1:-build-analysis}

# clang-tidy reads each source's flags (C++98, include paths of SDL) from the
# compile commands of a configured tree; nothing needs to be built.
cmake -S . -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON > /dev/null
echo "clang-tidy on src/"
status=0
find src -path src/web -prune -o -name "*.cpp" -print | sort |
  xargs clang-tidy -p "$build" --quiet > "$build/clang-tidy.log" 2>&1 || status=$?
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
set -- # emcc's flags, as clang-tidy's options
for flag in $(em++ --cflags | sed 's/-mllvm [^ ]*//g'); do
  set -- "$@" "--extra-arg-before=$flag"
done
clang-tidy -p "$build-web/clang" "$@" --header-filter='.*/src/web/.*' --quiet src/web/*.cpp \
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

# The shell scripts: the files named *.sh, and those whose first line
# starts a shell. Each finding is one line.
echo "shellcheck on every shell script"
command -v shellcheck > /dev/null || stop "shellcheck is not installed (tools/install-deps.sh installs it)"
git ls-files > "$build/tracked-files"
while IFS= read -r file; do
  case $file in
  *.sh) echo "$file" ;;
  *) if [ -f "$file" ] && head -n 1 "$file" | grep -qE '^#!.*[/ ](ba|da)?sh( |$)'; then
       echo "$file"
     fi ;;
  esac
done < "$build/tracked-files" > "$build/shell-scripts"
if ! xargs -d '\n' shellcheck -f gcc < "$build/shell-scripts" > "$build/shellcheck.log" 2>&1; then
  cat "$build/shellcheck.log"
  stop "shellcheck: findings in the shell scripts: $(wc -l < "$build/shellcheck.log"), listed above"
fi
echo "  $(wc -l < "$build/shell-scripts") scripts, nothing found"
echo "static analysis: nothing found"
