#!/bin/sh
# Checks cmake/gp2x-open2x.cmake without the Open2x toolchain:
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
# Usage: toolchain_test.sh SOURCE_DIR VERSION
set -eu
. "$(dirname "$0")/../../tools/lib/shell.sh"

source_dir=$1
version=$2
toolchain=$source_dir/cmake/gp2x-open2x.cmake
default_root=/opt/open2x/gcc-4.1.1-glibc-2.3.6
target=arm-open2x-linux

work=$(mktemp -d "${TMPDIR:-/tmp}/orbitrak-toolchain-XXXXXX")
trap 'rm -rf "$work"' EXIT

# expect_in FILE TEXT WHAT: FILE contains TEXT.
expect_in() {
    grep -qF -- "$2" "$1" || fail "$3: '$2' not in $1"
}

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

finish "toolchain file"
