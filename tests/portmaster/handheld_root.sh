#!/bin/sh
# Makes, or finds, a stand-in handheld: a Debian root of the handheld's
# architecture (minbase and libsdl2-2.0-0, the firmware's SDL 2), made with
# debootstrap --foreign and finished inside it through qemu-user-static,
# registered in binfmt_misc. The release stands in for the firmware's C
# library: Debian 11 (bullseye, glibc 2.31) for the oldest, Debian 13
# (trixie) for the newest. Made once and kept, untouched, under
# ${XDG_CACHE_HOME:-~/.cache}/orbitrak/handheld-roots, one per release,
# architecture and version of this script; prints its path.
# Needs root and Debian's archive. Exit status 3: the archive cannot be
# reached; 4: QEMU cannot be registered with binfmt_misc.
# Usage: handheld_root.sh arm64 RELEASE      RELEASE: e.g. bullseye, trixie
set -eu

if [ $# -ne 2 ]; then
    echo "usage: $0 arm64 RELEASE" >&2
    exit 2
fi
arch=$1
suite=$2
case $arch in
arm64) qemu=aarch64 ;;
*)
    echo "$0: no handheld root for '$arch' (arm64: PortMaster's handhelds are aarch64)" >&2
    exit 2
    ;;
esac
[ -e "/usr/share/debootstrap/scripts/$suite" ] || {
    echo "$0: debootstrap does not know the release '$suite'" >&2
    exit 2
}
mirror=${ORBITRAK_DEBIAN_MIRROR:-http://deb.debian.org/debian}

# The root's programs run on QEMU through binfmt_misc. Debian's registration
# ("F": the interpreter is opened once, so it serves inside a chroot too) is
# made here where the system has not made it, as in a container.
binfmt=/proc/sys/fs/binfmt_misc
if [ ! -e $binfmt/register ]; then
    mount -t binfmt_misc binfmt_misc $binfmt 2>/dev/null || {
        echo "$0: cannot mount binfmt_misc on $binfmt" >&2
        exit 4
    }
fi
# Another maker may register it at the same moment: its entry then stands.
if [ ! -e $binfmt/qemu-$qemu ]; then
    cat /usr/lib/binfmt.d/qemu-$qemu.conf >$binfmt/register 2>/dev/null || [ -e $binfmt/qemu-$qemu ] || {
        echo "$0: cannot register qemu-$qemu-static with binfmt_misc" >&2
        exit 4
    }
fi
{ grep -qx enabled $binfmt/qemu-$qemu && grep -q '^flags:.*F' $binfmt/qemu-$qemu; } || {
    echo "$0: binfmt_misc's qemu-$qemu is disabled or does not hold its interpreter open" \
         "(flag F); register /usr/lib/binfmt.d/qemu-$qemu.conf" >&2
    exit 4
}

# Made once, and kept under a name taken from what it is made of; a half-made
# root never takes the place of the finished one. One maker at a time: a run
# that finds another making it waits for it.
contents="--variant=minbase --include=libsdl2-2.0-0"
key=$(echo "$contents" | sha256sum | cut -c1-12)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/orbitrak/handheld-roots/$suite-$arch-$key
root=$cache/root
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9
if [ ! -d "$root" ]; then
    partial=$(mktemp -d "$cache/partial-XXXXXX")
    chmod 755 "$partial"
    echo "handheld root: debootstrap --foreign $suite $arch into $partial" >&2
    # shellcheck disable=SC2086 # $contents: debootstrap's options, one word each
    if ! debootstrap --foreign --arch="$arch" $contents \
        "$suite" "$partial" "$mirror" >"$partial.log" 2>&1; then
        rm -rf --one-file-system "$partial"
        if grep -q "Failed getting release file\|Couldn't download" "$partial.log"; then
            exit 3
        fi
        echo "$0: debootstrap --foreign: see $partial.log" >&2
        exit 1
    fi
    echo "handheld root: second stage under qemu-$qemu-static" >&2
    if ! chroot "$partial" /debootstrap/debootstrap --second-stage >>"$partial.log" 2>&1; then
        rm -rf --one-file-system "$partial"
        echo "$0: debootstrap --second-stage: see $partial.log" >&2
        exit 1
    fi
    rm -rf "$partial/var/cache/apt/archives/"*.deb
    mv -T "$partial" "$root" 2>/dev/null || rm -rf --one-file-system "$partial"
    mv "$partial.log" "$cache/debootstrap.log"
fi
echo "$root"
