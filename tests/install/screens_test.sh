#!/bin/sh
# The README's screens under docs/ are what tools/make-screens.sh makes from
# this build: they show the program as it is (frames_match says how exactly).
# Usage: screens_test.sh SOURCE_DIR BUILD_DIR FRAMES_MATCH
set -eu
source_dir=$1
build_dir=$2
frames_match=$3

made=$(mktemp -d "${TMPDIR:-/tmp}/orbitrak-screens-test-XXXXXX")
trap 'rm -rf "$made"' EXIT
"$source_dir/tools/make-screens.sh" "$build_dir" "$made" >/dev/null

if ! "$frames_match" --as-the-loaded-sdl "$source_dir/docs" "$made" title.png locating.png found.png result.png show.gif; then
    echo "regenerate the screens on the classic SDL 1.2: tools/make-screens.sh $build_dir" >&2
    exit 1
fi
