#!/bin/sh
# Installs, from Debian's packages, everything the build, the tests, the
# benchmarks and the tools use. Safe to run again: installs only what is missing.
# Usage: tools/install-deps.sh [--list] [GROUP...]
#   GROUP: one of the groups below (by default all of them); --list prints
#   their packages, one a line, and installs nothing. The Debian 13 system of
#   the test run's release checks (tests/debian/tools_root.sh) takes a few.
set -e
. "$(dirname "$0")/lib/shell.sh"

# Every name exists on Debian 12 and on Debian 13.
#   build:     the program, with ccache keeping the test run's compiled objects
#              between runs; libsdl1.2-compat is sdl12-compat in a folder of
#              its own, which the tests run on as well.
#   tests:     the suites, the benchmarks and the sanitizers' runtime.
#   analysis:  the static analysis; git lists the tracked scripts for it,
#              in a copy that came without git.
#   web:       the web page's build (tools/make-web.sh): emscripten, and
#              fonttools, which cuts its font down; the analysis of its
#              sources configures it.
#   browsers:  the web page's browser test.
#   arm:       the ARM check under qemu-arm.
#   package:   the Debian package (tools/make-deb.sh, its checks and its
#              fresh-system install; appstreamcli validates its software
#              centres' metadata, which xmllint reads).
#   handhelds: the handhelds' port (tools/make-portmaster.sh: the aarch64
#              binutils, which its Debian 11 compiler's builds use to archive
#              and strip, xz for Debian's source packages, and its run in
#              emulated arm64 roots).
groups="build tests analysis web browsers arm package handhelds"
packages_of() {
  case $1 in
  build) echo "build-essential cmake pkg-config clang libclang-rt-dev ccache
               libsdl1.2-dev libsdl-ttf2.0-dev libsdl-image1.2-dev libsdl-mixer1.2-dev
               zlib1g-dev libsdl1.2-compat libpng-dev" ;;
  tests) echo "libgtest-dev libbenchmark-dev
               xvfb xauth xdotool x11-utils imagemagick libx11-dev libxtst-dev openbox
               fonts-liberation2 fonts-dejavu-core valgrind" ;;
  analysis) echo "clang-format clang-tidy cppcheck shellcheck git" ;;
  web) echo "emscripten fonttools" ;;
  browsers)
    echo "chromium firefox-esr"
    # The browser test's driver comes from npm's registry; a Node.js that
    # brings its own npm (as from NodeSource) must keep it: Debian's npm
    # would replace it.
    command -v npm > /dev/null 2>&1 || echo npm ;;
  arm) echo "g++-arm-linux-gnueabi qemu-user" ;;
  package) echo "debhelper dpkg-dev lintian desktop-file-utils appstream libxml2-utils
                 debootstrap" ;;
  handhelds) echo "g++-aarch64-linux-gnu qemu-user-static zip unzip xz-utils" ;;
  *) return 1 ;;
  esac
}

list=false
if [ "${1:-}" = --list ]; then
  list=true
  shift
fi
# shellcheck disable=SC2086 # the groups, one word each
[ $# -ne 0 ] || set -- $groups
packages=""
for group in "$@"; do
  names=$(packages_of "$group") || {
    echo "$0: no group '$group' (the groups: $groups)" >&2
    exit 2
  }
  packages="$packages $names"
done
if $list; then
  # shellcheck disable=SC2086 # the packages, one word each
  printf '%s\n' $packages
  exit 0
fi

set -- # the missing packages
for package in $packages; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" ||
    set -- "$@" "$package"
done
[ $# -eq 0 ] || install_packages "$@"
