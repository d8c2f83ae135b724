#!/bin/sh
# The device program as an ARM program: built by Debian's ARM cross compiler
# (cmake/arm-linux-gnueabi.cmake) against an armel sysroot made by
# tools/make-arm-sysroot.sh, linked dynamically and fully statically, and run
# whole under qemu-arm on an emulated ARM926 with SDL's dummy drivers. Each
# ARM program must do what the native gp2x build of the same tree does:
#  - the whole show, pressed after the title and after the result screen as
#    the process tests press it: every presented frame saved and identical
#    to the native build's, byte for byte; the console line; the hand-back to
#    a stand-in menu started as the native build starts it (arguments, working
#    folder, environment, ignored signals); exit status 0 where no menu is;
#  - a missing font and a missing picture: the native build's output, the one
#    line of the failure, and exit status 1.
# The shared program gets the test driver preloaded (qemu-arm -E LD_PRELOAD);
# the static one cannot take it, so a copy relinked with the driver and
# -Wl,--wrap= of its calls is run (tests/arm/device/), and the shipped static
# program itself for the missing font, which needs no press. Every program
# runs through the native build's run-show, and the show's facts (its frames,
# its console line) are the native build's show-facts, both beside its driver.
#
# The sysroot is made, or found, in the folder `make-arm-sysroot.sh --cache-dir`
# names (ORBITRAK_ARM_SYSROOT_DIR names another). Nothing here is skipped: a
# missing qemu-arm or cross compiler, or a sysroot that cannot be made (Debian's
# archive cannot be reached, the system is not Debian 12), fails the check with
# one line saying why. The suite registers the check on Debian 12 only.
# Usage: arm_test.sh SOURCE_DIR WORK_DIR NATIVE_PROGRAM NATIVE_DRIVER MENU_STAND_IN
# shellcheck disable=SC2154 # the show's facts, set by eval of show-facts
set -eu
. "$(dirname "$0")/../../tools/lib/shell.sh"

source_dir=$1
work=$2
native_program=$3
native_driver=$4
stand_in=$5
native_tests=$(dirname "$native_driver")
run_show=$native_tests/run-show
facts=$("$native_tests/show-facts" --shell) || stop "no show facts from $native_tests/show-facts"
eval "$facts"
qemu_cpu=arm926 # Debian's armel libraries need ARMv5TE; the program's own code is ARMv4T

# --- The sysroot, from the cache when it is there --------------------------
arm_sysroot "$source_dir"

# --- The two ARM programs ----------------------------------------------------
# The sysroot given in the environment for one, as a cache variable for the other.
mkdir -p "$work"
build() { # kind environment-setting cmake-options...
    kind=$1
    setting=$2
    shift 2
    log=$work/$kind-build.log
    # A build made against another sysroot (another version of
    # make-arm-sysroot.sh) starts afresh: CMake keeps the first one it saw.
    [ "$(cat "$work/$kind.sysroot" 2>/dev/null)" = "$sysroot" ] || rm -rf "${work:?}/$kind"
    echo "$sysroot" >"$work/$kind.sysroot"
    if ! { env -u ORBITRAK_ARM_SYSROOT ${setting:+"$setting"} cmake -S "$source_dir" -B "$work/$kind" \
        -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/arm-linux-gnueabi.cmake" \
        -DORBITRAK_PLATFORM=gp2x -DORBITRAK_ARM_CHECK=ON "$@" &&
        cmake --build "$work/$kind" -j2; } >"$log" 2>&1; then
        cat "$log" >&2
        stop "the $kind ARM build failed"
    fi
}
build dynamic ORBITRAK_ARM_SYSROOT="$sysroot" -DORBITRAK_STATIC=OFF
build static "" -DORBITRAK_ARM_SYSROOT="$sysroot" -DORBITRAK_STATIC=ON

# Without a sysroot the configuration stops and says what to pass.
rm -rf "$work/no-sysroot"
if env -u ORBITRAK_ARM_SYSROOT cmake -S "$source_dir" -B "$work/no-sysroot" \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/arm-linux-gnueabi.cmake" \
    -DORBITRAK_ARM_SYSROOT="$work/no-such-sysroot" >"$work/no-sysroot.log" 2>&1; then
    fail "the configuration went on without a sysroot"
fi
# CMake wraps the message's lines.
message=$(tr -s ' \n' '  ' <"$work/no-sysroot.log")
case $message in
*"No armel sysroot with SDL at '$work/no-such-sysroot'"*"tools/make-arm-sysroot.sh DIR"*) ;;
*) fail "no message naming the missing sysroot and how to make one" ;;
esac

dynamic_program=$work/dynamic/bin/orbitrak.gpe
dynamic_driver=$work/dynamic/tests/arm/device/liborbitrak_test_driver.so
static_program=$work/static/bin/orbitrak.gpe
static_driven=$work/static/tests/arm/device/orbitrak_driven.gpe

for program in "$dynamic_program" "$static_program" "$static_driven"; do
    readelf -h "$program" | grep -q 'Machine: *ARM$' || fail "$program is not an ARM program"
done
for program in "$static_program" "$static_driven"; do
    if readelf -l -d "$program" | grep -qE 'INTERP|NEEDED'; then
        fail "$program is not fully static"
    fi
done
readelf -d "$dynamic_program" | grep -q 'NEEDED.*libSDL-1.2' ||
    fail "$dynamic_program does not use the shared SDL"
# The program's own code is compiled for the GP2X's ARMv4T.
find "$work/dynamic/src" "$work/static/src" -name '*.o' >"$work/objects"
while IFS= read -r object; do
    readelf -A "$object" | grep -q 'Tag_CPU_arch: v4T' || fail "$object is not ARMv4T code"
done <"$work/objects"

# --- Runs ----------------------------------------------------------------------
runs=$work/runs
rm -rf "$runs"

# show NAME MENU MISSING PROGRAM: runs PROGRAM in a fresh folder holding the
# data files less MISSING, pressing after the title and the result screen and
# saving every presented frame; MENU is "menu" for the stand-in menu or "none".
# PROGRAM: native, dynamic, static (the copy with the driver linked in) or
# static-shipped. Every program runs with the same environment, so that the
# menu gets the same from each; the native reference on the system's own SDL
# 1.2, whatever SDL the surrounding suite selects.
show() {
    name=$1
    menu=$2
    missing=$3
    case $4 in
    native) set -- -- "$native_program" ;;
    dynamic)
        set -- --driver "$dynamic_driver" --driver-by qemu -- \
            qemu-arm -cpu $qemu_cpu -L "$sysroot" "$dynamic_program"
        ;;
    static) set -- --driver none -- qemu-arm -cpu $qemu_cpu "$static_driven" ;;
    static-shipped) set -- --driver none -- qemu-arm -cpu $qemu_cpu "$static_program" ;;
    esac
    [ -z "$missing" ] || set -- --without "$missing" "$@"
    [ "$menu" = none ] || set -- --menu "$stand_in" "$@"
    "$run_show" --folder "$runs/$name" --save-frames --unset LD_LIBRARY_PATH \
        --set ORBITRAK_MENU_RECORD="$runs/$name/menu-record" "$@" >/dev/null ||
        stop "run-show could not run $name"
}

frames_of() {
    find "$runs/$1/frames" -type f | wc -l
}

# The stand-in's record with the run's own folder and the preloaded driver
# left out, in a fixed order (qemu-arm passes the environment on reordered).
menu_record() {
    sed -e "s|$runs/$1|RUN|g" -e '/^env LD_PRELOAD=/d' -e '/^env _=/d' "$runs/$1/menu-record" |
        sort
}

expect_run() { # name status output-file-contents frames
    [ "$(cat "$runs/$1/status")" = "$2" ] ||
        fail "$1: exit status $(cat "$runs/$1/status"), not $2 ($(cat "$runs/$1/errors"))"
    [ "$(cat "$runs/$1/output")" = "$3" ] || fail "$1: output '$(cat "$runs/$1/output")'"
    [ "$(frames_of "$1")" -eq "$4" ] || fail "$1: $(frames_of "$1") frames presented, not $4"
}

same_as_native() { # name native-name
    cmp -s "$runs/$1/output" "$runs/$2/output" || fail "$1: not the native build's output"
    cmp -s "$runs/$1/status" "$runs/$2/status" || fail "$1: not the native build's exit status"
}

for program in native dynamic static; do
    show $program-menu menu "" $program
    show $program-no-menu none "" $program
    show $program-no-font none arial.ttf $program
    show $program-no-picture none satellite.png $program
done
show static-shipped-no-font none arial.ttf static-shipped

for program in native dynamic static; do
    expect_run $program-menu 0 "$console_line" "$run_frame_count"
    expect_run $program-no-menu 0 "$console_line" "$run_frame_count"
    [ -s "$runs/$program-menu/menu-record" ] || fail "$program-menu: the menu was not started"
    # Exit status 1 after the failure's line; the picture is first loaded
    # after the title, the font before the console line.
    for case in no-font no-picture; do
        [ "$(cat "$runs/$program-$case/status")" = 1 ] || fail "$program-$case: exit status not 1"
    done
    [ "$(wc -l <"$runs/$program-no-font/output")" -eq 1 ] || fail "$program-no-font: not one line"
    [ "$(frames_of $program-no-font)" -eq 0 ] || fail "$program-no-font: frames presented"
    { [ "$(head -1 "$runs/$program-no-picture/output")" = "$console_line" ] &&
        [ "$(wc -l <"$runs/$program-no-picture/output")" -eq 2 ]; } ||
        fail "$program-no-picture: not the console line and one line"
    [ "$(frames_of $program-no-picture)" -eq "$title_frame" ] ||
        fail "$program-no-picture: not the title only"
done

for program in dynamic static; do
    for case in no-font no-picture; do
        same_as_native $program-$case native-$case
    done
    [ "$(menu_record $program-menu)" = "$(menu_record native-menu)" ] ||
        fail "$program-menu: the menu was not started as the native build starts it"
    identical=0
    differing=""
    for frame in "$runs"/native-menu/frames/*.bmp; do
        if cmp -s "$frame" "$runs/$program-menu/frames/${frame##*/}"; then
            identical=$((identical + 1))
        else
            differing="$differing ${frame##*/}"
        fi
    done
    [ -z "$differing" ] ||
        fail "$program: frames differ from the native build's:$(echo "$differing" | cut -c1-200)"
    echo "$program ARM program: $identical of $run_frame_count frames identical to the native build's"
done
same_as_native static-shipped-no-font native-no-font

echo "static program: $(stat -c %s "$static_program") bytes"
finish "ARM programs under qemu-arm"
