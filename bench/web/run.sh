#!/bin/sh
# Builds the web page (tools/make-web.sh) and prints its figures: the sizes of
# its files, and from headless Chromium the time to the title, the main
# thread's use while it waits and the frames' pacing, and the time to the
# title on a slow link, first and repeat visit; and Lighthouse's four
# category scores as a phone and as a desktop (Lighthouse from npm, pinned in
# bench/web/package-lock.json). Figures only.
# Usage: bench/web/run.sh [BUILD_DIR [NATIVE_BUILD_DIR]]  (default build-web,
#   and BUILD_DIR-native: a native build whose show-facts names the frames)
set -e
cd "$(dirname "$0")/../.."
build=${1:-build-web}
native=${2:-$build-native}
tools/make-web.sh "$build/site" "$build" > /dev/null
cmake -S . -B "$native" -DORBITRAK_PLATFORM=gp2x > /dev/null
cmake --build "$native" -j2 --target orbitrak_show_facts > /dev/null
"$native/tests/show-facts" --json > "$build/show-facts.json"
export ORBITRAK_SHOW_FACTS="$build/show-facts.json"
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error > /dev/null)
(cd bench/web && npm ci --no-audit --no-fund --loglevel=error > /dev/null)
for path in "$build"/site/*; do
    printf '%-22s %7d bytes, %7d gzipped\n' "${path##*/}" "$(wc -c < "$path")" \
        "$(gzip -9c "$path" | wc -c)"
done
node bench/web/page.mjs "$build/site"
node bench/web/slow-link.mjs "$build/site"
node bench/web/lighthouse.mjs "$build/site"
