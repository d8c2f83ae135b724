#!/bin/sh
# One full headless show of the real executable under valgrind's memcheck,
# with the test driver pressing the buttons: no invalid access, no use of
# uninitialised memory, and nothing definitely or indirectly lost. With no
# menu program to hand back to, the program exits 0 after the show, so
# memcheck sees the whole run end. The show runs through run-show, beside the
# test driver, with memcheck as its prefix.
# Usage: valgrind_show.sh PROGRAM TEST_DRIVER DATA_DIR SUPPRESSIONS
# shellcheck disable=SC2154 # the run's results, set by eval of run-show's lines
set -eu
. "$(dirname "$0")/../../tools/lib/shell.sh"
program=$1 driver=$2 data=$3 suppressions=$4
command -v valgrind >/dev/null ||
  stop "valgrind is not installed: the memcheck show cannot run (tools/install-deps.sh installs it)"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/orbitrak-valgrind-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Under CTest's bound for the test, so that a slow show is said here.
memcheck_failed=99
whole=0
"$(dirname "$driver")/run-show" --folder "$scratch/run" --data "$data" --driver "$driver" \
  --bound 540 --whole-show -- \
  valgrind --tool=memcheck --error-exitcode=$memcheck_failed \
           --leak-check=full --show-leak-kinds=definite,indirect \
           --errors-for-leak-kinds=definite,indirect \
           --num-callers=30 --suppressions="$suppressions" \
           --log-file="$scratch/memcheck.log" \
           "$program" > "$scratch/run.out" 2> "$scratch/run.errors" || whole=$?
[ -s "$scratch/run.out" ] || stop "run-show did not run the show: $(cat "$scratch/run.errors")"
eval "$(cat "$scratch/run.out")"

sed -n '/HEAP SUMMARY/,$p' "$scratch/memcheck.log"
echo "frames presented: $frames, exit status: $status"

if [ "$status" -eq "$memcheck_failed" ]; then
  echo "memcheck found errors:"
  cat "$scratch/memcheck.log"
  exit 1
fi
if [ "$whole" -ne 0 ]; then
  echo "the show did not run to its end under memcheck"
  cat "$scratch/run.errors" "$folder/output"
  exit 1
fi
