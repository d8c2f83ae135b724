#!/bin/sh
# The README's screens under docs/ are what tools/make-screens.sh makes from
# this build, byte for byte: they show the program as it is.
# Usage: screens_test.sh SOURCE_DIR BUILD_DIR
set -eu
source_dir=$1
build_dir=$2

made=$(mktemp -d "${TMPDIR:-/tmp}/orbitrak-screens-test-XXXXXX")
trap 'rm -rf "$made"' EXIT
"$source_dir/tools/make-screens.sh" "$build_dir" "$made" >/dev/null

stale=0
for name in title.png locating.png found.png result.png show.gif; do
    if ! cmp -s "$made/$name" "$source_dir/docs/$name"; then
        echo "docs/$name is not what the program shows" >&2
        stale=1
    fi
done
if [ "$stale" -ne 0 ]; then
    echo "regenerate the screens: tools/make-screens.sh $build_dir" >&2
fi
exit "$stale"
