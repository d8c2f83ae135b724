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
#  - the AppStream metadata, by which software centres list the program,
#    passes appstreamcli's validation (with its menu entry) and says what
#    the package holds: the release, the command, the categories, the
#    screenshots; a table of broken copies shows the check rejects each fault;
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
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/orbitrak-package-XXXXXX")
trap 'rm -rf "$work"' EXIT

data=/usr/share/games/orbitrak
icons=/usr/share/icons/hicolor
icon_sizes="32 64 128 256"
# The id by which software centres pair the metainfo and the menu entry.
app_id=io.github.orbitrak.orbitrak
entry=/usr/share/applications/$app_id.desktop
metainfo=/usr/share/metainfo/$app_id.metainfo.xml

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
f 644 $entry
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
f 644 $metainfo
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
desktop-file-validate "$work/root$entry" || fail "desktop-file-validate: $(basename "$entry")"
value() {
    sed -n "s/^$1=//p" "$work/root$entry"
}
[ -f "$work/root$(value Exec)" ] || fail "the menu entry runs '$(value Exec)', not in the package"
[ "$(value Icon)" = orbitrak ] || fail "the menu entry's icon is '$(value Icon)', not orbitrak"
[ "$(value Terminal)" = false ] || fail "the menu entry asks for a terminal"
[ "$(value Categories)" = "Game;" ] || fail "the menu entry's categories are '$(value Categories)'"

# --- The AppStream metadata -----------------------------------------------
# validate-tree validates each metainfo of a tree as validate does, and finds
# the menu entry it launches. Offline (--no-net), the screenshots' addresses
# are checked for their form, not fetched. Its infos (such as Debian 12's
# 0.16 not knowing <developer> yet) do not fail it; warnings and errors do.
# Beside it, what no validator knows: the metainfo against the package.
version=$(dpkg-deb -f "$deb" Version)
version=${version%-*}
screens="title locating found result"

# field PATH: the text of PATH (an XPath from the component) in the metainfo
# $xml; empty where there is none, or no XML to read (validate-tree says why).
field() {
    xmllint --xpath "string(/component/$1)" "$xml" 2>/dev/null || true
}
# metainfo_faults ROOT: what is wrong with the metainfo in ROOT, a line each.
metainfo_faults() {
    appstreamcli validate-tree --pedantic --explain --no-net "$1" >"$work/validate.txt" 2>&1 ||
        echo "appstreamcli validate-tree: $(awk '/^ *[EW]: / { sub(/^ +/, "")
            printf "%s%s", separator, $0; separator = "; " }' "$work/validate.txt")"
    xml=$1$metainfo
    if [ ! -f "$xml" ]; then
        echo "no $metainfo" # validate-tree passes a tree without any
        return 0
    fi
    [ "$(field 'releases/release[1]/@version')" = "$version" ] ||
        echo "its newest release is '$(field 'releases/release[1]/@version')', not the package's $version"
    [ "$(field 'content_rating/@type')" = oars-1.1 ] || echo "no OARS content rating"
    binary=$(field 'provides/binary')
    [ -f "$1/usr/games/$binary" ] || echo "it provides the command '$binary', not in /usr/games"
    categories=$( (xmllint --xpath '/component/categories/category/text()' "$xml" 2>/dev/null ||
        true) | sed 's/$/;/' | tr -d '\n')
    desktop_categories=$(sed -n 's/^Categories=//p' "$1$entry" 2>/dev/null || true)
    [ "$categories" = "$desktop_categories" ] ||
        echo "its categories '$categories' are not the menu entry's '$desktop_categories'"
    # The program's own frames in docs/, as the release's tag holds them.
    shown=""
    i=1
    while [ -n "$(field "screenshots/screenshot[$i]")" ]; do
        url=$(field "screenshots/screenshot[$i]/image")
        name=${url##*/}
        case $url in
        https://*/v"$version"/docs/"$name")
            [ -f "$source_dir/docs/$name" ] || echo "no docs/$name for $url"
            ;;
        *) echo "screenshot $url: no picture of docs/ at the tag v$version" ;;
        esac
        shown="$shown ${name%.png}"
        i=$((i + 1))
    done
    [ "$shown" = " $screens" ] || echo "its screenshots are$shown, not $screens"
}

metainfo_faults "$work/root" >"$work/faults.txt"
echo "appstreamcli $(appstreamcli --version | sed 's/.* //'):"
cat "$work/validate.txt"
while read -r fault; do
    fail "metainfo: $fault"
done <"$work/faults.txt"

# Broken copies, each of the menu entry (d) or the metainfo (m) edited by a
# sed expression: the check above must reject every one. (Without the two
# files there is nothing to edit; their absence has failed above.)
if [ -f "$work/root$entry" ] && [ -f "$work/root$metainfo" ]; then
    while read -r file edit; do
        rm -rf "$work/broken"
        cp -a "$work/root" "$work/broken"
        case $file in
        d) sed -i "$edit" "$work/broken$entry" ;;
        m) sed -i "$edit" "$work/broken$metainfo" ;;
        esac
        [ -n "$(metainfo_faults "$work/broken")" ] ||
            fail "the metainfo check accepts a copy edited by $file '$edit'"
    done <<'EOF'
m s|<id>[^<]*|<id>io.github.orbitrak.other|
m s|<id>[^<]*|<id>orbitrak|
m s|desktop-id">[^<]*|desktop-id">orbitrak.desktop|
m s|</name>||
m /<summary>/d
m s|MIT AND OFL-1.1|MIT and the OFL|
m s|<metadata_license>MIT|<metadata_license>GPL-3.0-or-later|
m /<content_rating/d
m s|https://[^<]*/title.png|docs/title.png|
m s|/v[0-9.]*/docs/title|/main/docs/title|
m s|docs/found.png|docs/show.gif|
m s|release version="[^"]*"|release version="0.9"|
m s|date="[^"]*"|date="@DATE@"|
m s|<binary>orbitrak|<binary>orbitrack|
d s|^Categories=.*|Categories=Game;Simulation;|
EOF
fi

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
