#!/bin/sh
# Builds the libraries of the stand-in Open2x toolchain (toolchain_test.sh)
# that Debian does not ship as an Open2x install builds them, from the
# upstream releases in Debian's source packages, static, with Debian's ARM
# cross compiler for the GP2X's CPU against the armel sysroot of
# tools/make-arm-sysroot.sh (its minimal static SDL):
#   FreeType   with zlib only (Debian's also needs libpng and Brotli)
#   SDL_image  reading PNG only (Debian's also links JPEG, TIFF and WebP,
#              which an Open2x install has no libraries for)
# Into DIR/lib and DIR/include, with their licences in DIR/share/doc. The
# apt root that fetched the sources is removed once they are built; built
# already, it costs nothing.
# Usage: make-open2x-libraries.sh SYSROOT DIR
#        make-open2x-libraries.sh --cache-dir SYSROOT   prints the folder the
#        test uses, one per sysroot and version of this script, under
#        ${XDG_CACHE_HOME:-$HOME/.cache}/orbitrak/
set -eu

script=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
target=arm-linux-gnueabi
arch_flags="-march=armv4t -mtune=arm920t"
mirror=${ORBITRAK_DEBIAN_MIRROR:-http://deb.debian.org/debian}
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

if [ $# -ne 2 ]; then
    echo "usage: $0 SYSROOT DIR | --cache-dir SYSROOT" >&2
    exit 2
fi
if [ "$1" = "--cache-dir" ]; then
    key=$({ cat "$script" && echo "$2"; } | sha256sum | cut -c1-12)
    echo "${XDG_CACHE_HOME:-$HOME/.cache}/orbitrak/open2x-libraries-$key"
    exit 0
fi
sysroot=$1
mkdir -p "$2"
dir=$(cd "$2" && pwd)
# One maker at a time: two test runs may share the cache.
exec 9>"$dir/.lock"
flock 9
[ ! -f "$dir/.built" ] || exit 0

apt_root=$dir/apt
rm -rf "$apt_root" "${dir:?}/lib" "$dir/include" "$dir/share"
mkdir -p "$apt_root/etc/apt/apt.conf.d" "$apt_root/etc/apt/preferences.d" \
    "$apt_root/etc/apt/sources.list.d" "$apt_root/var/lib/dpkg" \
    "$apt_root/var/lib/apt/lists/partial" "$apt_root/var/cache/apt/archives/partial"
: >"$apt_root/var/lib/dpkg/status"
echo "deb-src [signed-by=$keyring] $mirror bookworm main" >"$apt_root/etc/apt/sources.list"
cat >"$apt_root/apt.conf" <<EOF
Dir "$apt_root/";
Dir::State::status "$apt_root/var/lib/dpkg/status";
Dir::Etc::main "$apt_root/etc/apt/apt.conf";
Dir::Etc::parts "$apt_root/etc/apt/apt.conf.d";
Dir::Etc::sourcelist "$apt_root/etc/apt/sources.list";
Dir::Etc::sourceparts "$apt_root/etc/apt/sources.list.d";
Dir::Etc::preferencesparts "$apt_root/etc/apt/preferences.d";
Acquire::Languages "none";
APT::Sandbox::User "root";
EOF
export APT_CONFIG="$apt_root/apt.conf"
if ! apt-get update -q --error-on=any >"$apt_root/update.log" 2>&1; then
    cat "$apt_root/update.log" >&2
    echo "make-open2x-libraries: Debian's archive ($mirror) cannot be reached" >&2
    exit 3
fi
# build PACKAGE LICENCE CONFIGURE-OPTIONS...: the upstream release of
# Debian's source package (its first orig tarball; Debian's own changes are
# not needed here, and the archive here may lack them), configured for the
# GP2X's CPU and installed into DIR.
build() {
    package=$1
    licence=$2
    shift 2
    echo "make-open2x-libraries: building $package into $dir"
    source=$apt_root/$package
    mkdir "$source"
    (cd "$apt_root" && apt-get source -q --download-only --tar-only "$package" &&
        tar -xf "$(ls ./"$package"_*.orig.tar.*)" -C "$source" --strip-components=1) \
        >"$apt_root/$package.log" 2>&1 || {
        cat "$apt_root/$package.log" >&2
        exit 1
    }
    (
        cd "$source"
        for helper in config.sub config.guess; do
            find . -name $helper -exec cp /usr/share/misc/$helper {} \;
        done
        export PKG_CONFIG_LIBDIR="$dir/lib/pkgconfig:$sysroot/usr/lib/$target/pkgconfig"
        export PKG_CONFIG_SYSROOT_DIR="$sysroot"
        CC="$target-gcc --sysroot=$sysroot" CFLAGS="-O2 $arch_flags" ./configure --host=$target \
            --build="$(gcc -dumpmachine)" --prefix="$dir" --disable-shared --enable-static "$@" \
            >configure.out 2>&1 || {
            tail -30 configure.out
            exit 1
        }
        { make -j4 && make install; } >make.out 2>&1 || {
            tail -30 make.out
            exit 1
        }
    ) >&2
    mkdir -p "$dir/share/doc/$package"
    cp "$source/$licence" "$dir/share/doc/$package/"
}
build freetype docs/FTL.TXT --with-zlib=yes --with-png=no --with-bzip2=no --with-brotli=no \
    --with-harfbuzz=no
build sdl-image1.2 COPYING --with-sdl-prefix="$sysroot/opt/orbitrak-static" --disable-sdltest \
    --enable-png --disable-png-shared --disable-jpg --disable-tif --disable-webp
rm -rf "$apt_root"
touch "$dir/.built"
echo "make-open2x-libraries: ready: $dir"
