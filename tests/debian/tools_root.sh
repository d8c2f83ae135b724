#!/bin/sh
# Makes, finds or enters a Debian system of another release with the tools
# of the checks that differ between releases (compilers, analysers, SDL):
# a copy of the fresh system (fresh_root.sh, which stays untouched), with the
# release, its updates and its security archive in its apt sources as an
# installed system has them, and the packages of tools/install-deps.sh's
# groups below. Kept under ${XDG_CACHE_HOME:-~/.cache}/orbitrak/tools-systems,
# named for the release and what it is made of (the packages, the sources),
# so that another list makes another system. Upgraded when made and then at
# most once a day, as a user's system takes its updates, so that the checks
# meet the release's updates when its users do.
# Needs root and Debian's archive.
# Usage: tools_root.sh RELEASE                 prints the system's path
#        tools_root.sh RELEASE -- COMMAND...   runs COMMAND in it, as root, in
#            this clone, with the host's /dev and /tmp, the clone and the
#            compiled objects' cache (ccache) bound at their own paths
set -eu
clone=$(cd "$(dirname "$0")/../.." && pwd)

if [ $# -lt 1 ] || { [ $# -gt 1 ] && { [ "$2" != -- ] || [ $# -lt 3 ]; }; }; then
    echo "usage: $0 RELEASE [-- COMMAND...]" >&2
    exit 2
fi
suite=$1
shift
[ $# -eq 0 ] || shift # the --
if [ "$(id -u)" -ne 0 ]; then
    echo "$0: needs root (chroot and mount)" >&2
    exit 1
fi
mirror=${ORBITRAK_DEBIAN_MIRROR:-http://deb.debian.org/debian}
security_mirror=${ORBITRAK_DEBIAN_SECURITY_MIRROR:-http://security.debian.org/debian-security}
# The program, its suites, the static analysis, and emscripten, whose flags
# the analysis of the web page's sources takes; not the browsers.
groups="build tests analysis web"
# shellcheck disable=SC2086 # the groups, one word each
packages=$("$clone/tools/install-deps.sh" --list $groups | tr '\n' ' ')
sources="Types: deb
URIs: $mirror
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: $security_mirror
Suites: $suite-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"

key=$(printf '%s\n%s\n' "$packages" "$sources" | sha256sum | cut -c1-12)
systems=${XDG_CACHE_HOME:-$HOME/.cache}/orbitrak/tools-systems
cache=$systems/$suite-$key
root=$cache/root
# The packages apt downloads, kept for every system of the release: another
# list's system downloads only what is new.
archives=$systems/$suite-archives
ccache_dir=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/orbitrak/ccache}
mkdir -p "$cache" "$archives/partial" "$ccache_dir"

# in_root ROOT BINDS COMMAND...: runs COMMAND in ROOT as root, with /proc,
# in a mount namespace of its own, so that its mounts end with it, however it
# ends, and the host never sees them. BINDS: HOST=INSIDE folders bound in
# that order (with the mounts below them), one word each. The lock stays
# with this script: a process COMMAND leaves behind holds none. Where / is
# no mount point (this script itself runs in a chroot), no namespace can
# hold mounts of its own: they are made in this one and undone as COMMAND
# ends.
in_root() {
    cp /etc/resolv.conf "$1/etc/resolv.conf"
    # shellcheck disable=SC2016 # the inner shell's own variables
    enter='
        target=$1
        mounted="$target/proc"
        trap '\''for point in $mounted; do umount -R "$point" 2>/dev/null || true; done'\'' EXIT
        mount -t proc proc "$target/proc"
        for bind in $2; do
            mkdir -p "$target${bind#*=}"
            mount --rbind "${bind%%=*}" "$target${bind#*=}"
            mounted="$target${bind#*=} $mounted"
        done
        shift 2
        chroot "$target" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
            LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"'
    if mountpoint -q /; then
        unshare --mount --propagation private sh -eu -c "$enter" in_root "$@" 9>&-
    else
        sh -eu -c "$enter" in_root "$@" 9>&-
    fi
}
# apt_get ROOT ARGUMENTS...: apt-get in ROOT, with the release's downloads,
# waiting for another one's lock, in plain text. The packages' scripts see
# nothing of the host's /dev or /tmp.
apt_get() {
    target=$1
    shift
    in_root "$target" "$archives=/var/cache/apt/archives" \
        apt-get -o DPkg::Lock::Timeout=600 -o APT::Color=0 -q "$@"
}
# apt_error LOG: apt's first error in LOG (but that it keeps no terminal log,
# having no /dev/pts here), else its last line.
apt_error() {
    grep '^E: ' "$1" | grep -v 'Is /dev/pts mounted' | head -n 1 | grep . || tail -n 1 "$1"
}
# Brings ROOT up to date, and marks when.
upgrade() {
    apt_get "$1" update --error-on=any &&
        apt_get "$1" upgrade -y --with-new-pkgs &&
        apt_get "$1" autoclean &&
        touch "$cache/upgraded"
}

# One maker at a time, and none while a run is in the system: a run that
# finds another making or upgrading it waits for it, and a half-made system
# never takes the place of the finished one.
exec 9>"$cache/.lock"
flock 9
if [ ! -d "$root" ]; then
    pristine=$("$clone/tests/debian/fresh_root.sh" "$suite") || {
        echo "$0: no fresh $suite system to make the tools' system from" >&2
        exit 1
    }
    partial=$(mktemp -d "$cache/partial-XXXXXX")
    chmod 755 "$partial" # the system's root folder, which its users enter
    echo "tools' system: $suite with $groups into $root (log: $partial.log)" >&2
    cp -a "$pristine/." "$partial"
    rm -f "$partial/etc/apt/sources.list"
    echo "$sources" >"$partial/etc/apt/sources.list.d/debian.sources"
    # No service starts in it: it has no init of its own.
    printf '#!/bin/sh\nexit 101\n' >"$partial/usr/sbin/policy-rc.d"
    chmod 755 "$partial/usr/sbin/policy-rc.d"
    # shellcheck disable=SC2086 # the packages, one word each
    if ! { upgrade "$partial" &&
        apt_get "$partial" install -y --no-install-recommends $packages; } >"$partial.log" 2>&1; then
        tail -n 20 "$partial.log" >&2
        rm -rf --one-file-system "$partial"
        echo "$0: could not install the tools into the $suite system ($(apt_error "$partial.log")): see $partial.log" >&2
        exit 1
    fi
    mv -T "$partial" "$root"
    mv "$partial.log" "$cache/made.log"
elif [ -z "$(find "$cache/upgraded" -mmin -1440 2>/dev/null)" ]; then
    echo "tools' system: apt-get upgrade in $root, last upgraded over a day ago" >&2
    if ! upgrade "$root" >"$cache/upgrade.log" 2>&1; then
        tail -n 20 "$cache/upgrade.log" >&2
        echo "$0: could not upgrade the $suite system ($(apt_error "$cache/upgrade.log")): see $cache/upgrade.log" >&2
        exit 1
    fi
fi
if [ $# -eq 0 ]; then
    echo "$root"
    exit 0
fi

# A run holds the lock shared: others may run beside it, but not upgrade it.
flock -s 9
for path in "$clone" "$ccache_dir"; do
    case $path in
    *[[:space:]]*)
        echo "$0: cannot bind a folder whose path has a space into the system: $path" >&2
        exit 1
        ;;
    esac
done
# The settings of the compiled objects' cache that the test run makes.
for name in CCACHE_BASEDIR CCACHE_NOHASHDIR CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER; do
    eval "value=\${$name-}"
    [ -z "$value" ] || set -- "$name=$value" "$@"
done
# shellcheck disable=SC2016 # the inner shell's own variables
in_root "$root" "/dev=/dev /tmp=/tmp $clone=$clone $ccache_dir=$ccache_dir" sh -c 'cd "$1" && shift && exec "$@"' \
    run "$clone" env CCACHE_DIR="$ccache_dir" "$@"
