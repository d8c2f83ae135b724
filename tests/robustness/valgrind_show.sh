#!/bin/sh
# One full headless show of the real executable under valgrind's memcheck,
# with the test driver pressing the buttons: no invalid access, no use of
# uninitialised memory, and nothing definitely or indirectly lost. With no
# menu program to hand back to, the program exits 0 after the show, so
# memcheck sees the whole run end.
# Usage: valgrind_show.sh PROGRAM TEST_DRIVER DATA_DIR SUPPRESSIONS
set -eu
. "$(dirname "$0")/../../tools/lib/shell.sh"
program=$1 driver=$2 data=$3 suppressions=$4
command -v valgrind >/dev/null ||
  stop "valgrind is not installed: the memcheck show cannot run (tools/install-deps.sh installs it)"

folder=$(mktemp -d "${TMPDIR:-/tmp}/orbitrak-valgrind-XXXXXX")
trap 'rm -rf "$folder"' EXIT
cp "$data/arial.ttf" "$data/satellite.png" "$folder/"
cd "$folder"

memcheck_failed=99
status=0
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
LD_PRELOAD="$driver" \
ORBITRAK_TEST_PRESS_AFTER=1,352 \
ORBITRAK_TEST_FRAME_LOG="$folder/frames" \
ORBITRAK_TEST_MENU="$folder/no-menu" \
  valgrind --tool=memcheck --error-exitcode=$memcheck_failed \
           --leak-check=full --show-leak-kinds=definite,indirect \
           --errors-for-leak-kinds=definite,indirect \
           --num-callers=30 --suppressions="$suppressions" \
           --log-file="$folder/memcheck.log" \
           "$program" > "$folder/stdout" || status=$?

frames=$(wc -l < "$folder/frames" 2>/dev/null || echo 0)
sed -n '/HEAP SUMMARY/,$p' "$folder/memcheck.log"
echo "frames presented: $frames, exit status: $status"

if [ "$status" -eq "$memcheck_failed" ]; then
  echo "memcheck found errors:"
  cat "$folder/memcheck.log"
  exit 1
fi
if [ "$status" -ne 0 ] || [ "$frames" -ne 352 ]; then
  echo "the show did not run to its end under memcheck"
  cat "$folder/stdout"
  exit 1
fi
