#!/bin/sh
# Builds the web page with Debian's emscripten and writes it to OUTDIR: the
# page (index.html), the program (orbitrak.js, orbitrak.wasm), the files it
# reads (orbitrak.data), the manifest and icons that let a phone install it,
# the service worker that keeps it all for playing offline, and the font's
# licence; a folder that any static web server serves, at its root or in a
# subfolder. Installs emscripten, fonttools (which cuts the font down), cmake
# and make with apt-get where they are missing.
#
# Usage: tools/make-web.sh OUTDIR [BUILD_DIR]
#   BUILD_DIR  where emscripten builds; build-web by default
set -e
. "$(dirname "$0")/lib/shell.sh"

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 OUTDIR [BUILD_DIR]" >&2
    exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
output_dir=$1
build_dir=${2:-$source_dir/build-web}

# What the build runs, by the command that tells whether it is there.
set -- # the missing packages
for tool in emcmake:emscripten pyftsubset:fonttools cmake:cmake make:make; do
    command -v "${tool%%:*}" > /dev/null 2>&1 || set -- "$@" "${tool#*:}"
done
[ $# -eq 0 ] || install_packages "$@"

emcmake cmake -S "$source_dir" -B "$build_dir" -DORBITRAK_PLATFORM=web \
    -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build_dir" -j2

# The build's run folder holds the site and nothing else.
mkdir -p "$output_dir"
cp "$build_dir"/bin/* "$output_dir/"
ls -l "$output_dir"
