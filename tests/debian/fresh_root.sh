#!/bin/sh
# Makes, or finds, a fresh minimal Debian system of a release (debootstrap
# minbase) for the package's install test. Made once and kept, untouched,
# under ${XDG_CACHE_HOME:-~/.cache}/orbitrak/fresh-systems/RELEASE/root;
# prints its path. Needs root and Debian's archive.
# Usage: fresh_root.sh RELEASE      RELEASE: e.g. bookworm, trixie
set -eu

if [ $# -ne 1 ]; then
    echo "usage: $0 RELEASE" >&2
    exit 2
fi
suite=$1
mirror=${ORBITRAK_DEBIAN_MIRROR:-http://deb.debian.org/debian}
cache=${XDG_CACHE_HOME:-$HOME/.cache}/orbitrak/fresh-systems/$suite
root=$cache/root
mkdir -p "$cache"

# One maker at a time: a run that finds another making it waits for it, and
# a half-made system never takes the place of the finished one.
exec 9>"$cache/.lock"
flock 9
if [ ! -d "$root" ]; then
    echo "fresh system: debootstrap --variant=minbase $suite into $root" >&2
    partial=$(mktemp -d "$cache/partial-XXXXXX")
    chmod 755 "$partial" # the system's root folder, which its users enter
    if ! debootstrap --variant=minbase "$suite" "$partial" "$mirror" >"$partial.log" 2>&1; then
        rm -rf --one-file-system "$partial"
        echo "$0: debootstrap $suite: see $partial.log" >&2
        exit 1
    fi
    mv -T "$partial" "$root"
    mv "$partial.log" "$cache/debootstrap.log"
fi
echo "$root"
