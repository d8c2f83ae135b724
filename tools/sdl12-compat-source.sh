#!/bin/sh
# Unpacks sdl12-compat's release source, the SDL 1.2 that the PortMaster port
# brings (tools/make-arm-sysroot.sh builds it), into DIR and prints the folder.
# The release tarball, pinned like any third-party source, comes from:
#   - the file named by ORBITRAK_SDL12_COMPAT_TARBALL, when it is set;
#   - else the download cache, ${XDG_CACHE_HOME:-~/.cache}/orbitrak/downloads/;
#   - else the project's release archive, saved into that cache.
# The unpacked tree is checked against the release's pinned contents: each
# file's path and bytes, whatever the tarball's compression. Anything else
# stops it with one line and exit status 1; status 3: no tarball and the
# release archive cannot be reached.
#
# Usage: tools/sdl12-compat-source.sh DIR
#        tools/sdl12-compat-source.sh --contents-hash TREE   prints TREE's hash
set -eu

release="release-1.2.76"
folder=sdl12-compat-$release
tarball_name=$folder.tar.gz
url=${ORBITRAK_SDL12_COMPAT_URL:-https://github.com/libsdl-org/sdl12-compat/archive/refs/tags/$release.tar.gz}
# The contents of the release (its git tree c0d75487dcb4), as --contents-hash
# gives them.
contents_hash=6ceac898fd7a67429b2338a1cf54fd5b1650d0b61d9508382bb4815e5c8efb56

fail() { # status, message
    echo "sdl12-compat-source: $2" >&2
    exit "$1"
}

# The hash of a tree's contents: each file's SHA-256 and path in the tree,
# then each link's path and target, in C order.
tree_hash() { # folder
    (
        cd "$1"
        export LC_ALL=C
        {
            find . -type f | sort | tr '\n' '\0' | xargs -0 -r sha256sum --
            find . -type l | sort | while IFS= read -r link; do
                echo "link $link $(readlink "$link")"
            done
        } | sha256sum | cut -d' ' -f1
    )
}

if [ $# -eq 2 ] && [ "$1" = --contents-hash ]; then
    tree_hash "$2"
    exit 0
fi
if [ $# -ne 1 ]; then
    echo "usage: $0 DIR | --contents-hash TREE" >&2
    exit 2
fi

downloads=${XDG_CACHE_HOME:-$HOME/.cache}/orbitrak/downloads
if [ -n "${ORBITRAK_SDL12_COMPAT_TARBALL:-}" ]; then
    tarball=$ORBITRAK_SDL12_COMPAT_TARBALL
    [ -f "$tarball" ] || fail 1 "$tarball (ORBITRAK_SDL12_COMPAT_TARBALL): no such file"
else
    tarball=$downloads/$tarball_name
    if [ ! -f "$tarball" ]; then
        mkdir -p "$downloads"
        error=$(curl -fsSL --retry 2 -o "$tarball.part" "$url" 2>&1) || {
            rm -f "$tarball.part"
            error=$(echo "$error" | tail -1)
            fail 3 "cannot download $url (${error#curl: }); put $tarball_name in $downloads or name it in ORBITRAK_SDL12_COMPAT_TARBALL"
        }
        mv "$tarball.part" "$tarball"
    fi
fi

mkdir -p "$1"
rm -rf "${1:?}/$folder"
# tar recognises the compression itself: gzip, xz, bzip2, zstd.
error=$(tar -xf "$tarball" -C "$1" 2>&1) ||
    fail 1 "$tarball: cannot be unpacked: $(echo "$error" | head -1)"
[ -d "$1/$folder" ] || fail 1 "$tarball: holds no folder $folder"
found=$(tree_hash "$1/$folder")
if [ "$found" != $contents_hash ]; then
    rm -rf "${1:?}/$folder"
    fail 1 "$tarball: not the pinned sdl12-compat $release (its contents hash to $found)"
fi
cd "$1/$folder" && pwd
