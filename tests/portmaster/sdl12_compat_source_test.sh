#!/bin/sh
# tools/sdl12-compat-source.sh against tarballs made from the pinned release:
# the release itself, recompressed, or downloaded (a file:// URL standing in
# for the release archive) is taken; a tarball with a file's bytes, a file
# added, removed or renamed, a missing or unreadable tarball, and an archive
# that cannot be reached are each refused with one clear line and the status
# given, and leave no unpacked folder behind.
#
# Usage: sdl12_compat_source_test.sh RELEASE_TARBALL WORK_DIR
set -eu
. "$(dirname "$0")/../../tools/lib/shell.sh"

if [ $# -ne 2 ]; then
    echo "usage: $0 RELEASE_TARBALL WORK_DIR" >&2
    exit 2
fi
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
release=$(realpath "$1")
mkdir -p "$2"
work=$(cd "$2" && pwd)
folder=sdl12-compat-release-1.2.76

# Tarballs made from the release, each changed in one way.
rm -rf "$work/tarballs" "$work/tree"
mkdir -p "$work/tarballs" "$work/tree"
tar -xzf "$release" -C "$work/tree"
variant() { # name, compression flag, change run in the release's folder
    rm -rf "$work/variant"
    cp -a "$work/tree" "$work/variant"
    (cd "$work/variant/$folder" && eval "$3")
    tar -C "$work/variant" "$2" -cf "$work/tarballs/$1" "$folder"
}
variant recompressed.tar.xz -J ":"
variant byte-changed.tar.gz -z "printf 'X' | dd of=src/SDL12_compat.c bs=1 seek=100 conv=notrunc 2>/dev/null"
variant file-added.tar.gz -z "echo extra >src/extra.c"
variant file-removed.tar.gz -z "rm LICENSE.txt"
variant file-renamed.tar.gz -z "mv README.md README.txt"
rm -rf "$work/variant"
echo "not a tarball" >"$work/tarballs/not-a-tarball.tar.gz"

# Each line: the case | ORBITRAK_SDL12_COMPAT_TARBALL ("-": unset) | the
# release archive's URL | the status | what its one line says ("": it prints
# the unpacked folder).
cases="
the release, from the download cache|-|file:///nowhere|0|
the release recompressed with xz|$work/tarballs/recompressed.tar.xz|file:///nowhere|0|
the release downloaded into the cache|-|file://$release|0|
a file's bytes changed|$work/tarballs/byte-changed.tar.gz|file:///nowhere|1|not the pinned sdl12-compat release-1.2.76
a file added|$work/tarballs/file-added.tar.gz|file:///nowhere|1|not the pinned sdl12-compat release-1.2.76
a file removed|$work/tarballs/file-removed.tar.gz|file:///nowhere|1|not the pinned sdl12-compat release-1.2.76
a file renamed|$work/tarballs/file-renamed.tar.gz|file:///nowhere|1|not the pinned sdl12-compat release-1.2.76
a tarball that is not one|$work/tarballs/not-a-tarball.tar.gz|file:///nowhere|1|cannot be unpacked
a tarball that is not there|$work/tarballs/missing.tar.gz|file:///nowhere|1|missing.tar.gz (ORBITRAK_SDL12_COMPAT_TARBALL): no such file
no tarball, no release archive|-|file:///nowhere/$folder.tar.gz|3|cannot download file:///nowhere/$folder.tar.gz
"
echo "$cases" | while IFS='|' read -r what tarball url expected says; do
    [ -n "$what" ] || continue
    cache=$work/cache
    rm -rf "$cache" "$work/unpacked"
    mkdir -p "$cache/orbitrak/downloads"
    case $what in
    *"from the download cache"*) cp "$release" "$cache/orbitrak/downloads/$folder.tar.gz" ;;
    esac
    status=0
    if [ "$tarball" = - ]; then
        env -u ORBITRAK_SDL12_COMPAT_TARBALL XDG_CACHE_HOME="$cache" ORBITRAK_SDL12_COMPAT_URL="$url" \
            "$source_dir/tools/sdl12-compat-source.sh" "$work/unpacked" >"$work/out" 2>"$work/err" ||
            status=$?
    else
        env ORBITRAK_SDL12_COMPAT_TARBALL="$tarball" XDG_CACHE_HOME="$cache" \
            ORBITRAK_SDL12_COMPAT_URL="$url" \
            "$source_dir/tools/sdl12-compat-source.sh" "$work/unpacked" >"$work/out" 2>"$work/err" ||
            status=$?
    fi
    if [ "$status" -ne "$expected" ]; then
        fail "sdl12-compat's source: $what: status $status, not $expected: $(cat "$work/err")"
    elif [ "$expected" -eq 0 ]; then
        if [ "$(cat "$work/out")" != "$work/unpacked/$folder" ] || [ ! -f "$work/unpacked/$folder/LICENSE.txt" ]; then
            fail "sdl12-compat's source: $what: the unpacked folder is not $work/unpacked/$folder:" \
                "$(cat "$work/out")"
        fi
        [ ! -s "$work/err" ] || fail "sdl12-compat's source: $what: it says $(cat "$work/err")"
        case $what in
        *downloaded*)
            cmp -s "$release" "$cache/orbitrak/downloads/$folder.tar.gz" ||
                fail "sdl12-compat's source: $what: the download is not kept in the cache"
            ;;
        esac
    else
        if [ "$(wc -l <"$work/err")" -ne 1 ] || ! grep -qF "$says" "$work/err"; then
            fail "sdl12-compat's source: $what: not one line saying '$says': $(cat "$work/err")"
        fi
        [ ! -e "$work/unpacked/$folder" ] ||
            fail "sdl12-compat's source: $what: the refused tree is left in $work/unpacked"
        [ -z "$(ls "$cache/orbitrak/downloads")" ] ||
            fail "sdl12-compat's source: $what: the download cache keeps $(ls "$cache/orbitrak/downloads")"
    fi
    echo "$failures" >"$work/failures"
    echo "  $what: status $status"
done
failures=$(cat "$work/failures")
rm -rf "$work/tarballs" "$work/tree" "$work/cache" "$work/unpacked" "$work/out" "$work/err" "$work/failures"
finish "sdl12-compat's source"
