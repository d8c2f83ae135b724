#!/bin/sh
# Makes an ARM sysroot from Debian's archive, in DIR, for one architecture:
#   armel   the device build's check (tests/arm/): Debian's SDL 1.2, SDL_ttf,
#           SDL_image and SDL_mixer, and a minimal static SDL and SDL_mixer
#           built from Debian's sources, as device SDKs built them
#   arm64   the desktop program for the Linux handhelds (the PortMaster port,
#           tools/make-portmaster.sh), from Debian 11 (bullseye, glibc 2.31)
#           so that the port runs on the firmwares with an older C library:
#           SDL_ttf, SDL_image and what they need as Debian ships them, SDL
#           2's headers, Debian 13's sdl12-compat, a minimal static libtiff
#           and SDL_mixer and Debian 12's FreeType, each built from Debian's
#           source package, and Debian 11's own cross compiler (gcc 10),
#           whose static C++ and GCC runtime ask no more of the C library
#           than Debian 11's has
# In DIR:
#   DIR/apt      a private apt root: its own configuration (that architecture
#                only) and an empty package status; its lists, the downloaded
#                packages and the source builds are removed once it is made
#   DIR/sysroot  the packages, unpacked with dpkg -x (their copyright files
#                kept); in DIR/sysroot/opt/orbitrak-static the libraries
#                built from source, with the pkg-config files of a complete
#                static link, and their copyright files
#   DIR/toolchain  (arm64) the cross compiler's packages, unpacked the
#                same way from a private apt root of the host's architecture
#                (DIR/toolchain-apt), and in DIR/toolchain/bin the compiler's
#                commands, which CMake's toolchain files take from there
# Nothing is installed on the host; it uses the host's apt-get and dpkg, and
# for armel Debian's cross compiler (tools/install-deps.sh installs it). Each
# step is skipped when it is already done, so running it again costs nothing.
# Exit status 3: Debian's archive cannot be reached. Exit status 4: this is
# not Debian 12, the release the sysroots are made on.
#
# Usage: tools/make-arm-sysroot.sh DIR [ARCH]     ARCH: armel (default) or arm64
#        tools/make-arm-sysroot.sh --cache-dir [ARCH]   prints the folder that
#        the tests use: one per architecture, Debian release and version of
#        this script, under ${XDG_CACHE_HOME:-$HOME/.cache}/orbitrak/
set -e

script=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
# shellcheck source=/dev/null # the system's own
host_release=$(. /etc/os-release && echo "$VERSION_CODENAME")

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 DIR [ARCH] | --cache-dir [ARCH]" >&2
    exit 2
fi
arch=${2:-armel}
# What each architecture's sysroot holds: what the program links, in their
# -dev packages (apt fetches the rest), the libraries built from source, and
# the flags they are compiled with besides the sysroot.
case $arch in
armel)
    release=bookworm
    target=arm-linux-gnueabi
    dev_packages="libsdl1.2-dev libsdl-ttf2.0-dev libsdl-image1.2-dev libsdl-mixer1.2-dev
                  libfreetype-dev libpng-dev zlib1g-dev libc6-dev libstdc++-12-dev"
    source_builds="libsdl1.2 sdl-mixer1.2"
    arch_flags="-march=armv4t -mtune=arm920t" # the GP2X's ARM920T, like the program
    ;;
arm64)
    release=bullseye
    target=aarch64-linux-gnu
    # SDL 2's headers for sdl12-compat, built here: the port brings its
    # libSDL-1.2.so.0. Debian's classic SDL 1.2, which SDL_ttf's and
    # SDL_image's packages ask for, is left out of the sysroot.
    dev_packages="libsdl2-dev libsdl-ttf2.0-dev libsdl-image1.2-dev
                  libfreetype-dev libpng-dev zlib1g-dev libbrotli-dev libc6-dev"
    left_out="libsdl1.2-dev libsdl1.2debian"
    toolchain_packages="g++-$target"
    source_builds="sdl12-compat tiff sdl-mixer1.2 freetype"
    # Debian 11's SDL_mixer source is gone from the archive; Debian 12's is
    # the same release, 1.2.12. Debian 12's FreeType (2.12.1): Debian 11's
    # (2.10.4) covers the pixels along slanted edges with divisions as wide
    # as a long, which on 32-bit ARM put the text's partly covered pixels a
    # level off those of the native program the tests compare with.
    # sdl12-compat is Debian 13's: Debian 11 has none, and Debian 12's
    # source (1.2.60) is no longer served by the archive. Every SDL 2
    # function it calls is in Debian 11's SDL 2 (2.0.14).
    pinned_sources="sdl-mixer1.2/bookworm freetype/bookworm sdl12-compat/trixie"
    arch_flags=""
    ;;
*)
    echo "$0: no sysroot for the architecture '$arch' (armel or arm64)" >&2
    exit 2
    ;;
esac

if [ "$1" = "--cache-dir" ]; then
    key=$(sha256sum <"$script" | cut -c1-12)
    echo "${XDG_CACHE_HOME:-$HOME/.cache}/orbitrak/arm-sysroot-$arch-$release-$key"
    exit 0
fi
# The armel sysroot is Debian 12's release, built on by Debian 12's cross
# compiler: the last release whose SDL 1.2 is the classic library the device
# runs (later ones ship sdl12-compat, over SDL 2) and whose cross compiler
# matches the sysroot's C and C++ libraries. Debian 11's cross compiler for
# the handhelds runs on Debian 12's libraries (its gmp, mpfr, mpc and isl).
if [ "$host_release" != bookworm ]; then
    echo "make-arm-sysroot: the ARM sysroots are made on Debian 12 (bookworm) only," \
         "not on $host_release: later releases have no classic SDL 1.2" >&2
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
mirror=${ORBITRAK_DEBIAN_MIRROR:-http://deb.debian.org/debian}
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

say() {
    echo "make-arm-sysroot: $*"
}

# --- The private apt roots -------------------------------------------------
# Their own lists, cache and an empty status: apt resolves the whole
# closure of the packages asked for and downloads it, installing nothing.
make_apt_root() { # folder, architecture
    [ ! -f "$1/apt.conf" ] || return 0
    say "private apt root for $release $2 in $1"
    mkdir -p "$1/etc/apt/sources.list.d" "$1/etc/apt/preferences.d" \
        "$1/etc/apt/apt.conf.d" "$1/var/lib/dpkg"
    : >"$1/var/lib/dpkg/status"
    cat >"$1/etc/apt/sources.list" <<EOF
deb [signed-by=$keyring] $mirror $release main
deb [signed-by=$keyring] $mirror $release-updates main
deb-src [signed-by=$keyring] $mirror $release main
deb-src [signed-by=$keyring] $mirror $release-updates main
EOF
    for pinned in ${pinned_sources:-}; do
        echo "deb-src [signed-by=$keyring] $mirror ${pinned#*/} main" >>"$1/etc/apt/sources.list"
    done
    cat >"$1/apt.conf.new" <<EOF
Dir "$1/";
Dir::State::status "$1/var/lib/dpkg/status";
Dir::Etc::main "$1/etc/apt/apt.conf";
Dir::Etc::parts "$1/etc/apt/apt.conf.d";
Dir::Etc::sourcelist "$1/etc/apt/sources.list";
Dir::Etc::sourceparts "$1/etc/apt/sources.list.d";
Dir::Etc::preferencesparts "$1/etc/apt/preferences.d";
APT::Architecture "$2";
APT::Architectures { "$2"; };
APT::Install-Recommends "false";
APT::Sandbox::User "root";
Acquire::Languages "none";
EOF
    mv "$1/apt.conf.new" "$1/apt.conf"
}
make_apt_root "$apt_root" "$arch"
export APT_CONFIG="$apt_root/apt.conf"

# The package lists of the apt root in use, fetched when a step below needs
# them and removed at the end with everything else that only served to make
# the sysroot.
lists_ready() {
    root=${APT_CONFIG%/apt.conf}
    ls "$root"/var/lib/apt/lists/*_Packages >/dev/null 2>&1 && return
    mkdir -p "$root/var/lib/apt/lists/partial" "$root/var/cache/apt/archives/partial"
    if ! apt-get update -q --error-on=any; then
        say "Debian's archive ($mirror) cannot be reached"
        exit 3
    fi
}

# --- The sysroot ---------------------------------------------------------------
if [ ! -f "$sysroot/.unpacked" ]; then
    lists_ready
    say "downloading the $arch packages"
    # shellcheck disable=SC2086 # the packages, one word each
    apt-get install -q -y --download-only $dev_packages
    debs=$apt_root/var/cache/apt/archives
    say "unpacking $(find "$debs" -maxdepth 1 -name '*.deb' | wc -l) packages into $sysroot"
    rm -rf "$sysroot"
    mkdir -p "$sysroot"
    for deb in "$debs"/*.deb; do
        case " ${left_out:-} " in
        *" $(dpkg-deb -f "$deb" Package) "*) continue ;;
        esac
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
    # The copyright files stay: the port carries the licences of what it bundles.
    find "$sysroot/usr/share/doc" -type f ! -name copyright -delete
    rm -rf "$sysroot/usr/share/man" "$sysroot/usr/share/locale"
    rm -f "$debs"/*.deb
    touch "$sysroot/.unpacked"
fi

# --- The cross compiler (arm64) ------------------------------------------------
# Debian 11's, unpacked: its programs, binutils and the target's C++ and GCC
# runtime; the C library is the sysroot's. Its binutils find their private
# libraries through the commands in DIR/toolchain/bin.
toolchain=$dir/toolchain
if [ -n "${toolchain_packages:-}" ] && [ ! -f "$toolchain/.unpacked" ]; then
    make_apt_root "$dir/toolchain-apt" "$(dpkg --print-architecture)"
    export APT_CONFIG="$dir/toolchain-apt/apt.conf"
    lists_ready
    say "downloading Debian's $release cross compiler for $target"
    apt-get install -q -y --download-only "$toolchain_packages"
    debs=$dir/toolchain-apt/var/cache/apt/archives
    rm -rf "$toolchain"
    mkdir -p "$toolchain/bin"
    for deb in "$debs"/*.deb; do
        case ${deb##*/} in
        libc6-* | linux-libc-dev-*) ;; # the sysroot has the target's C library
        *-cross_* | *-linux-gnu*_* | binutils-common_*) dpkg -x "$deb" "$toolchain" ;;
        esac # the rest is the host's own libraries, which Debian 12 has newer
    done
    for command in gcc g++; do
        cat >"$toolchain/bin/$target-$command" <<EOF
#!/bin/sh
toolchain=\$(cd "\$(dirname "\$0")/.." && pwd)
LD_LIBRARY_PATH=\$toolchain/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH) \\
    exec "\$toolchain/usr/bin/$target-$command" "\$@"
EOF
        chmod 755 "$toolchain/bin/$target-$command"
    done
    rm -rf "$dir/toolchain-apt"
    export APT_CONFIG="$apt_root/apt.conf"
    touch "$toolchain/.unpacked"
fi
cc=$target-gcc
[ -z "${toolchain_packages:-}" ] || cc=$toolchain/bin/$target-gcc

# --- The libraries built from source -----------------------------------------
# Rebuilt from Debian's sources for the static link, with only what the
# program uses. For the device's check, SDL and SDL_mixer: Debian's static SDL
# needs ALSA and PulseAudio, its SDL_mixer FluidSynth, and none of those ships
# a static library; configured as device SDKs built them: dummy and
# framebuffer video, dummy and OSS audio, no X11, ALSA or PulseAudio. For the
# handhelds, whose SDL is sdl12-compat's shared library, SDL_mixer over it,
# and libtiff for Debian's static SDL_image: Debian's libtiff carries JBIG,
# under the GPL, and more codecs that each bring a library; this one reads
# plain TIFF only, and replaces Debian's in the link. The mixer has WAVE only.
# FreeType, for SDL_ttf, is Debian 12's release configured as Debian builds
# it, and replaces Debian 11's.
build=$dir/build
case $arch in
armel) sdl_prefix=$sysroot$static_prefix ;;
*) sdl_prefix=$sysroot/usr ;;
esac

fetch_source() { # package -> prints the unpacked source folder
    lists_ready >&2
    rm -rf "${build:?}/$1" "$build/$1.download"
    mkdir -p "$build/$1.download"
    wanted=$1 # the sysroot's release, or the one pinned_sources names
    for pinned in ${pinned_sources:-}; do
        [ "${pinned%/*}" != "$1" ] || wanted=$pinned
    done
    (
        cd "$build/$1.download"
        apt-get source -q --download-only "$wanted"
        dpkg-source --no-check -x ./*.dsc "$build/$1"
    ) >&2
    echo "$build/$1"
}

# Builds and installs one source package into the sysroot's static prefix,
# with its copyright file beside it: configure's options, or CMake's (-D...).
build_static() { # source package, options...
    package=$1
    shift
    [ ! -f "$sysroot$static_prefix/.$package-built" ] || return 0
    say "building the minimal static $package"
    source=$(fetch_source "$package")
    case ${1:-} in
    -D*) build_system=cmake ;;
    *) build_system=configure ;;
    esac
    (
        cd "$source"
        export PKG_CONFIG_LIBDIR="$sysroot$static_prefix/lib/pkgconfig:$sysroot/usr/lib/$target/pkgconfig"
        export PKG_CONFIG_SYSROOT_DIR="$sysroot"
        if [ $build_system = configure ]; then
            # Newer configure helpers, which know aarch64, as Debian's own
            # build puts in (autotools-dev, which debhelper brings).
            for helper in config.sub config.guess; do
                find . -name $helper -exec cp /usr/share/misc/$helper {} \;
            done
            CC="$cc --sysroot=$sysroot" CFLAGS="-O2 $arch_flags" \
                ./configure --host=$target --build="$(gcc -dumpmachine)" \
                --prefix=$static_prefix --disable-shared --enable-static "$@"
        else
            cmake -S . -B cmake-build -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_C_COMPILER="$cc" \
                -DCMAKE_SYSROOT="$sysroot" -DCMAKE_C_FLAGS="-O2 $arch_flags" \
                -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY \
                -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER -DCMAKE_INSTALL_PREFIX=$static_prefix \
                -DCMAKE_INSTALL_LIBDIR=lib \
                -DBUILD_SHARED_LIBS=OFF "$@"
        fi >configure.out 2>&1 || {
            tail -30 configure.out
            exit 1
        }
        if [ $build_system = configure ]; then
            make -j2 && make install DESTDIR="$sysroot"
        else
            cmake --build cmake-build -j2 && DESTDIR="$sysroot" cmake --install cmake-build
        fi >make.out 2>&1 || {
            tail -30 make.out
            exit 1
        }
    )
    mkdir -p "$sysroot$static_prefix/share/doc/$package"
    cp "$source/debian/copyright" "$sysroot$static_prefix/share/doc/$package/"
    touch "$sysroot$static_prefix/.$package-built"
}

# sdl12-compat, the handhelds' SDL 1.2, into the sysroot's /usr, where
# Debian's SDL 1.2 would be: its headers, its library and its sdl-config,
# which the SDL_mixer built below asks. Built as Debian builds it (CMake,
# Debian's patches applied), without its tests.
build_sdl12_compat() {
    [ ! -f "$sysroot$static_prefix/.sdl12-compat-built" ] || return 0
    say "building sdl12-compat"
    source=$(fetch_source sdl12-compat)
    (
        cd "$source"
        cmake -S . -B cmake-build -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_C_COMPILER="$cc" \
            -DCMAKE_SYSROOT="$sysroot" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY \
            -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER -DCMAKE_INSTALL_PREFIX=/usr \
            -DCMAKE_INSTALL_LIBDIR="lib/$target" -DSDL12TESTS=OFF \
            -DCMAKE_IGNORE_PATH="$sysroot/usr/lib/$target/cmake/SDL2" \
            -DSDL2_INCLUDE_DIR="$sysroot/usr/include/SDL2" >configure.out 2>&1 || {
            tail -30 configure.out
            exit 1
        }
        { cmake --build cmake-build -j2 && DESTDIR="$sysroot" cmake --install cmake-build; } \
            >make.out 2>&1 || {
            tail -30 make.out
            exit 1
        }
    )
    # Its sdl-config names the host's include folder; those built on it ask
    # it with the sysroot's prefix (the compiler finds the library in the
    # sysroot's multiarch folder itself). Debian names its .pc file sdl.
    # shellcheck disable=SC2016 # sdl-config's own variables
    sed -i 's|^includedir=.*|includedir=${prefix}/include|' "$sysroot/usr/bin/sdl-config"
    cp "$sysroot/usr/lib/$target/pkgconfig/sdl12_compat.pc" "$sysroot/usr/lib/$target/pkgconfig/sdl.pc"
    mkdir -p "$sysroot$static_prefix/share/doc/sdl12-compat"
    cp "$source/debian/copyright" "$sysroot$static_prefix/share/doc/sdl12-compat/"
    dpkg-parsechangelog -l "$source/debian/changelog" -S Version \
        >"$sysroot$static_prefix/share/doc/sdl12-compat/version"
    touch "$sysroot$static_prefix/.sdl12-compat-built"
}

for package in $source_builds; do
    case $package in
    sdl12-compat) build_sdl12_compat ;;
    libsdl1.2)
        build_static "$package" \
            --enable-video-dummy --enable-video-fbcon --enable-audio --enable-oss \
            --enable-dummyaudio --enable-joystick --enable-input-events \
            --disable-video-x11 --disable-x11-shared --disable-dga --disable-video-dga \
            --disable-video-directfb --disable-video-ggi --disable-video-svga \
            --disable-video-aalib --disable-video-caca --disable-video-opengl \
            --disable-video-ps2gs --disable-video-ps3 --disable-video-fbcon-tslib \
            --disable-input-tslib --disable-alsa --disable-alsa-shared --disable-pulseaudio \
            --disable-pulseaudio-shared --disable-esd --disable-esd-shared --disable-arts \
            --disable-arts-shared --disable-nas --disable-nas-shared --disable-diskaudio \
            --disable-pth --disable-cdrom --disable-loadso --disable-rpath \
            --disable-video-wscons --disable-libcaca --disable-directfb --disable-video-qtopia \
            --disable-video-picogui --disable-video-xbios --disable-video-gem \
            --disable-mintaudio --disable-nasm --disable-altivec
        ;;
    tiff)
        rm -f "$sysroot/usr/lib/$target"/libtiff.* "$sysroot/usr/lib/$target/pkgconfig/libtiff-4.pc"
        build_static "$package" -Djbig=OFF -Dlerc=OFF -Dzstd=OFF -Dlzma=OFF -Dwebp=OFF \
            -Dlibdeflate=OFF -Djpeg=OFF -Dold-jpeg=OFF -Dzlib=OFF -Dpixarlog=OFF -Dcxx=OFF \
            -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF \
            -DCMath_LIBRARY="$sysroot/usr/lib/$target/libm.so"
        ;;
    freetype)
        rm -rf "$sysroot/usr/lib/$target"/libfreetype.* "$sysroot/usr/lib/$target/pkgconfig/freetype2.pc" \
            "$sysroot/usr/include/freetype2"
        build_static freetype --without-bzip2 --without-harfbuzz --with-zlib=yes --with-png=yes \
            --with-brotli=yes
        ;;
    sdl-mixer1.2)
        build_static "$package" --with-sdl-prefix="$sdl_prefix" --disable-sdltest \
            --enable-music-wave --disable-music-cmd --disable-music-mod \
            --disable-music-mod-shared --disable-music-mod-modplug --disable-music-mod-mikmod \
            --disable-music-midi --disable-music-timidity-midi --disable-music-native-midi \
            --disable-music-fluidsynth-midi --disable-music-ogg --disable-music-ogg-shared \
            --disable-music-flac --disable-music-flac-shared --disable-music-mp3 \
            --disable-music-mp3-shared --disable-music-mp3-mad-gpl
        ;;
    esac
done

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
