#!/bin/sh
# The browser test: builds the web page (tools/make-web.sh), records the frames
# of one show of the native gp2x-platform build, and runs the tests in
# Debian's headless Chromium and Firefox ESR against them. In both browsers:
# the show on a desktop (show.test.mjs), the ways of pressing
# (presses.test.mjs), the page for every person (access.test.mjs: the
# keyboard alone, the live region, axe-core, a gamepad, the back/forward
# cache), and its start (start.test.mjs: program files refused or stalled, a
# second page beside a stalled caching, no AudioContext). In Chromium also:
# the show on a phone (phone.test.mjs), the page offline, after a new build
# and halfway through an upload (offline.test.mjs), and the folder's files
# (site.test.mjs). The tests' npm packages are the ones pinned in
# package-lock.json. A browser's failed tests are named on a line that starts
# with FAIL.
#
# Usage: tests/web/run.sh WEB_BUILD_DIR GP2X_BUILD_DIR
#   GP2X_BUILD_DIR  a native build of the device's platform with the program, the
#                   test driver and the show's runner and facts built
#                   (tests/run-all.sh's build-gp2x), whose facts the tests read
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

"$gp2x_build/tests/show-facts" --json >"$work/show-facts.json"

cd "$source_dir/tests/web"
npm ci --no-audit --no-fund --loglevel=error
export ORBITRAK_WEB_DIR="$web_build/site" ORBITRAK_NATIVE_FRAMES="$work/frames" \
    ORBITRAK_SHOW_FACTS="$work/show-facts.json"

# run_in BROWSER NAME TEST...: the tests in one browser, their output kept in
# $work/BROWSER.out; false when any fails, with a line that names them.
run_in() {
    browser=$1
    name=$2
    shift 2
    { echo "== in $name" && ORBITRAK_BROWSER=$browser node --test "$@"; } >"$work/$browser.out" 2>&1 &&
        return 0
    echo "FAIL: in $name: $(sed -n 's/^not ok [0-9]* - //p' "$work/$browser.out" | paste -sd ';' -)" \
        >>"$work/$browser.out"
    return 1
}

# The two browsers at once: their tests wait on the page's frames more than
# on the processor. Each one's output follows when both have ended.
run_in chromium Chromium show.test.mjs presses.test.mjs access.test.mjs start.test.mjs \
    phone.test.mjs offline.test.mjs site.test.mjs &
chromium=$!
run_in firefox "Firefox ESR" show.test.mjs presses.test.mjs access.test.mjs start.test.mjs &
firefox=$!
status=0
wait $chromium || status=1
wait $firefox || status=1
cat "$work/chromium.out" "$work/firefox.out"
exit $status
