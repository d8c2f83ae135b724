#!/bin/sh
# Makes the PortMaster port for the Linux handhelds (aarch64):
#   OUTDIR/orbitrak/      the port's folder as PortMaster-New holds it:
#                         port.json, README.md, gameinfo.xml, screenshot.png,
#                         cover.png, the launch script Orbitrak.sh and the
#                         game folder orbitrak/ (the program, its data,
#                         libs.aarch64/, orbitrak.gptk, licenses/)
#   OUTDIR/orbitrak.zip   Orbitrak.sh and orbitrak/ (with the port's files) at
#                         its top, as PortMaster installs it into ports/
# Works from nothing on Debian 12: installs what it needs (tools/install-deps.sh),
# makes the arm64 sysroot (tools/make-arm-sysroot.sh, kept where the tests keep
# it: Debian 11's libraries and cross compiler, and Debian 13's sdl12-compat
# built from its source package, so that every program and library in the port
# asks no more than glibc 2.31 has), cross-compiles the desktop program
# (cmake/linux-handheld.cmake) and records a show natively for the screenshot
# and the cover.
#
# Usage: tools/make-portmaster.sh OUTDIR [BUILD_DIR]
#   BUILD_DIR  where the programs are built; build-portmaster by default
# shellcheck disable=SC2154 # the show's facts, set by eval of show-facts
set -e

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 OUTDIR [BUILD_DIR]" >&2
    exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
out_dir=$(cd "$1" && pwd)
build_dir=${2:-$source_dir/build-portmaster}
mkdir -p "$build_dir"
build_dir=$(cd "$build_dir" && pwd)

name=orbitrak
script=Orbitrak.sh
# The handhelds' architecture, as PortMaster names it and as Debian does:
# PortMaster starts the aarch64 program wherever the device has a 64-bit loader,
# which every device it supports has.
arch=aarch64
debian_arch=arm64
# The screenshot, halfway through the locating animation, and the cover, the
# title (their frames from the show's facts, below), at the 640x480 of most
# handhelds' screens (the program's 320x240 frame at scale 2, as it shows
# there).
image_scale=200%

# The licence of each static archive the programs may link: the archive,
# the name of its licence file in licenses/, and the Debian copyright file
# in the sysroot that holds it.
archive_licences="
libSDL_ttf.a:SDL_ttf:usr/share/doc/libsdl-ttf2.0-0/copyright
libSDL_image.a:SDL_image:usr/share/doc/libsdl-image1.2/copyright
libSDL_mixer.a:SDL_mixer:opt/orbitrak-static/share/doc/sdl-mixer1.2/copyright
libfreetype.a:FreeType:opt/orbitrak-static/share/doc/freetype/copyright
libpng16.a:libpng:usr/share/doc/libpng16-16/copyright
libz.a:zlib:usr/share/doc/zlib1g/copyright
libbrotlidec.a:brotli:usr/share/doc/libbrotli1/copyright
libbrotlicommon.a:brotli:usr/share/doc/libbrotli1/copyright
libjpeg.a:libjpeg-turbo:usr/share/doc/libjpeg62-turbo/copyright
libtiff.a:libtiff:opt/orbitrak-static/share/doc/tiff/copyright
libwebp.a:libwebp:usr/share/doc/libwebp6/copyright
libstdc++.a:GCC-runtime:usr/share/doc/gcc-10-base/copyright
libgcc.a:GCC-runtime:usr/share/doc/gcc-10-base/copyright
libgcc_eh.a:GCC-runtime:usr/share/doc/gcc-10-base/copyright
libc_nonshared.a:glibc:usr/share/doc/libc6/copyright
"
# The C library's start-up files (crt1.o, crti.o) are in every program.
start_files_licence=glibc:usr/share/doc/libc6/copyright

"$source_dir/tools/install-deps.sh"

port=$out_dir/$name
game=$port/$name
rm -rf "$port" "$out_dir/$name.zip"
mkdir -p "$game/licenses"

# --- The programs ------------------------------------------------------------
sysroot_dir=$("$source_dir/tools/make-arm-sysroot.sh" --cache-dir "$debian_arch")
"$source_dir/tools/make-arm-sysroot.sh" "$sysroot_dir" "$debian_arch"
sysroot=$sysroot_dir/sysroot
build=$build_dir/$arch
# A build against another sysroot is configured afresh: its cache keeps
# pkg-config's answers, with the other sysroot's paths.
grep -qx "ORBITRAK_ARM_SYSROOT:PATH=$sysroot" "$build/CMakeCache.txt" 2>/dev/null ||
    rm -rf "$build"
# The link map names every static archive linked in, for the licences.
cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/linux-handheld.cmake" \
    -DORBITRAK_ARM_SYSROOT="$sysroot" -DORBITRAK_STATIC_COMPANIONS=ON \
    -DCMAKE_EXE_LINKER_FLAGS="-Wl,-Map=$build/orbitrak.map" >/dev/null
cmake --build "$build" -j2 --target orbitrak
rm -rf "$build/stage"
cmake --install "$build" --prefix "$build/stage" --strip >/dev/null
# The install's folder: the program, named for its architecture, and its data.
for file in "$build/stage/$name"/*; do
    case ${file##*/} in
    "$name") cp "$file" "$game/$name.$arch" ;;
    *.LICENSE) cp "$file" "$game/licenses/" ;;
    *) cp "$file" "$game/" ;;
    esac
done

# sdl12-compat, a real file: ROMs partitions are often exFAT, without links.
mkdir -p "$game/libs.$arch"
cp -L "$sysroot/usr/lib/"*"/libSDL-1.2.so.0" "$game/libs.$arch/libSDL-1.2.so.0"
cp "$sysroot/opt/orbitrak-static/share/doc/sdl12-compat/copyright" \
    "$game/licenses/sdl12-compat.txt"

for archive in $(grep -o '[^/( ]*\.a(' "$build/orbitrak.map" | tr -d '(' | sort -u); do
    case $archive in
    liborbitrak_*) continue ;; # the program's own, under its licence
    esac
    entry=$(echo "$archive_licences" | grep "^$archive:") || {
        echo "$0: no licence known for $archive, linked into $name.$arch" >&2
        exit 1
    }
    licence=${entry#*:}
    cp "$sysroot/${licence#*:}" "$game/licenses/${licence%%:*}.txt"
done
cp "$sysroot/${start_files_licence#*:}" "$game/licenses/${start_files_licence%%:*}.txt"
cp "$source_dir/LICENSE" "$game/licenses/orbitrak.txt"
cp "$source_dir/portmaster/$name.gptk" "$game/"

# --- The screenshot and the cover, from the program's own frames -------------
native=$build_dir/native
cmake -S "$source_dir" -B "$native" -DORBITRAK_PLATFORM=gp2x >/dev/null
cmake --build "$native" -j2 --target orbitrak_show_runner
frames=$(mktemp -d "${TMPDIR:-/tmp}/orbitrak-port-XXXXXX")
trap 'rm -rf "$frames"' EXIT
"$source_dir/tools/record-show.sh" "$native" "$frames"
eval "$("$native/tests/show-facts" --shell)"
# No metadata and no time chunks, so that the files depend on the pixels only.
for image in screenshot:$halfway_locating_frame cover:$title_frame; do
    # shellcheck disable=SC2059 # the saved frames' name is a printf format
    convert "$(printf "%s/$saved_frame_format" "$frames" "${image#*:}")" -scale $image_scale \
        -strip -define png:exclude-chunks=date,time "$port/${image%%:*}.png"
done

# --- The port's folder and the zip ---------------------------------------------
for file in port.json README.md gameinfo.xml; do
    cp "$source_dir/portmaster/$file" "$port/"
done
cp "$source_dir/portmaster/$script" "$port/"
chmod 755 "$port/$script" "$game/$name.$arch"
# PortMaster installs the port's files with the game.
staging=$frames/zip
mkdir -p "$staging"
cp -R "$game" "$staging/"
cp "$port/$script" "$staging/"
for file in port.json README.md gameinfo.xml screenshot.png cover.png; do
    cp "$port/$file" "$staging/$name/"
done
(cd "$staging" && zip -q -r -X "$out_dir/$name.zip" "$script" "$name")
echo "$port"
echo "$out_dir/$name.zip ($(stat -c %s "$out_dir/$name.zip") bytes)"
