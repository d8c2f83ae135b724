#!/bin/sh
# Installs, from Debian's packages, everything the build, the tests, the
# benchmarks and the tools use. Safe to run again: installs only what is missing.
set -e
. "$(dirname "$0")/lib/shell.sh"

# Every name exists on Debian 12 and on Debian 13. ccache keeps the test
# run's compiled objects between runs. libsdl1.2-compat is
# sdl12-compat in a folder of its own, which the tests run on as well. git
# lists the tracked scripts for shellcheck, in a copy that came without it. The
# last four lines are for the web page (tools/make-web.sh and its browser
# test), the ARM check under qemu-arm, the Debian package (tools/make-deb.sh,
# its checks, where appstreamcli validates its software centres' metadata and
# xmllint reads it, and its fresh-system install), and the handhelds' port
# (tools/make-portmaster.sh: the ARM binutils, which its Debian 11 compilers'
# builds use to archive and strip, sdl12-compat's download, and its run in
# emulated arm64 and armhf roots).
packages="
  build-essential cmake pkg-config clang libclang-rt-dev ccache
  libsdl1.2-dev libsdl-ttf2.0-dev libsdl-image1.2-dev libsdl-mixer1.2-dev zlib1g-dev
  libsdl1.2-compat
  libpng-dev
  libgtest-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils imagemagick libx11-dev libxtst-dev openbox
  fonts-liberation2 fonts-dejavu-core
  valgrind clang-format clang-tidy cppcheck shellcheck git
  emscripten fonttools chromium firefox-esr
  g++-arm-linux-gnueabi qemu-user
  debhelper dpkg-dev lintian desktop-file-utils appstream libxml2-utils debootstrap
  g++-aarch64-linux-gnu g++-arm-linux-gnueabihf qemu-user-static zip unzip curl xz-utils
"
# The browser test's driver comes from npm's registry; a Node.js that brings
# its own npm (as from NodeSource) must keep it: Debian's npm would replace it.
command -v npm > /dev/null 2>&1 || packages="$packages npm"

set -- # the missing packages
for package in $packages; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" ||
    set -- "$@" "$package"
done
[ $# -eq 0 ] || install_packages "$@"
