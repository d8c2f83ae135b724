#!/bin/sh
# Installs the Debian package into a fresh minimal Debian system (debootstrap
# minbase, entered with chroot) as a user would, and checks that
#  - `apt-get install ./orbitrak_...deb` pulls in everything it needs, and
#    arial.ttf links to the system's Liberation Sans 2;
#  - `orbitrak` is found in /usr/games on a user's PATH and answers --version
#    with the package's version;
#  - started by a user from another folder, on SDL's dummy drivers with the
#    tests' preloaded driver pressing a button on the title and on the result
#    screen, the whole show runs, every frame, to exit status 0;
#  - on Debian 12, once the font's packages of Debian 13 replace Debian 12's,
#    as an upgrade to Debian 13 brings them (the font moves to another
#    folder), the link follows the font and the whole show runs again;
#  - `apt-get purge orbitrak` leaves no file of the package behind.
# The fresh system is made once per suite and kept, untouched
# (fresh_root.sh), with the packages apt has downloaded beside it; each run
# works on a copy. The show runs through run-show, beside the test driver,
# whose build's show-facts it takes its frames from. Needs root and the network.
# Usage: fresh_system_test.sh DEB TEST_DRIVER [SUITE]
#   SUITE: the Debian release to install into (bookworm, trixie); by default
#   the one this system runs. A package made on Debian 12 installs into both.
# shellcheck disable=SC2154 # the show's facts, set by eval of run-show's output
set -eu
. "$(dirname "$0")/../../tools/lib/shell.sh"

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
    echo "usage: $0 DEB TEST_DRIVER [SUITE]" >&2
    exit 2
fi
# debootstrap, chroot and mount need root.
if [ "$(id -u)" -ne 0 ]; then
    exec sudo "$0" "$@"
fi
deb=$(realpath "$1")
driver=$(realpath "$2")
run_show=$(dirname "$driver")/run-show
# shellcheck source=/dev/null # the system's own
suite=${3:-$(. /etc/os-release && echo "$VERSION_CODENAME")}
mirror=http://deb.debian.org/debian
package=orbitrak
version=$(dpkg-deb -f "$deb" Version)
user_id=65534:65534      # nobody:nogroup on every Debian system
user_path=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games # /etc/profile's
font_link=/usr/share/games/orbitrak/arial.ttf
next_release=trixie # after bookworm: where the font's folder moved

# The pristine system, made once (fresh_root.sh), and the packages apt has
# downloaded into copies of it.
pristine=$("$(dirname "$0")/fresh_root.sh" "$suite") || stop "no fresh $suite system to install into"
archives=$(dirname "$pristine")/archives
mkdir -p "$archives"

work=$(mktemp -d "${TMPDIR:-/tmp}/orbitrak-fresh-XXXXXX")
root=$work/root
cleanup() {
    umount "$root/proc" 2>/dev/null || true
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
say "copying the fresh $suite system"
cp -a "$pristine" "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
mkdir -p "$root/tmp/package" "$root/tmp/driver"
cp "$deb" "$root/tmp/package/"
cp "$driver" "$root/tmp/driver/"
find "$root" -xdev | sed "s|^$root||" | sort >"$work/before-install"

# Runs a command as root in the fresh system.
in_system() {
    chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"
}
# apt-get in the fresh system, waiting for another one's lock, in plain text.
apt_get() {
    in_system apt-get -o DPkg::Lock::Timeout=600 -o APT::Color=0 "$@"
}
# Runs a command as a user would, with the PATH of a login shell; settings
# NAME=VALUE may come first.
as_user() {
    chroot --userspec=$user_id "$root" env -i PATH=$user_path HOME=/tmp "$@"
}

# --- Install ---------------------------------------------------------------
say "apt-get install ./$(basename "$deb")"
cp "$archives"/*.deb "$root/var/cache/apt/archives/" 2>/dev/null || true
apt_get update -qq || stop "apt-get update in the fresh $suite system"
apt_get install -y -q "/tmp/package/$(basename "$deb")" \
    >"$work/install.log" 2>&1 || {
    cat "$work/install.log"
    stop "apt-get install of the package"
}
grep 'newly installed' "$work/install.log" | sed 's/^/  /'
cp -n "$root/var/cache/apt/archives/"*.deb "$archives/" 2>/dev/null || true
in_system dpkg-query -L "$package" | grep -vx '/\.' | sort >"$work/package-paths"
[ -s "$work/package-paths" ] || stop "dpkg knows no files of $package"
echo "  dpkg -L $package:"
sed 's/^/    /' "$work/package-paths"

# --- Run -------------------------------------------------------------------
say "orbitrak --version"
found=$(as_user sh -c 'command -v orbitrak') || stop "orbitrak is not on a user's PATH"
[ "$found" = /usr/games/orbitrak ] || stop "orbitrak found at $found, not /usr/games/orbitrak"
answer=$(as_user orbitrak --version) || stop "orbitrak --version: exit status $?"
[ "$answer" = "orbitrak ${version%-*}" ] ||
    stop "orbitrak --version says '$answer', the package is $version"

# The font the package's link leads to, and the package that holds it.
check_font() {
    [ -L "$root$font_link" ] || stop "no link $font_link"
    font=$(in_system readlink -m "$font_link")
    [ -f "$root$font" ] || stop "$font_link leads to $font, which is not there"
    owner=$(in_system dpkg-query -S "$font" | cut -d: -f1) ||
        stop "$font_link leads to $font, which no package holds"
    # shellcheck disable=SC2016 # dpkg-query's field, not the shell's
    say "  $font_link -> $font ($owner $(in_system dpkg-query -W -f '${Version}' "$owner"))"
}

# The whole show, started by a user, as as_user starts a command, from a folder
# of the user's (/tmp/elsewhere/work, without the data files), with the
# tests' driver pressing after the title and the result. chroot by its path:
# a user's PATH has no sbin.
show() {
    say "the whole show, from another folder"
    whole=0
    run=$("$run_show" --folder "$root/tmp/elsewhere" --root "$root" --bare --no-data \
        --set PATH=$user_path --set HOME=/tmp --driver "/tmp/driver/$(basename "$driver")" \
        --bound 120 --whole-show \
        -- "$(command -v chroot)" --userspec=$user_id "$root" sh -c 'cd /tmp/elsewhere/work && exec orbitrak') ||
        whole=$?
    eval "$run"
    [ "$frames" -ne 0 ] || stop "no frame presented: the test driver was not loaded: $(cat "$folder/errors")"
    [ $whole -eq 0 ] || stop "the show ended with status $status after $frames frames"
    say "  $frames frames, exit status 0: $(head -n 1 "$folder/output")"
}

check_font
show

# An upgrade to the next release replaces the font's packages: the font
# leaves the folder the link leads to. Only those packages are taken from
# the next release here; the package's triggers must link the font again.
if [ "$suite" = bookworm ]; then
    say "the font's packages of $next_release, as an upgrade to it brings them"
    echo "deb $mirror $next_release main" >"$root/etc/apt/sources.list.d/$next_release.list"
    apt_get update -qq || stop "apt-get update with $next_release's archive"
    apt_get install -y -q -t "$next_release" fonts-liberation2 \
        >"$work/upgrade.log" 2>&1 || {
        cat "$work/upgrade.log"
        stop "apt-get install of $next_release's fonts-liberation2"
    }
    grep -E '^(Setting up|Processing triggers for)' "$work/upgrade.log" | sed 's/^/  /'
    check_font
    case $font in
    */liberation/*) ;;
    *) stop "$font_link did not follow the font to $next_release's folder" ;;
    esac
    show
fi

# --- Purge -----------------------------------------------------------------
say "apt-get purge $package"
apt_get purge -y -q "$package" >"$work/purge.log" 2>&1 || {
    cat "$work/purge.log"
    stop "apt-get purge $package"
}
# What stays of the package's paths may only be folders that were there
# before it, or that other packages hold.
left=0
while read -r path; do
    [ -e "$root$path" ] || [ -L "$root$path" ] || continue
    if [ -d "$root$path" ] && [ ! -L "$root$path" ]; then
        grep -qxF "$path" "$work/before-install" && continue
        in_system dpkg-query -S "$path" >/dev/null 2>&1 && continue
    fi
    echo "left behind: $path" >&2
    left=$((left + 1))
done <"$work/package-paths"
# Nor anything else by its name: the package's records, maintainer scripts
# and lintian overrides, or a file the program wrote.
find "$root" -xdev -name "*$package*" ! -path "$root/tmp/package/*" ! -path "$root/tmp/driver/*" |
    sed "s|^$root||" >"$work/named"
if [ -s "$work/named" ]; then
    sed 's/^/left behind: /' "$work/named" >&2
    left=$((left + 1))
fi
[ "$left" -eq 0 ] || stop "the purge left files of $package behind"
say "purged: none of its $(wc -l <"$work/package-paths") paths left"
echo "fresh $suite system: $package $version installs, runs and purges cleanly"
