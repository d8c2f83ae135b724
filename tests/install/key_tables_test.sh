#!/bin/sh
# The keys that README's table, the man page and the page's help line list
# are the program's key map, as the build's show-facts prints it
# (key_tables_check.py); and the check finds a wrong row in each document: a
# table of broken copies, each one change to one document and a part of the
# line the check must print for it.
# Usage: key_tables_test.sh SOURCE_DIR SHOW_FACTS
set -eu
. "$(dirname "$0")/../../tools/lib/shell.sh"

if [ $# -ne 2 ]; then
    echo "usage: $0 SOURCE_DIR SHOW_FACTS" >&2
    exit 2
fi
source_dir=$1
show_facts=$2
check=$source_dir/tests/install/key_tables_check.py

work=$(mktemp -d "${TMPDIR:-/tmp}/orbitrak-key-tables-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$show_facts" --json >"$work/facts.json"

# check_documents DIR: the check on DIR's README.md, orbitrak.6 and index.html.
check_documents() {
    "$check" "$work/facts.json" "$1/README.md" "$1/orbitrak.6" "$1/index.html"
}

mkdir "$work/documents"
cp "$source_dir/README.md" "$source_dir/debian/orbitrak.6" "$source_dir/src/web/index.html" \
    "$work/documents/"
if check_documents "$work/documents" >"$work/out" 2>&1; then
    say "$(cat "$work/out")"
else
    cat "$work/out" >&2
    fail "the documents' keys are not the program's key map"
fi

# what@document@sed expression@what the check says
broken_copies="
README: a key's button changed@README.md@s/| q | L 10 |/| q | R 11 |/@\"q | R 11\": q presses L 10 in the key map, not R 11
README: a button's number changed@README.md@s/| arrow up | UP 0 |/| arrow up | UP 1 |/@arrow up presses UP 0 in the key map, not UP 1
README: a key left out@README.md@s/| b | VOLDOWN 17 |/| | |/@the key b (VOLDOWN 17) is in no row
README: a key the map lacks@README.md@s/| Space | CLICK 18 |/| Tab | CLICK 18 |/@Tab is not a key of the program's key map
README: a key in two rows@README.md@s/| s | Y 15 |/| q | L 10 |/@q is in another row too
README: any other key pressing another button@README.md@s/| any other key, a click, a tap | START 8 |/| any other key, a click, a tap | SELECT 9 |/@any other key presses START 8 in the key map, not SELECT 9
README: any other key left out@README.md@/any other key/d@no row says that any other key presses START
README: Escape pressing a button@README.md@s/| Escape | (leaves) |/| Escape | START 8 |/@Escape presses no button
man page: the shoulder buttons swapped@orbitrak.6@s/shoulder buttons L and R/shoulder buttons R and L/@q presses L in the key map, not R
man page: the volume's keys swapped@orbitrak.6@s/Volume up and down/Volume down and up/@v presses VOLUP in the key map, not VOLDOWN
man page: a key of the stick the map lacks@orbitrak.6@s/keypad 7, 1, 3, 9/keypad 7, 1, 3, 8/@keypad 8 is not a key of the program's key map
man page: a key of a group left out@orbitrak.6@s/^\\.BR z \", \" x \", \" a \", \" s\$/.BR z \", \" x \", \" a/@3 keys but 4 buttons
man page: a key the map lacks@orbitrak.6@s/^\\.B Space\$/.B Tab/@Tab is not a key of the program's key map
man page: any other key pressing another button@orbitrak.6@/^Any other key/{n;s/START/SELECT/}@any other key presses START in the key map, not SELECT
page: the shoulder buttons swapped@index.html@s/q, w: L, R/q, w: R, L/@q presses L in the key map, not R
page: the volume's keys swapped@index.html@s/volume up, down/volume down, up/@v presses VOLUP in the key map, not VOLDOWN
page: a key of the pad the map lacks@index.html@s/keypad 7, 9, 1, 3/keypad 7, 9, 1, 2/@keypad 2 is not a key of the program's key map
page: a key left out@index.html@s/Space: CLICK · //@the key Space (CLICK 18) is in no row
page: a key the map lacks@index.html@s/right Shift: SELECT/left Shift: SELECT/@left Shift is not a key of the program's key map
page: any other key pressing another button@index.html@s/any other key: START/any other key: SELECT/@any other key presses START in the key map, not SELECT
"
echo "$broken_copies" | while IFS='@' read -r what document how says; do
    [ -n "$what" ] || continue
    rm -rf "$work/broken"
    cp -r "$work/documents" "$work/broken"
    sed -i "$how" "$work/broken/$document"
    if cmp -s "$work/documents/$document" "$work/broken/$document"; then
        echo "FAIL: $what: the change '$how' changes nothing in $document" >&2
        echo 1 >>"$work/broken.failures"
    elif check_documents "$work/broken" >"$work/broken.out" 2>&1; then
        echo "FAIL: the key tables' check passes $what" >&2
        echo 1 >>"$work/broken.failures"
    elif ! grep -qF "$work/broken/$document: " "$work/broken.out" ||
        ! grep -F "$work/broken/$document: " "$work/broken.out" | grep -qF "$says"; then
        echo "FAIL: for $what the check does not say '$says' of $document:" >&2
        cat "$work/broken.out" >&2
        echo 1 >>"$work/broken.failures"
    fi
done
if [ -f "$work/broken.failures" ]; then
    failures=$((failures + $(wc -l <"$work/broken.failures")))
fi

finish "the key tables"
