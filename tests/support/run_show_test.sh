#!/bin/sh
# The runner the scripts share (run-show) and the facts they read
# (show-facts), on this build's real program:
#  - the whole show: every frame presented and saved under the driver's
#    names, the console line, exit status 0, and --whole-show content;
#  - a missing picture: the title only, status 1, and --whole-show failing
#    with a line that says so;
#  - no presses: the title waits until the bound kills it;
#  - no frame log: none written, the show still whole; --whole-show refused;
#  - a prefix command with a setting of its own, and a stand-in menu started
#    from the menu's folder;
#  - the shell and JSON facts agree.
# Usage: run_show_test.sh BUILD_DIR PROGRAM MENU_STAND_IN
# shellcheck disable=SC2154 # the show's facts and the run's results, set by eval
set -eu
. "$(dirname "$0")/../../tools/lib/shell.sh"

build=$1
program=$2
stand_in=$3
run_show=$build/tests/run-show
show_facts=$build/tests/show-facts
eval "$("$show_facts" --shell)"
work=$(mktemp -d "${TMPDIR:-/tmp}/orbitrak-run-show-test-XXXXXX")
trap 'rm -rf "$work"' EXIT

say "the whole show"
run=$("$run_show" --folder "$work/whole" --save-frames --whole-show) ||
    fail "--whole-show failed on a whole show"
eval "$run"
[ "$status" -eq 0 ] || fail "whole show: status $status"
[ "$frames" -eq "$run_frame_count" ] || fail "whole show: $frames frames logged, not $run_frame_count"
saved=$(find "$folder/frames" -type f | wc -l)
[ "$saved" -eq "$run_frame_count" ] || fail "whole show: $saved frames saved, not $run_frame_count"
# shellcheck disable=SC2059 # the driver's own format
last=$(printf "$saved_frame_format" "$result_frame")
[ -f "$folder/frames/$last" ] || fail "whole show: no $last"
[ "$(cat "$folder/output")" = "$console_line" ] || fail "whole show: output '$(cat "$folder/output")'"

say "a missing picture"
status=0
"$run_show" --folder "$work/no-picture" --without satellite.png --whole-show \
    >"$work/no-picture.out" 2>"$work/no-picture.err" || status=$?
[ "$status" -eq 1 ] || fail "missing picture: run-show's status $status, not 1"
grep -q "^FAIL: the show ended with status 1 after frames 1 to $title_frame of $run_frame_count" \
    "$work/no-picture.err" || fail "missing picture: not said: $(cat "$work/no-picture.err")"
eval "$(cat "$work/no-picture.out")"
{ [ "$status" -eq 1 ] && [ "$frames" -eq "$title_frame" ]; } ||
    fail "missing picture: status $status after $frames frames, not 1 after the title"
[ ! -e "$work/no-picture/work/satellite.png" ] || fail "missing picture: the picture was copied"

say "no presses, a bound"
eval "$("$run_show" --folder "$work/no-presses" --presses none --bound 2)"
{ [ "$status" -eq 137 ] && [ "$frames" -eq "$title_frame" ]; } ||
    fail "no presses: status $status after $frames frames, not killed on the title"

say "no frame log"
eval "$("$run_show" --folder "$work/no-log" --no-frame-log)"
{ [ "$status" -eq 0 ] && [ "$frames" -eq 0 ] && [ ! -e "$folder/frames.log" ]; } ||
    fail "no frame log: status $status, $frames frames logged"
[ "$(cat "$folder/output")" = "$console_line" ] || fail "no frame log: output '$(cat "$folder/output")'"
status=0
"$run_show" --no-frame-log --whole-show >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "--whole-show without a frame log: status $status, not 2"

say "a prefix, a setting and a stand-in menu"
eval "$("$run_show" --folder "$work/menu" --menu "$stand_in" --set ORBITRAK_MENU_RECORD="$work/record" \
    -- env ORBITRAK_PREFIXED=yes "$program")"
[ "$frames" -eq "$run_frame_count" ] || fail "menu: $frames frames logged, not $run_frame_count"
grep -qx "cwd $work/menu/menu" "$work/record" 2>/dev/null ||
    fail "menu: not started in the menu's folder: $(cat "$work/record" 2>/dev/null)"
grep -qx "env ORBITRAK_PREFIXED=yes" "$work/record" || fail "menu: the prefix's setting did not reach it"

say "the facts, as shell and as JSON"
"$show_facts" --json >"$work/facts.json"
python3 - "$work/facts.json" "$run_frame_count" "$console_line" "$key_map" <<'PY' ||
import json, sys
facts = json.load(open(sys.argv[1]))
rows = [line.split("\t") for line in sys.argv[4].splitlines()]
assert facts["run_frame_count"] == int(sys.argv[2]), "run_frame_count"
assert facts["console_line"] == sys.argv[3], "console_line"
assert [[r["key"], str(r["button"]), r["button_name"]] for r in facts["key_map"]] == rows, "key_map"
assert all(r["button_name"] == facts["buttons"][r["button"]] for r in facts["key_map"]), "buttons"
PY
    fail "the JSON facts are not the shell's"

finish "run-show and show-facts"
