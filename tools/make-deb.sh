#!/bin/sh
# Builds the desktop program (Release) and writes its Debian package,
# orbitrak_<version>-1_<architecture>.deb, into OUTDIR.
# Usage: tools/make-deb.sh OUTDIR
set -e

if [ $# -ne 1 ]; then
    echo "usage: $0 OUTDIR" >&2
    exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
out_dir=$(cd "$1" && pwd)

# The package's version is the project's, with the package's own revision.
project_version=$(cmake -P "$source_dir/cmake/ProjectVersion.cmake")
package_version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
if [ "${package_version%-*}" != "$project_version" ]; then
    echo "debian/changelog is at $package_version, the project at $project_version:" \
         "add a changelog entry for $project_version-1" >&2
    exit 1
fi

# dpkg-buildpackage builds inside the source folder and writes the package
# beside it: a copy keeps both the sources and their parent clean. Build
# folders and the output folder stay out of the copy.
work=$(mktemp -d "${TMPDIR:-/tmp}/orbitrak-deb-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/orbitrak"
(cd "$source_dir" && tar -cf - --exclude=./.git --exclude='./build*' \
    --exclude="./${out_dir#"$source_dir"/}" .) | tar -C "$work/orbitrak" -xf -

# Binary package only, unsigned; no separate package of debugging symbols.
(cd "$work/orbitrak" &&
    DEB_BUILD_OPTIONS="noautodbgsym $DEB_BUILD_OPTIONS" dpkg-buildpackage -b -us -uc -j2)

deb=orbitrak_${package_version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb
mv "$work/$deb" "$out_dir/$deb"
echo "$out_dir/$deb"
