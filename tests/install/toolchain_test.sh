#!/bin/sh
# Checks cmake/gp2x-open2x.cmake without the Open2x toolchain, in two parts.
#  host: on any system,
#  - with no cross compiler where the toolchain file looks (the default root,
#    OPEN2X_ROOT given as a cache variable, as an environment variable), the
#    configuration stops with a message that names the missing compiler and
#    OPEN2X_ROOT;
#  - with a stand-in toolchain (the host's compilers and binutils under the
#    Open2x names, logging every call, and SDL's .pc files inside it) the
#    project configures as a device build: the toolchain's compiler, binutils
#    and pkg-config files, the GP2X's CPU flags on every compile, the gp2x
#    platform, orbitrak.gpe and the zip for the SD card; with ORBITRAK_STATIC
#    the program's link line is static and lists SDL's private libraries.
#  arm: where the armel sysroot of tools/make-arm-sysroot.sh is made (Debian
#  12), a stand-in laid out as Open2x installs its toolchain: Debian's ARM
#  cross compiler under the Open2x names, and static ARM builds of SDL,
#  SDL_ttf, SDL_image (PNG only), SDL_mixer (WAV only), FreeType (with zlib
#  only), libpng and zlib, with pkg-config files for SDL, FreeType, libpng and
#  zlib only, as a real install has them.
#  - each layout of the table below is built with the documented commands
#    (ORBITRAK_STATIC=ON) with no warning: orbitrak.gpe, a static ARM
#    program linked from the toolchain's archives only, every compile with
#    the GP2X's CPU flags and the toolchain's headers, that runs under
#    qemu-arm up to a missing font's one line and exit status 1; and the zip
#    for the SD card;
#  - a missing library stops the configuration with one line naming what was
#    looked for and where.
# Usage: toolchain_test.sh host|arm SOURCE_DIR VERSION
set -eu
. "$(dirname "$0")/../../tools/lib/shell.sh"

here=$(cd "$(dirname "$0")" && pwd)
checks=$1
source_dir=$2
version=$3
toolchain=$source_dir/cmake/gp2x-open2x.cmake
default_root=/opt/open2x/gcc-4.1.1-glibc-2.3.6
target=arm-open2x-linux

work=$(mktemp -d "${TMPDIR:-/tmp}/orbitrak-toolchain-XXXXXX")
trap 'rm -rf "$work"' EXIT

# expect_in FILE TEXT WHAT: FILE contains TEXT.
expect_in() {
    grep -qF -- "$2" "$1" || fail "$3: '$2' not in $1"
}

# The messages without a compiler, and the host's compilers and SDL under
# the Open2x names.
host_checks() {
    # --- No compiler ---------------------------------------------------------
    # Each case: a name, the root the message must name, an environment setting
    # and a cache setting (either may be empty).
    mkdir "$work/empty-cache" "$work/empty-environment"
    check_missing_compiler() {
        name=$1
        root=$2
        log=$work/missing-$name.log
        if env -u OPEN2X_ROOT ${3:+"$3"} cmake -S "$source_dir" -B "$work/missing-$name" \
            -DCMAKE_TOOLCHAIN_FILE="$toolchain" ${4:+"$4"} >"$log" 2>&1; then
            fail "missing compiler ($name): the configuration went on"
            return
        fi
        expect_in "$log" "The Open2x cross compiler is not there:" "missing compiler ($name)"
        expect_in "$log" "$root/bin/$target-g++" "missing compiler ($name)"
        expect_in "$log" "-DOPEN2X_ROOT=" "missing compiler ($name)"
    }
    if [ -e "$default_root/bin/$target-g++" ]; then
        echo "the Open2x toolchain is installed: skipping the default-root case"
    else
        check_missing_compiler default "$default_root" "" ""
    fi
    check_missing_compiler environment "$work/empty-environment" \
        "OPEN2X_ROOT=$work/empty-environment" ""
    check_missing_compiler cache "$work/empty-cache" "" "-DOPEN2X_ROOT=$work/empty-cache"

    # --- A stand-in toolchain ------------------------------------------------
    # Compilers that log their arguments and drop the ARM flags the host's
    # compiler does not know; binutils that are the host's.
    standin=$work/open2x
    mkdir -p "$standin/bin" "$standin/include" "$standin/lib/pkgconfig"
    compiler_log=$standin/compiler.log
    for tool in gcc:gcc g++:g++; do
        cat >"$standin/bin/$target-${tool%%:*}" <<EOF
#!/bin/sh
echo "\$*" >>"$compiler_log"
for argument; do
    shift
    case \$argument in
    -march=armv4t | -mtune=arm920t) ;;
    *) set -- "\$@" "\$argument" ;;
    esac
done
exec ${tool#*:} "\$@"
EOF
        chmod +x "$standin/bin/$target-${tool%%:*}"
    done
    for tool in ar ranlib strip nm objcopy objdump ld; do
        ln -s "$(command -v $tool)" "$standin/bin/$target-$tool"
    done

    # SDL: the host's headers and shared libraries, described by .pc files that
    # name the stand-in's own paths, as the toolchain's do.
    host_libdir=$(pkg-config --variable=libdir sdl)
    host_includedir=$(pkg-config --variable=includedir sdl)
    ln -s "$host_includedir/SDL" "$standin/include/SDL"
    write_pc() { # name library requires private-libraries
        cat >"$standin/lib/pkgconfig/$1.pc" <<EOF
prefix=$standin
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $1
Description: stand-in for the device's $1
Version: 1.2.15
Requires: $3
Libs: -L\${libdir} -l$2
Libs.private: $4
Cflags: -I\${includedir}/SDL -D_GNU_SOURCE=1 -D_REENTRANT
EOF
        ln -s "$host_libdir/lib$2.so" "$standin/lib/lib$2.so"
    }
    write_pc sdl SDL "" "-lpthread -lm -ldl"
    write_pc SDL_ttf SDL_ttf sdl "-lfreetype"
    write_pc SDL_image SDL_image sdl "-lpng -lz"
    write_pc SDL_mixer SDL_mixer sdl ""

    device_build=$work/device
    if ! env -u OPEN2X_ROOT -u PKG_CONFIG_PATH cmake -S "$source_dir" -B "$device_build" \
        -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DORBITRAK_PLATFORM=gp2x \
        -DOPEN2X_ROOT="$standin" \
        >"$work/configure.log" 2>&1; then
        cat "$work/configure.log" >&2
        fail "stand-in toolchain: the configuration failed"
        exit 1
    fi
    cache=$device_build/CMakeCache.txt
    expect_in "$cache" "ORBITRAK_PLATFORM:STRING=gp2x" "platform"
    expect_in "$(find "$device_build/CMakeFiles" -name CMakeCXXCompiler.cmake)" \
        "set(CMAKE_CXX_COMPILER \"$standin/bin/$target-g++\")" "compiler"
    for tool in AR:ar RANLIB:ranlib STRIP:strip; do
        expect_in "$cache" "CMAKE_${tool%%:*}:FILEPATH=$standin/bin/$target-${tool#*:}" "binutils"
    done
    for library in SDL SDL_ttf SDL_image SDL_mixer; do
        expect_in "$cache" "pkgcfg_lib_SDL_$library:FILEPATH=$standin/lib/lib$library.so" \
            "SDL from the toolchain"
    done
    [ ! -e "$device_build/tests" ] || fail "host tests configured in a cross build"

    if ! cmake --build "$device_build" -j2 >"$work/build.log" 2>&1; then
        cat "$work/build.log" >&2
        fail "stand-in toolchain: the build failed"
        exit 1
    fi
    [ -x "$device_build/bin/orbitrak.gpe" ] || fail "no bin/orbitrak.gpe"
    compiles=$(grep -c -- ' -c .*/src/' "$compiler_log" || true)
    [ "$compiles" -gt 0 ] || fail "no compile of src/ in $compiler_log"
    if grep -- ' -c .*/src/' "$compiler_log" | grep -v -- '-march=armv4t -mtune=arm920t' |
        grep -q .; then
        fail "a compile without the GP2X's CPU flags"
    fi
    if grep -- ' -c .*/src/' "$compiler_log" | grep -v -- "$standin/include/SDL" | grep -q .; then
        fail "a compile without the toolchain's SDL headers"
    fi

    if ! (cd "$device_build" && cpack -B "$work/packages") >"$work/cpack.log" 2>&1; then
        cat "$work/cpack.log" >&2
        fail "cpack failed"
    else
        zip=$work/packages/orbitrak-$version-gp2x.zip
        if [ ! -f "$zip" ]; then
            fail "no $zip"
        else
            (cd "$work" && cmake -E tar tf "$zip") | sort >"$work/zip-entries"
            printf '%s\n' orbitrak/ orbitrak/arial.ttf orbitrak/arial.ttf.LICENSE \
                orbitrak/orbitrak.gpe orbitrak/orbitrak.png orbitrak/satellite.png |
                sort >"$work/expected-entries"
            diff "$work/expected-entries" "$work/zip-entries" >&2 ||
                fail "the zip's entries are not the program's folder"
        fi
    fi

    static_build=$work/device-static
    if ! env -u OPEN2X_ROOT -u PKG_CONFIG_PATH cmake -S "$source_dir" -B "$static_build" \
        -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DORBITRAK_PLATFORM=gp2x \
        -DOPEN2X_ROOT="$standin" \
        -DORBITRAK_STATIC=ON >"$work/configure-static.log" 2>&1; then
        cat "$work/configure-static.log" >&2
        fail "ORBITRAK_STATIC: the configuration failed"
    else
        link=$static_build/src/CMakeFiles/orbitrak.dir/link.txt
        for part in " -static " "-Wl,--start-group" "-lSDL_mixer" "-ldl" "-lfreetype" "-lpng" \
            "-Wl,--end-group"; do
            expect_in "$link" "$part" "static link line"
        done
        ! grep -q 'libSDL[_a-z]*\.so' "$link" || fail "static link line names a shared SDL"
    fi
}


# --- An Open2x install, built for ARM ---------------------------------------
# Each layout: a name, the folder under the toolchain's root that holds the
# libraries, headers and .pc files (Open2x's own arm-open2x-linux, or the
# root itself), the companions' .pc files (none, as Open2x installs them, or
# written by hand), and whether their shared libraries are beside the static
# ones (the static program must take the archives).
layouts="
open2x arm-open2x-linux none no
at-root . none no
shared-beside arm-open2x-linux none yes
written-by-hand arm-open2x-linux by-hand no
"
# What is taken out of the open2x layout, and the one line the configuration
# then stops with (ROOT: the toolchain's root).
pc_dirs=ROOT/lib/pkgconfig:ROOT/arm-open2x-linux/lib/pkgconfig
missing_cases="
lib/libSDL_image.a|SDL_image is missing: no SDL_image.pc in $pc_dirs, nor SDL/SDL_image.h and libSDL_image.a under ROOT, ROOT/arm-open2x-linux
include/SDL/SDL_ttf.h|SDL_ttf is missing: no SDL_ttf.pc in $pc_dirs, nor SDL/SDL_ttf.h and libSDL_ttf.a under ROOT, ROOT/arm-open2x-linux
lib/pkgconfig/freetype2.pc|freetype2 is missing, which SDL_ttf needs: no freetype2.pc in $pc_dirs
lib/pkgconfig/sdl.pc|sdl is missing: no sdl.pc in $pc_dirs
"
arm_target=arm-linux-gnueabi

# write_pc FILE NAME VERSION LIBS LIBS-PRIVATE REQUIRES CFLAGS: a .pc file
# naming its own absolute paths, as the toolchain's do.
write_pc() {
    cat >"$1" <<EOF
prefix=${1%/lib/pkgconfig/*}
exec_prefix=\${prefix}
libdir=\${exec_prefix}/lib
includedir=\${prefix}/include

Name: $2
Description: the stand-in Open2x toolchain's $2
Version: $3
Requires: $6
Libs: -L\${libdir} $4
Libs.private: $5
Cflags: $7
EOF
}

# make_install ROOT FOLDER COMPANION-PC SHARED-BESIDE: the stand-in toolchain.
make_install() {
    root=$1
    prefix=$root
    [ "$2" = . ] || prefix=$root/$2
    mkdir -p "$root/bin" "$prefix/include/SDL" "$prefix/lib/pkgconfig"
    # The compilers log their arguments, and the program's link the files it
    # takes. Debian's armel sysroot gives the C library, as a real toolchain
    # has its own inside.
    for tool in gcc g++; do
        cat >"$root/bin/$target-$tool" <<EOF
#!/bin/sh
echo "\$*" >>"$root/compiler.log"
case "\$*" in
*" -o "*/orbitrak.gpe" "*)
    exec $arm_target-$tool --sysroot="$sysroot" "\$@" -Wl,--trace >"$root/link-trace.log" ;;
esac
exec $arm_target-$tool --sysroot="$sysroot" "\$@"
EOF
        chmod +x "$root/bin/$target-$tool"
    done
    for tool in ar ranlib strip nm objcopy objdump ld readelf; do
        ln -s "$(command -v $arm_target-$tool)" "$root/bin/$target-$tool"
    done

    # The libraries, each the static build an Open2x install has, under the
    # names it has (libpng 1.2's is libpng12, with libpng beside it).
    for library in "$static/lib/libSDL.a" "$static/lib/libSDLmain.a" "$static/lib/libSDL_mixer.a" \
        "$debian_lib/libSDL_ttf.a" "$libraries/lib/libSDL_image.a" \
        "$libraries/lib/libfreetype.a" "$debian_lib/libz.a"; do
        ln -s "$library" "$prefix/lib/"
    done
    ln -s "$debian_lib/libpng16.a" "$prefix/lib/libpng12.a"
    ln -s libpng12.a "$prefix/lib/libpng.a"
    if [ "$4" = yes ]; then
        for library in SDL SDL_ttf SDL_image SDL_mixer; do
            ln -s "$debian_lib/lib$library.so" "$prefix/lib/"
        done
    fi
    for header in "$static"/include/SDL/*.h "$sysroot/usr/include/SDL/SDL_ttf.h" \
        "$libraries/include/SDL/SDL_image.h"; do
        ln -s "$header" "$prefix/include/SDL/"
    done
    ln -s "$libraries/include/freetype2" "$prefix/include/freetype2"
    for header in png.h pngconf.h pnglibconf.h zlib.h zconf.h; do
        ln -s "$sysroot/usr/include/$header" "$prefix/include/"
    done

    # The .pc files a real install has. FreeType's names FreeType alone:
    # the zlib it needs must come from the build's own list.
    pc=$prefix/lib/pkgconfig
    write_pc "$pc/sdl.pc" sdl 1.2.13 "-lSDL -lpthread" "-lSDL -lpthread -lm -ldl" "" \
        "-I\${includedir}/SDL -D_GNU_SOURCE=1 -D_REENTRANT"
    write_pc "$pc/freetype2.pc" "FreeType 2" 9.16.3 "-lfreetype" "" "" \
        "-I\${includedir}/freetype2 -I\${includedir}"
    write_pc "$pc/libpng12.pc" libpng12 1.2.25 "-lpng12" "-lz -lm" "" "-I\${includedir}"
    ln -s libpng12.pc "$pc/libpng.pc"
    write_pc "$pc/zlib.pc" zlib 1.2.3 "-lz" "" "" "-I\${includedir}"
    if [ "$3" = by-hand ]; then
        write_pc "$pc/SDL_ttf.pc" SDL_ttf 2.0.9 "-lSDL_ttf" "-lfreetype -lz" sdl "-I\${includedir}/SDL"
        write_pc "$pc/SDL_image.pc" SDL_image 1.2.6 "-lSDL_image" "-lpng12 -lz" sdl \
            "-I\${includedir}/SDL"
        write_pc "$pc/SDL_mixer.pc" SDL_mixer 1.2.8 "-lSDL_mixer" "" sdl "-I\${includedir}/SDL"
    fi
}

# configure ROOT BUILD LOG: the documented command, the root given in the
# environment.
configure() {
    env -u PKG_CONFIG_PATH OPEN2X_ROOT="$1" cmake -S "$source_dir" -B "$2" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DORBITRAK_PLATFORM=gp2x -DORBITRAK_STATIC=ON \
        >"$3" 2>&1
}

# check_layout NAME FOLDER COMPANION-PC SHARED-BESIDE
check_layout() {
    name=$1
    root=$work/$name/open2x
    build=$work/$name/build-device
    make_install "$root" "$2" "$3" "$4"
    prefix=$root
    [ "$2" = . ] || prefix=$root/$2
    if ! configure "$root" "$build" "$work/$name/configure.log"; then
        cat "$work/$name/configure.log" >&2
        fail "$name: the configuration failed"
        return
    fi
    if ! cmake --build "$build" -j4 >"$work/$name/build.log" 2>&1; then
        cat "$work/$name/build.log" >&2
        fail "$name: the build failed"
        return
    fi
    ! grep 'warning:' "$work/$name/build.log" >&2 || fail "$name: the build warned (above)"
    program=$build/bin/orbitrak.gpe
    [ -x "$program" ] || {
        fail "$name: no bin/orbitrak.gpe"
        return
    }

    # ARM, static, linked from the toolchain's libraries only.
    readelf -h "$program" | grep -q 'Machine: *ARM' || fail "$name: orbitrak.gpe is not ARM code"
    ! readelf -l "$program" | grep -q INTERP || fail "$name: orbitrak.gpe is not static"
    for library in SDL SDL_ttf SDL_image SDL_mixer freetype png12 z; do
        grep -qxF "$prefix/lib/lib$library.a" "$root/link-trace.log" ||
            fail "$name: lib$library.a of the toolchain not linked"
    done
    if grep -E 'lib(SDL|freetype|png|z|brotli)[^/]*\.(a|so)' "$root/link-trace.log" |
        grep -v "^$prefix/lib/" >&2; then
        fail "$name: libraries linked from outside the toolchain (above)"
    fi
    compiles=$(grep -c -- ' -c .*/src/' "$root/compiler.log" || true)
    [ "$compiles" -gt 0 ] || fail "$name: no compile of src/ in $root/compiler.log"
    if grep -- ' -c .*/src/' "$root/compiler.log" | grep -v -- '-march=armv4t -mtune=arm920t' |
        grep -q .; then
        fail "$name: a compile without the GP2X's CPU flags"
    fi
    if grep -- ' -c .*/src/' "$root/compiler.log" | grep -v -- "$prefix/include/SDL" |
        grep -q .; then
        fail "$name: a compile without the toolchain's SDL headers"
    fi

    # It runs: SDL starts on its dummy drivers, and without the font the
    # program says so in one line and ends with status 1.
    run=$work/$name/run
    mkdir -p "$run"
    cp "$source_dir/data/satellite.png" "$run/"
    status=0
    (cd "$run" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        timeout -s KILL 120 qemu-arm -cpu arm926 "$program" >output 2>errors) || status=$?
    { [ $status -eq 1 ] && [ "$(wc -l <"$run/output")" -eq 1 ] &&
        grep -q "arial.ttf" "$run/output"; } ||
        fail "$name: without the font, not one line naming it and status 1 (status $status," \
            "output: $(cat "$run/output" "$run/errors"))"

    # The zip for the SD card, as documented.
    if ! cpack --config "$build/CPackConfig.cmake" -B "$build" >"$work/$name/cpack.log" 2>&1; then
        cat "$work/$name/cpack.log" >&2
        fail "$name: cpack failed"
        return
    fi
    zip=$build/orbitrak-$version-gp2x.zip
    [ -f "$zip" ] || {
        fail "$name: no $zip"
        return
    }
    (cd "$work/$name" && cmake -E tar tf "$zip") | sort >"$work/$name/zip-entries"
    printf '%s\n' orbitrak/ orbitrak/arial.ttf orbitrak/arial.ttf.LICENSE \
        orbitrak/orbitrak.gpe orbitrak/orbitrak.png orbitrak/satellite.png |
        sort | diff - "$work/$name/zip-entries" >&2 ||
        fail "$name: the zip's entries are not the program's folder"
}

# check_missing FILE LINE: the open2x layout without FILE stops the
# configuration with LINE, on a line of its own.
check_missing() {
    name=missing-$(basename "$1")
    root=$work/$name/open2x
    make_install "$root" $target none no
    rm "$root/$target/$1"
    if configure "$root" "$work/$name/build" "$work/$name/configure.log"; then
        fail "$name: the configuration went on"
        return
    fi
    expected=$(echo "$2" | sed "s|ROOT|$root|g")
    grep -qxF "   $expected" "$work/$name/configure.log" || {
        cat "$work/$name/configure.log" >&2
        fail "$name: not the line '$expected'"
    }
}

arm_checks() {
    arm_sysroot "$source_dir"
    static=$sysroot/opt/orbitrak-static
    debian_lib=$sysroot/usr/lib/$arm_target
    libraries=$("$here/make-open2x-libraries.sh" --cache-dir "$sysroot")
    status=0
    "$here/make-open2x-libraries.sh" "$sysroot" "$libraries" || status=$?
    [ $status -ne 3 ] || stop "Debian's archive cannot be reached to build the stand-in's libraries"
    [ $status -eq 0 ] || stop "the stand-in's libraries could not be built in $libraries"

    while read -r name folder companion_pc shared_beside; do
        [ -n "$name" ] || continue
        say "layout $name"
        check_layout "$name" "$folder" "$companion_pc" "$shared_beside"
    done <<EOF
$layouts
EOF
    while IFS='|' read -r file line; do
        [ -n "$file" ] || continue
        say "missing $file"
        check_missing "$file" "$line"
    done <<EOF
$missing_cases
EOF
}

case $checks in
host) host_checks ;;
arm) arm_checks ;;
*)
    echo "usage: $0 host|arm SOURCE_DIR VERSION" >&2
    exit 2
    ;;
esac
finish "toolchain file ($checks)"
