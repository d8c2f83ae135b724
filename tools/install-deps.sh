#!/bin/sh
# Installs, from Debian's packages, everything the build, the tests, the
# benchmarks and the tools use. Safe to run again: installs only what is missing.
set -e

packages="
  build-essential cmake pkg-config
  libsdl1.2-dev libsdl-ttf2.0-dev libsdl-image1.2-dev libsdl-mixer1.2-dev zlib1g-dev
  libgtest-dev libbenchmark-dev
  xvfb xdotool x11-utils imagemagick libx11-dev
  fonts-liberation2 fonts-dejavu-core
  valgrind clang-format clang-tidy cppcheck
  g++-arm-linux-gnueabi qemu-user
"

missing=""
for package in $packages; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" ||
    missing="$missing $package"
done
[ -z "$missing" ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing:$missing"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
