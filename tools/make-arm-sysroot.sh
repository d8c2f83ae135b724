#!/bin/sh
# Makes an ARM (armel) sysroot for the device build from Debian's archive, in DIR:
#   DIR/apt      a private apt root: its own configuration (armel only) and
#                an empty package status; its lists, the downloaded packages
#                and the source builds are removed once the sysroot is made
#   DIR/sysroot  SDL, SDL_ttf, SDL_image, SDL_mixer and what they need, as
#                Debian ships them for armel, unpacked with dpkg -x; and in
#                DIR/sysroot/opt/orbitrak-static a minimal static SDL and
#                SDL_mixer built from Debian's sources, with the pkg-config
#                files of a complete static link
# Nothing is installed on the host; it uses the host's apt-get, dpkg and
# Debian's cross compiler (tools/install-deps.sh installs it). Each step is
# skipped when it is already done, so running it again costs nothing.
# Exit status 3: Debian's archive cannot be reached. Exit status 4: this is
# not Debian 12, the release the sysroot is made for.
#
# Usage: tools/make-arm-sysroot.sh DIR
#        tools/make-arm-sysroot.sh --cache-dir   prints the folder that the
#        tests use: one per Debian release and version of this script, under
#        ${XDG_CACHE_HOME:-$HOME/.cache}/orbitrak/
set -e

script=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
release=$(. /etc/os-release && echo "$VERSION_CODENAME")

if [ "$1" = "--cache-dir" ]; then
    key=$(sha256sum <"$script" | cut -c1-12)
    echo "${XDG_CACHE_HOME:-$HOME/.cache}/orbitrak/arm-sysroot-$release-$key"
    exit 0
fi
if [ $# -ne 1 ]; then
    echo "usage: $0 DIR | --cache-dir" >&2
    exit 2
fi
# The sysroot is Debian 12's armel release, built on by Debian 12's cross
# compiler: the last release whose SDL 1.2 is the classic library the device
# runs (later ones ship sdl12-compat, over SDL 2) and whose cross compiler
# matches the sysroot's C and C++ libraries.
if [ "$release" != bookworm ]; then
    echo "make-arm-sysroot: the ARM sysroot is made on Debian 12 (bookworm) only," \
         "not on $release: later releases have no classic SDL 1.2" >&2
    exit 4
fi

mkdir -p "$1"
dir=$(cd "$1" && pwd)
# One maker at a time: two test runs may share the cache.
exec 9>"$dir/.lock"
flock 9
apt_root=$dir/apt
sysroot=$dir/sysroot
static_prefix=/opt/orbitrak-static # inside the sysroot
target=arm-linux-gnueabi
mirror=${ORBITRAK_DEBIAN_MIRROR:-http://deb.debian.org/debian}
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

# What the program links, in their -dev packages; apt fetches the rest.
dev_packages="libsdl1.2-dev libsdl-ttf2.0-dev libsdl-image1.2-dev libsdl-mixer1.2-dev
              libfreetype-dev libpng-dev zlib1g-dev libc6-dev libstdc++-12-dev"
say() {
    echo "make-arm-sysroot: $*"
}

# --- The private apt root --------------------------------------------------
# Its own lists, cache and an empty status: apt resolves the whole armel
# closure of the packages asked for and downloads it, installing nothing.
if [ ! -f "$apt_root/apt.conf" ]; then
    say "private apt root for $release armel in $apt_root"
    mkdir -p "$apt_root/etc/apt/sources.list.d" "$apt_root/etc/apt/preferences.d" \
        "$apt_root/etc/apt/apt.conf.d" "$apt_root/var/lib/dpkg"
    : >"$apt_root/var/lib/dpkg/status"
    cat >"$apt_root/etc/apt/sources.list" <<EOF
deb [signed-by=$keyring] $mirror $release main
deb [signed-by=$keyring] $mirror $release-updates main
deb-src [signed-by=$keyring] $mirror $release main
deb-src [signed-by=$keyring] $mirror $release-updates main
EOF
    cat >"$apt_root/apt.conf.new" <<EOF
Dir "$apt_root/";
Dir::State::status "$apt_root/var/lib/dpkg/status";
Dir::Etc::main "$apt_root/etc/apt/apt.conf";
Dir::Etc::parts "$apt_root/etc/apt/apt.conf.d";
Dir::Etc::sourcelist "$apt_root/etc/apt/sources.list";
Dir::Etc::sourceparts "$apt_root/etc/apt/sources.list.d";
Dir::Etc::preferencesparts "$apt_root/etc/apt/preferences.d";
APT::Architecture "armel";
APT::Architectures { "armel"; };
APT::Install-Recommends "false";
APT::Sandbox::User "root";
Acquire::Languages "none";
EOF
    mv "$apt_root/apt.conf.new" "$apt_root/apt.conf"
fi
export APT_CONFIG="$apt_root/apt.conf"

# The package lists, fetched when a step below needs them and removed at the
# end with everything else that only served to make the sysroot.
lists_ready() {
    ls "$apt_root"/var/lib/apt/lists/*_Packages >/dev/null 2>&1 && return
    mkdir -p "$apt_root/var/lib/apt/lists/partial" "$apt_root/var/cache/apt/archives/partial"
    if ! apt-get update -q --error-on=any; then
        say "Debian's archive ($mirror) cannot be reached"
        exit 3
    fi
}

# --- The sysroot ---------------------------------------------------------------
if [ ! -f "$sysroot/.unpacked" ]; then
    lists_ready
    say "downloading the armel packages"
    # shellcheck disable=SC2086
    apt-get install -q -y --download-only $dev_packages
    debs=$apt_root/var/cache/apt/archives
    say "unpacking $(ls "$debs"/*.deb | wc -l) packages into $sysroot"
    rm -rf "$sysroot"
    mkdir -p "$sysroot"
    for deb in "$debs"/*.deb; do
        dpkg -x "$deb" "$sysroot"
        dpkg-deb -W "$deb" >>"$sysroot/.packages"
    done
    # Absolute links point into the host; make them point into the sysroot.
    find "$sysroot" -type l | while read -r link; do
        destination=$(readlink "$link")
        case $destination in
        /*)
            ln -sfn "$(realpath -m -s --relative-to="$(dirname "$link")" "$sysroot$destination")" \
                "$link"
            ;;
        esac
    done
    rm -rf "$sysroot/usr/share/doc" "$sysroot/usr/share/man" "$sysroot/usr/share/locale"
    rm -f "$debs"/*.deb
    touch "$sysroot/.unpacked"
fi

# --- The minimal static SDL and SDL_mixer ------------------------------------
# Rebuilt from Debian's sources for the static link: Debian's static SDL needs
# ALSA and PulseAudio, its SDL_mixer FluidSynth, and none of those ships a
# static library. Configured as device SDKs built them: dummy and framebuffer
# video, dummy and OSS audio, no X11, ALSA or PulseAudio; the mixer with WAVE
# only. Compiled for the GP2X's ARM920T like the program.
cross_flags="--sysroot=$sysroot -march=armv4t -mtune=arm920t"
build=$dir/build

fetch_source() { # package -> prints the unpacked source folder
    lists_ready >&2
    rm -rf "${build:?}/$1" "$build/$1.download"
    mkdir -p "$build/$1.download"
    (
        cd "$build/$1.download"
        apt-get source -q --download-only "$1"
        dpkg-source --no-check -x ./*.dsc "$build/$1"
    ) >&2
    echo "$build/$1"
}

configure_static() { # source folder, configure arguments...
    source=$1
    shift
    (
        cd "$source"
        CC="$target-gcc" CFLAGS="-O2 $cross_flags" LDFLAGS="--sysroot=$sysroot" \
            PKG_CONFIG_LIBDIR="$sysroot$static_prefix/lib/pkgconfig" \
            PKG_CONFIG_SYSROOT_DIR="$sysroot" \
            ./configure --host=$target --build="$(gcc -dumpmachine)" --prefix=$static_prefix \
            --disable-shared --enable-static "$@" >configure.out 2>&1 ||
            {
                tail -30 configure.out
                exit 1
            }
        make -j2 >make.out 2>&1 || {
            tail -30 make.out
            exit 1
        }
        make install DESTDIR="$sysroot" >install.out 2>&1
    )
}

if [ ! -f "$sysroot$static_prefix/.sdl-built" ]; then
    say "building the minimal static SDL"
    source=$(fetch_source libsdl1.2)
    configure_static "$source" \
        --enable-video-dummy --enable-video-fbcon --enable-audio --enable-oss \
        --enable-dummyaudio --enable-joystick --enable-input-events \
        --disable-video-x11 --disable-x11-shared --disable-dga --disable-video-dga \
        --disable-video-directfb --disable-video-ggi --disable-video-svga --disable-video-aalib \
        --disable-video-caca --disable-video-opengl --disable-video-ps2gs --disable-video-ps3 \
        --disable-video-fbcon-tslib --disable-input-tslib --disable-alsa --disable-alsa-shared \
        --disable-pulseaudio --disable-pulseaudio-shared --disable-esd --disable-esd-shared \
        --disable-arts --disable-arts-shared --disable-nas --disable-nas-shared \
        --disable-diskaudio --disable-pth --disable-cdrom --disable-loadso --disable-rpath \
        --disable-video-wscons --disable-libcaca --disable-directfb --disable-video-qtopia \
        --disable-video-picogui --disable-video-xbios --disable-video-gem --disable-mintaudio \
        --disable-nasm --disable-altivec
    touch "$sysroot$static_prefix/.sdl-built"
fi

if [ ! -f "$sysroot$static_prefix/.sdl-mixer-built" ]; then
    say "building the minimal static SDL_mixer"
    source=$(fetch_source sdl-mixer1.2)
    configure_static "$source" --with-sdl-prefix="$sysroot$static_prefix" --disable-sdltest \
        --enable-music-wave --disable-music-cmd --disable-music-mod --disable-music-mod-shared \
        --disable-music-mod-modplug --disable-music-mod-mikmod --disable-music-midi \
        --disable-music-timidity-midi --disable-music-native-midi --disable-music-fluidsynth-midi \
        --disable-music-ogg --disable-music-ogg-shared --disable-music-flac \
        --disable-music-flac-shared --disable-music-mp3 --disable-music-mp3-shared \
        --disable-music-mp3-mad-gpl
    touch "$sysroot$static_prefix/.sdl-mixer-built"
fi

# What a static link needs: Debian's pkg-config files of SDL_ttf and SDL_image
# name no private libraries, so these, found first, add them. Debian built its
# SDL_image with JPEG, TIFF and WebP linked in; libtiff-4.pc names its own.
pkgconfig=$sysroot$static_prefix/lib/pkgconfig
write_pc() { # name requires-private
    version=$(sed -n 's/^Version: *//p' "$sysroot/usr/lib/$target/pkgconfig/$1.pc")
    cat >"$pkgconfig/$1.pc" <<EOF
prefix=/usr
libdir=\${prefix}/lib/$target
includedir=\${prefix}/include

Name: $1
Description: Debian's static $1, with the libraries it needs
Version: $version
Requires: sdl
Requires.private: $2
Libs: -L\${libdir} -l$1
Cflags: -I\${includedir}/SDL
EOF
}
write_pc SDL_ttf "freetype2"
write_pc SDL_image "libpng zlib libjpeg libtiff-4 libwebp"

rm -rf "$build" "$apt_root/var/lib/apt/lists" "$apt_root/var/cache/apt"
say "ready: $sysroot"
