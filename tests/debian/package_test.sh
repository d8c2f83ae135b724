#!/bin/sh
# Checks the Debian package as built, before any system installs it:
#  - lintian reports no error and no warning (its whole report is shown,
#    overrides with their reasons included);
#  - it holds exactly the files of Debian's layout for games;
#  - the font: the package depends on Liberation Sans 2 as Debian 12
#    (fonts-liberation2) and Debian 13 (fonts-liberation) package it, and
#    this system's satisfies it; arial.ttf is no file of the package but a
#    link its postinst makes to where the font is, again whenever a package
#    changes the font's folders (its triggers);
#  - orbitrak.png links to the package's own 32x32 icon;
#  - the menu entry passes desktop-file-validate and names the command and
#    the icon the package installs;
#  - every icon is a PNG of the size its folder names, the 32x32 icon with
#    each pixel a whole block.
# Usage: package_test.sh DEB
set -eu
. "$(dirname "$0")/../../tools/lib/shell.sh"

if [ $# -ne 1 ]; then
    echo "usage: $0 DEB" >&2
    exit 2
fi
deb=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/orbitrak-package-XXXXXX")
trap 'rm -rf "$work"' EXIT

data=/usr/share/games/orbitrak
icons=/usr/share/icons/hicolor
icon_sizes="32 64 128 256"

# --- lintian ---------------------------------------------------------------
# Judged by its report: with --show-overrides, lintian's exit status counts
# overridden tags as well.
echo "lintian $(lintian --print-version):"
lintian --fail-on none --display-info --pedantic --display-experimental --show-overrides \
    "$deb" >"$work/lintian.txt" || fail "lintian could not check the package"
cat "$work/lintian.txt"
if grep -q '^[EW]: ' "$work/lintian.txt"; then
    fail "lintian reports errors or warnings"
fi

# --- The files -------------------------------------------------------------
# Each file or link, with its type: f a file (and its mode), l a link.
cat >"$work/expected" <<EOF
f 755 /usr/games/orbitrak
f 755 /usr/lib/games/orbitrak/orbitrak
f 644 /usr/share/applications/orbitrak.desktop
f 644 /usr/share/doc/orbitrak/changelog.Debian.gz
f 644 /usr/share/doc/orbitrak/copyright
l $data/orbitrak.png
f 644 $data/satellite.png
f 644 $icons/128x128/apps/orbitrak.png
f 644 $icons/256x256/apps/orbitrak.png
f 644 $icons/32x32/apps/orbitrak.png
f 644 $icons/64x64/apps/orbitrak.png
f 644 /usr/share/lintian/overrides/orbitrak
f 644 /usr/share/man/man6/orbitrak.6.gz
EOF
mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
(cd "$work/root" && find . -type f -printf 'f %m /%P\n' -o -type l -printf 'l /%P\n') |
    sort -k3 -k2 >"$work/found"
sort -k3 -k2 "$work/expected" >"$work/expected.sorted"
diff -u "$work/expected.sorted" "$work/found" >"$work/files.diff" ||
    fail "the package's files differ from the layout (- expected, + found):
$(cat "$work/files.diff")"

# --- The links -------------------------------------------------------------
# Where a link in the package leads once it is installed.
installed_target() {
    realpath -m "$(dirname "$1")/$(readlink "$work/root$1")"
}
depends=$(dpkg-deb -f "$deb" Depends)
echo "$depends" | tr ',' '\n' | grep -qx ' *fonts-liberation (>= 1:2.00) | fonts-liberation2 (>= 2.00)' ||
    fail "the package does not depend on Liberation Sans 2 as Debian 12 and 13 package it: $depends"
font_package=$(dpkg-query -S /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf \
    /usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf 2>/dev/null | head -n 1 | cut -d: -f1)
if [ -n "$font_package" ]; then
    font_version=$(dpkg-query -W -f '${Version}' "$font_package")
    case $font_package in
    fonts-liberation2) dpkg --compare-versions "$font_version" ge 2.00 ;;
    fonts-liberation) dpkg --compare-versions "$font_version" ge 1:2.00 ;;
    *) false ;;
    esac || fail "this system's Liberation Sans ($font_package $font_version) does not satisfy the package"
else
    fail "this system has no Liberation Sans to check the dependency with"
fi
mkdir "$work/control"
dpkg-deb -e "$deb" "$work/control"
for folder in liberation liberation2; do
    grep -qx "interest-noawait /usr/share/fonts/truetype/$folder" "$work/control/triggers" 2>/dev/null ||
        fail "no trigger on /usr/share/fonts/truetype/$folder, where the font may move"
done
icon=$(installed_target "$data/orbitrak.png")
[ "$icon" = "$icons/32x32/apps/orbitrak.png" ] ||
    fail "orbitrak.png links to $icon, not the 32x32 icon"

# --- The menu entry --------------------------------------------------------
entry=$work/root/usr/share/applications/orbitrak.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate: orbitrak.desktop"
value() {
    sed -n "s/^$1=//p" "$entry"
}
[ -f "$work/root$(value Exec)" ] || fail "the menu entry runs '$(value Exec)', not in the package"
[ "$(value Icon)" = orbitrak ] || fail "the menu entry's icon is '$(value Icon)', not orbitrak"
[ "$(value Terminal)" = false ] || fail "the menu entry asks for a terminal"
[ "$(value Categories)" = "Game;" ] || fail "the menu entry's categories are '$(value Categories)'"

# --- The icons -------------------------------------------------------------
magick=$(command -v magick || command -v convert)
small=$work/root$icons/32x32/apps/orbitrak.png
for size in $icon_sizes; do
    file=$work/root$icons/${size}x$size/apps/orbitrak.png
    format=$(identify -format '%m %wx%h' "$file") || {
        fail "${size}x$size icon: not a picture ImageMagick reads"
        continue
    }
    [ "$format" = "PNG ${size}x$size" ] || fail "${size}x$size icon: $format"
    # Every pixel of the 32x32 icon repeated over a square block.
    "$magick" "$small" -sample "${size}x$size" "$work/blocks.png"
    compare -metric AE "$work/blocks.png" "$file" null: 2>"$work/compare.txt" ||
        fail "${size}x$size icon: $(cat "$work/compare.txt") pixels differ from the 32x32 icon in blocks"
done

finish "$(basename "$deb")"
