#!/bin/sh
# Makes the README's screens from the program itself: records one show of a
# built program (tools/record-show.sh), then turns frames into PNG files and
# an animated GIF of the whole show.
#
# Usage: tools/make-screens.sh BUILD_DIR [OUTPUT_DIR]
#   BUILD_DIR   a build with the program, the test driver and the runner
#               built, e.g.
#                 cmake -S . -B build-gp2x -DORBITRAK_PLATFORM=gp2x
#                 cmake --build build-gp2x -j2 --target orbitrak_show_runner
#               (the gp2x build is quickest: it does not hold its frames)
#   OUTPUT_DIR  where the pictures go; docs/ by default
#
# Writes title.png, locating.png, found.png, result.png and show.gif. The same
# program makes the same files, byte for byte.
# shellcheck disable=SC2154 # the show's facts, set by eval of show-facts
set -e

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 BUILD_DIR [OUTPUT_DIR]" >&2
    exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "$1" && pwd)
output_dir=${2:-$source_dir/docs}

work=$(mktemp -d "${TMPDIR:-/tmp}/orbitrak-screens-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$source_dir/tools/record-show.sh" "$build_dir" "$work/frames"

# The show's facts (tests/show-facts): its frames, numbered from the title,
# and the name each is saved under.
eval "$("$build_dir/tests/show-facts" --shell)"
# The screens: the title, halfway through the locating, halfway through the
# found hold, the result.
found_frame=$((first_found_frame - 1 + found_frame_count / 2))

# The animation: every second frame at 3/100 s (the desktop shows 60 frames a
# second), the title and the result held as if a button were pressed later.
frame_step=2
frame_delay=3
title_delay=150
result_delay=300

frame() {
    # shellcheck disable=SC2059 # the saved frames' name is a printf format
    printf "%s/frames/$saved_frame_format" "$work" "$1"
}

# No metadata and no time chunks, so that the files depend on the pixels only.
mkdir -p "$output_dir"
for shot in title:$title_frame locating:$halfway_locating_frame found:$found_frame \
    result:$result_frame; do
    convert "$(frame "${shot#*:}")" -strip -define png:exclude-chunks=date,time \
        "$output_dir/${shot%%:*}.png"
done

# Identical neighbours (the found hold) become one frame with their delays
# added; pixels are doubled, not smoothed, and never dithered.
set -- -delay "$title_delay" "$(frame "$title_frame")" -delay "$frame_delay"
number=$first_show_frame
while [ "$number" -lt "$result_frame" ]; do
    set -- "$@" "$(frame "$number")"
    number=$((number + frame_step))
done
set -- "$@" -delay "$result_delay" "$(frame "$result_frame")"
convert "$@" -sample 200% -layers RemoveDups -layers Optimize +dither -loop 0 \
    "$output_dir/show.gif"

ls -l "$output_dir/title.png" "$output_dir/locating.png" "$output_dir/found.png" \
    "$output_dir/result.png" "$output_dir/show.gif"
