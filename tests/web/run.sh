#!/bin/sh
# The browser test: builds the web page (tools/make-web.sh), records the frames
# of one show of the native gp2x-platform build, and runs tests/web/show.test.mjs
# in Debian's headless Chromium against them, then tests/web/presses.test.mjs
# (the ways of pressing). The test's npm packages are the ones pinned in
# package-lock.json.
#
# Usage: tests/web/run.sh WEB_BUILD_DIR GP2X_BUILD_DIR
#   GP2X_BUILD_DIR  a native build of the device's platform with the program and
#                   the test driver built (tests/run-all.sh's build-gp2x)
set -e
if [ $# -ne 2 ]; then
    echo "usage: $0 WEB_BUILD_DIR GP2X_BUILD_DIR" >&2
    exit 2
fi
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
web_build=$(mkdir -p "$1" && cd "$1" && pwd)
gp2x_build=$(cd "$2" && pwd)

"$source_dir/tools/make-web.sh" "$web_build/site" "$web_build"

work=$(mktemp -d "${TMPDIR:-/tmp}/orbitrak-web-test-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$source_dir/tools/record-show.sh" "$gp2x_build" "$work/frames"

cd "$source_dir/tests/web"
npm ci --no-audit --no-fund --loglevel=error
ORBITRAK_WEB_DIR="$web_build/site" ORBITRAK_NATIVE_FRAMES="$work/frames" \
    node --test show.test.mjs presses.test.mjs
