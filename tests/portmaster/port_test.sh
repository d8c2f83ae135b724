#!/bin/sh
# The PortMaster port, made by tools/make-portmaster.sh, checked and run as a
# handheld runs it:
#  - PortMaster-New's rules on the port's folder and zip (check_port_rules.py),
#    the pad's mapping against the program's own key map, and that the check
#    finds each broken rule in a table of broken copies;
#    the programs' real need of glibc within the oldest firmware's (ArkOS: 2.30);
#  - in stand-in handhelds (tests/portmaster/handheld_root.sh: Debian minbase
#    and its SDL 2, under qemu-user-static): Debian 11 arm64 (glibc 2.31 and
#    SDL 2.0.14, the oldest release reachable, standing in for ArkOS and
#    TrimUI) and Debian 13 arm64 (the newest glibc, for ROCKNIX and muOS), with a
#    stand-in PortMaster control folder (control/), the zip unzipped into
#    ports/ and Orbitrak.sh started as the firmware's menu starts it, on SDL's
#    dummy drivers, the tests' driver (cross-built) pressing the buttons:
#      the whole show: every frame the program presents (fullscreen on
#      sdl12-compat's dummy display, where SDL 2's renderer scales the
#      program's own 320x240 frame) pixel for pixel the native desktop
#      program's at the same scale on the classic SDL 1.2, and the native
#      program's fullscreen on sdl12-compat but for SDL 2's x86 blending of
#      text; the console line
#      in log.txt, gptokeyb started with the mapping, pm_finish run, status 0;
#      gptokeyb's exit hotkey (SIGTERM) on the title and mid-animation: the
#      program ends by SIGTERM within gptokeyb's 3 s, pm_finish runs;
#  - `ldd -r` inside each root: nothing missing; C++ exceptions caught in the
#    port's link, which asks no more of glibc than the oldest firmware has (unwind_check.cpp).
# The show's facts (its frames, its console line, its key map) are the native
# build's show-facts, and every run goes through its run-show, both beside its
# driver. Roots and sysroots are made once and cached in ~/.cache/orbitrak.
# Needs root.
# Skipped (status 77, with the reason) where this is not Debian 12, whose
# libraries the handheld programs are built against; fails, saying why, where
# Debian's archive cannot be reached or binfmt_misc cannot run QEMU.
#
# Usage: port_test.sh NATIVE_PROGRAM NATIVE_DRIVER WORK_DIR
#   NATIVE_PROGRAM, NATIVE_DRIVER: the desktop build's program and test driver
# shellcheck disable=SC2154 # the show's facts, set by eval of show-facts
set -eu
. "$(dirname "$0")/../../tools/lib/shell.sh"

if [ $# -ne 3 ]; then
    echo "usage: $0 NATIVE_PROGRAM NATIVE_DRIVER WORK_DIR" >&2
    exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
    exec sudo "$0" "$@"
fi
tests=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$tests/../.." && pwd)
native_program=$(realpath "$1")
native_driver=$(realpath "$2")
mkdir -p "$3"
work=$(cd "$3" && pwd)
native_tests=$(dirname "$native_driver")
run_show=$native_tests/run-show
facts=$("$native_tests/show-facts" --shell) || stop "no show facts from $native_tests/show-facts"
eval "$facts"
# The program's keys, which the pad's mapping must use.
"$native_tests/show-facts" --json >"$work/facts.json"
name=orbitrak
compat_dir=$(pkg-config --variable=libdir sdl)/sdl12-compat
oldest_firmware_glibc=2.30 # ArkOS and AeolusUX
# The port's one architecture, as PortMaster, Debian and the compiler name
# it, and the stand-in handhelds' Debian releases.
arch=aarch64
debian_arch=arm64
target=aarch64-linux-gnu
handheld_releases="bullseye trixie"

# --- The stand-in handhelds, made while the port is built ----------------------
# Made once and cached (handheld_root.sh); the first run's debootstraps wait
# on the archive and QEMU more than on the compiler. One job, since each
# root's maker registers QEMU with binfmt_misc first: it writes for each root
# its path and handheld_root.sh's status.
roots=$work/roots
rm -rf "$roots"
mkdir -p "$roots"
for root_release in $handheld_releases; do
    status=0
    "$tests/handheld_root.sh" $debian_arch "$root_release" >"$roots/$root_release.path" \
        2>"$roots/$root_release.log" || status=$?
    echo $status >"$roots/$root_release.status"
done &

# --- The port ------------------------------------------------------------------
say "tools/make-portmaster.sh"
out=$work/out
status=0
"$source_dir/tools/make-portmaster.sh" "$out" "$work/build" >"$work/make-portmaster.log" 2>&1 ||
    status=$?
[ $status -ne 3 ] || stop "Debian's archive cannot be reached to make the ARM sysroots"
[ $status -ne 4 ] || skip "the ARM sysroots are made on Debian 12 only"
if [ $status -ne 0 ]; then
    tail -40 "$work/make-portmaster.log" >&2
    echo "FAIL: tools/make-portmaster.sh: status $status" >&2
    exit 1
fi
port=$out/$name
zip=$out/$name.zip

sysroot_dir=$("$source_dir/tools/make-arm-sysroot.sh" --cache-dir $debian_arch)
sysroot=$sysroot_dir/sysroot
echo "  sdl12-compat $(cat "$sysroot/opt/orbitrak-static/share/doc/sdl12-compat/version"), from Debian's source package"
echo "  $zip: $(stat -c %s "$zip") bytes"
unzip -Z1 "$zip" | sed 's/^/    /'

# --- The port's rules, and the check's own eye for broken ones ----------------
say "the port's rules"
"$tests/check_port_rules.py" "$port" --zip "$zip" --key-map "$work/facts.json" >"$work/rules.out" ||
    fail "the port breaks PortMaster-New's rules"
cat "$work/rules.out"
# What the programs really need of glibc, whatever port.json says.
glibc_need=$(sed -n 's/.*: GLIBC \([0-9.]*\) at most$/\1/p' "$work/rules.out" | sort -V | tail -1)
echo "  glibc needed: $glibc_need; min_glibc: '$(sed -n 's/.*"min_glibc": *"\([0-9.]*\)".*/\1/p' "$port/port.json")'"
[ -n "$glibc_need" ] || fail "the port's check names no glibc need"
[ "$(printf '%s\n' "$glibc_need" $oldest_firmware_glibc | sort -V | tail -1)" = $oldest_firmware_glibc ] ||
    fail "the port needs glibc $glibc_need, above ArkOS's glibc $oldest_firmware_glibc"

# Each line: what is broken | how, run in a copy of the port's folder | what the check says.
broken_copies="
an unknown file at the top|touch notes.txt|unknown file at the top: notes.txt
a name not in PortMaster's alphabet|sed -i 's/orbitrak.zip/Orbitrak.zip/' port.json|port.json name is not
min_glibc below what the programs need|sed -i 's/\"min_glibc\": \"[0-9.]*\"/\"min_glibc\": \"2.3\"/' port.json|above min_glibc 2.3
min_glibc set within the baseline|sed -i 's/\"min_glibc\": \"[0-9.]*\"/\"min_glibc\": \"2.29\"/' port.json|leave it empty
a genre PortMaster does not have|sed -i 's/\"other\"/\"joke\"/' port.json|attr.genres
runtime not a list|sed -i 's/\"runtime\": \[\]/\"runtime\": null/' port.json|attr.runtime is None, not a list
image not an object|sed -i 's/\"image\": {}/\"image\": null/' port.json|attr.image is None
an armhf build listed|sed -i 's/\"aarch64\"/\"aarch64\", \"armhf\"/' port.json|attr.arch lists armhf
no Build section in README.md|sed -i 's/^## Build/## Making it/' README.md|README.md has no Build section
no thanks in README.md|sed -i 's/^## Thanks/## Credits/' README.md|README.md has no Thanks section
the font's real name not said|sed -i 's/Liberation Sans/a free font/' README.md|README.md does not say that arial.ttf is Liberation Sans
a screenshot below 640x480|convert screenshot.png -scale 50% screenshot.png|screenshot.png is 320x240, not 4:3
no cover|rm cover.png|cover.png missing
a cover that is not 4:3|convert cover.png -scale 100%x50% cover.png|cover.png is 640x240, not 4:3
a line before the header|sed -i '1a # PORTMASTER: orbitrak.zip, Orbitrak.sh' Orbitrak.sh|nothing may come before the header
a shellcheck directive|sed -i '/^cd /i # shellcheck disable=SC2164' Orbitrak.sh|a tool directive: # shellcheck disable=SC2164
the log emptied otherwise than the template|sed -i 's/^> \"/: >\"/' Orbitrak.sh|log.txt emptied and written through tee
a launch script without pm_finish|sed -i '/^pm_finish/d' Orbitrak.sh|pm_finish last
libs first on LD_LIBRARY_PATH before get_controls|sed -i '/^get_controls/d; /^source/a get_controls' Orbitrak.sh|out of the standard order
the back button on Escape|sed -i 's/^back = .*/back = esc/' orbitrak/orbitrak.gptk|back = esc would end the show
a pad button left unmapped|sed -i '/^guide/d' orbitrak/orbitrak.gptk|the pad's guide has no key
a key outside the program's key map|sed -i 's/^l3 = .*/l3 = tab/' orbitrak/orbitrak.gptk|l3 = tab, not a key
the pad's A and B swapped|sed -i 's/^a = .*/a = x/; s/^b = .*/b = z/' orbitrak/orbitrak.gptk|a = x presses B, not A
sdl12-compat as a link|ln -sf /dev/null orbitrak/libs.aarch64/libSDL-1.2.so.0|not a real file
an x86 program for aarch64|cp $native_program orbitrak/orbitrak.aarch64|orbitrak.aarch64 is not an aarch64 ELF file
a library the firmware may lack|cp $compat_dir/libSDL-1.2.so.0 orbitrak/libs.aarch64/libSDL-1.2.so.0|not an aarch64 ELF file
an armhf program left in the game folder|cp orbitrak/orbitrak.aarch64 orbitrak/orbitrak.armhf|orbitrak.armhf not in attr.arch
no licence for SDL_mixer|rm orbitrak/licenses/SDL_mixer.txt|no licence for SDL_mixer
"
echo "$broken_copies" | while IFS='|' read -r what how says; do
    [ -n "$what" ] || continue
    copy=$work/broken/$name
    rm -rf "$work/broken"
    mkdir -p "$work/broken"
    cp -a "$port" "$copy"
    (cd "$copy" && eval "$how")
    if "$tests/check_port_rules.py" "$copy" --key-map "$work/facts.json" \
        >"$work/broken.out" 2>&1; then
        echo "FAIL: the port's check passes $what" >&2
        echo 1 >>"$work/broken.failures"
    elif ! grep -qF "$says" "$work/broken.out"; then
        echo "FAIL: for $what the port's check does not say '$says':" >&2
        grep FAIL "$work/broken.out" >&2
        echo 1 >>"$work/broken.failures"
    fi
done
if [ -f "$work/broken.failures" ]; then
    failures=$((failures + $(wc -l <"$work/broken.failures")))
    rm "$work/broken.failures"
fi
rm -rf "$work/broken"

# --- The native references ---------------------------------------------------
# The desktop program on this machine with the frames the port presents on
# SDL's dummy display: fullscreen on sdl12-compat (whose SDL 2 renderer scales
# the program's 320x240 frame to the 1024x768 display, so the frames are the
# program's own size), and in a window at the same scale on the classic SDL 1.2.
native=$work/native
native_show() { # name, LD_LIBRARY_PATH, options...
    show=$1
    library_path=$2
    shift 2
    whole=0
    run=$("$run_show" --folder "$native/$show" --data "$port/$name" --save-frames \
        --driver "$native_driver" --set LD_LIBRARY_PATH="$library_path" --bound 120 --whole-show \
        -- "$native_program" "$@") || whole=$?
    eval "$run"
    [ $whole -eq 0 ] || fail "the native $show show: status $status after $frames frames"
}
say "the native shows: fullscreen on sdl12-compat, in a window on the classic SDL 1.2"
native_show fullscreen-compat "$compat_dir" --fullscreen
# shellcheck disable=SC2059 # the driver's own format
title=$(printf "$saved_frame_format" "$title_frame")
size=$(identify -format '%wx%h' "$native/fullscreen-compat/frames/$title")
width=${size%x*}
height=${size#*x}
scale=$((width / 320 < height / 240 ? width / 320 : height / 240))
echo "  the native program's frames fullscreen on sdl12-compat: $size, scale $scale"
native_show window-classic "" --scale $scale

# The port's frames against both: pixel for pixel the classic's, centred on
# black; the sdl12-compat's but for SDL 2's x86 blending of text (MMX), which
# leaves the blue of a partly covered pixel up to 2 levels lower.
compare_with_native() { # frames, what
    "$native_tests/frames_match" "$native/window-classic/frames" "$1" ||
        fail "$2: the frames are not the native program's on the classic SDL 1.2 at scale $scale"
    "$native_tests/frames_match" --sdl12-compat "$1" "$native/fullscreen-compat/frames" ||
        fail "$2: the frames are not the native program's on sdl12-compat"
}

# --- The stand-in handhelds ---------------------------------------------------
mounted=""
cleanup() {
    for point in $mounted; do
        umount "$point" 2>/dev/null || true
    done
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# Runs the launch script in SYSTEM as the firmware's menu does: bash, as
# root, from / (where chroot starts it), in an empty environment but for a
# login's PATH and HOME, the test driver cross-built into the system pressing
# after the frames PRESSES ("none": never), in the run's folder /tmp/run;
# run-show's options (--save-frames) may follow. Prints run-show's findings;
# the status they name is the script's.
start_port() { # system, presses, options...
    system=$1
    presses=$2
    shift 2
    "$run_show" --folder "$system/tmp/run" --root "$system" --bare --no-data \
        --driver /opt/orbitrak-test/driver.so --presses "$presses" \
        --set PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin --set HOME=/root --bound 600 "$@" \
        -- chroot "$system" /bin/bash /roms/ports/Orbitrak.sh
}

# A fresh start: no records or log of an earlier run (run-show makes the
# run's folder afresh).
reset_run() { # system
    rm -rf "$1/tmp/run" "$1/roms/ports/$name/log.txt"
    rm -f "$1/roms/ports/PortMaster/calls" "$1/roms/ports/PortMaster/gptokeyb."*
}

frames_logged() { # system
    if [ -f "$1/tmp/run/frames.log" ]; then wc -l <"$1/tmp/run/frames.log"; else echo 0; fi
}

# The log is written by tee, which may still be at work when the script ends.
log_has() { # system, text
    for _ in $(seq 50); do
        grep -qF "$2" "$1/roms/ports/$name/log.txt" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# What the stand-in PortMaster recorded: the firmware's file, the calls in
# order, gptokeyb with the program's name and its mapping in the game folder.
expect_portmaster_calls() { # system, arch, run
    calls=$(tr '\n' ' ' <"$1/roms/ports/PortMaster/calls" 2>/dev/null || true)
    [ "$calls" = "mod_OrbitrakTest.txt get_controls pm_platform_helper /roms/ports/$name/$name.$2 pm_finish " ] ||
        fail "$2 $release $3: PortMaster's calls were '$calls'"
    record=$1/roms/ports/PortMaster/gptokeyb.record
    { grep -qx "arguments: -1 $name.$2 -c ./$name.gptk" "$record" &&
        grep -qx "folder: /roms/ports/$name" "$record" && grep -qx "mapping: ./$name.gptk" "$record"; } ||
        fail "$2 $release $3: gptokeyb was not started with the program and its mapping: $(cat "$record")"
}

for release in $handheld_releases; do
    handheld="$arch $release"
    say "$handheld: the stand-in handheld"
    while [ ! -f "$roots/$release.status" ]; do
        sleep 1
    done
    sed 's/^/  /' "$roots/$release.log"
    status=$(cat "$roots/$release.status")
    root=$(cat "$roots/$release.path")
    [ "$status" -ne 3 ] || stop "Debian's archive cannot be reached to make the $release $debian_arch root"
    [ "$status" -ne 4 ] || stop "binfmt_misc cannot run qemu-user-static here"
    [ "$status" -eq 0 ] || exit 1
    echo "  $(chroot "$root" ldd --version | head -1)"
    system=$work/$arch-$release-system
    rm -rf --one-file-system "$system"
    # Hard links: nothing in the root is written, only added to.
    cp -al "$root" "$system"
    mount -t proc proc "$system/proc"
    mounted="$system/proc $mounted"
    [ -z "$(ls "$system"/usr/lib/*/libSDL-1.2* 2>/dev/null)" ] ||
        fail "$handheld: the stand-in handheld has an SDL 1.2 of its own"
    echo "  SDL 2: $(basename "$(readlink -f "$system/usr/lib/$target/libSDL2-2.0.so.0")"), Debian's"

    # The port as PortMaster installs it, beside PortMaster itself.
    mkdir -p "$system/roms/ports" "$system/opt/orbitrak-test"
    unzip -q "$zip" -d "$system/roms/ports"
    cp -R "$tests/control" "$system/roms/ports/PortMaster"
    # The test driver, built without SDL's library: it is preloaded into every
    # program the script starts, and finds SDL's calls in the one that has them.
    # Its headers are the build's (ORBITRAK_TEST_DRIVER_INCLUDE_DIRS).
    compiler=$sysroot/../toolchain/bin/$target-g++ # the port's own
    # shellcheck disable=SC2046 # pkg-config's flags, split into one word each
    "$compiler" -std=c++17 -O2 -shared -fPIC --sysroot="$sysroot" \
        $(PKG_CONFIG_LIBDIR="$sysroot/usr/lib/$target/pkgconfig" PKG_CONFIG_SYSROOT_DIR="$sysroot" \
            pkg-config --cflags sdl) \
        -I"$source_dir/src" -I"$source_dir/src/stand_in" -I"$source_dir/tests/support" \
        -static-libstdc++ -static-libgcc "$source_dir/tests/support/test_driver_preload.cpp" \
        -o "$system/opt/orbitrak-test/driver.so"

    say "$handheld: ldd -r inside the handheld"
    for binary in $name.$arch libs.$arch/libSDL-1.2.so.0; do
        chroot "$system" env LD_LIBRARY_PATH="/roms/ports/$name/libs.$arch" \
            ldd -r "/roms/ports/$name/$binary" >"$work/ldd.out" 2>&1 || true
        sed 's/^/    /' "$work/ldd.out"
        if grep -qE 'not found|undefined symbol|not a dynamic' "$work/ldd.out" ||
            ! grep -q 'libc.so.6 =>' "$work/ldd.out"; then
            fail "$handheld: ldd -r $binary finds something missing"
        fi
    done

    say "$handheld: C++ exceptions in the port's link"
    "$compiler" -std=c++17 -O2 --sysroot="$sysroot" -static-libstdc++ -static-libgcc \
        -Wl,--gc-sections "$tests/unwind_check.cpp" -o "$system/opt/orbitrak-test/unwind_check"
    highest=$(readelf --version-info "$system/opt/orbitrak-test/unwind_check" |
        grep -o 'GLIBC_[0-9.]*' | sort -uV | tail -1)
    echo "  unwind_check needs $highest"
    [ "$(printf '%s\n' "${highest#GLIBC_}" $oldest_firmware_glibc | sort -V | tail -1)" = $oldest_firmware_glibc ] ||
        fail "$handheld: the unwinder's link needs $highest, above ArkOS's glibc $oldest_firmware_glibc"
    chroot "$system" /opt/orbitrak-test/unwind_check >"$work/unwind.out" 2>&1 ||
        fail "$handheld: an exception was not caught: $(cat "$work/unwind.out")"

    say "$handheld: the whole show, started as the menu starts it"
    reset_run "$system"
    whole=0
    run=$(start_port "$system" "$presses_after_title_and_result" --save-frames --whole-show) || whole=$?
    eval "$run"
    [ $whole -eq 0 ] || fail "$handheld show: Orbitrak.sh ended with status $status after $frames frames"
    log_has "$system" "$console_line" || fail "$handheld show: no console line in log.txt"
    expect_portmaster_calls "$system" "$arch" show
    saved=$(find "$folder/frames" -type f | wc -l)
    [ "$saved" -eq "$run_frame_count" ] || fail "$handheld show: $saved frames saved, not $run_frame_count"
    compare_with_native "$folder/frames" "$handheld show"
    rm -rf "$folder"

    # gptokeyb's exit hotkey: the stand-in sends SIGTERM, as gptokeyb does,
    # once the program shows the title or is in the middle of the animation.
    for moment in title:$title_frame:none mid-animation:$mid_show_frame:$title_frame; do
        what=${moment%%:*}
        frame=${moment#*:}
        frame=${frame%%:*}
        presses=${moment##*:}
        say "$handheld: the exit hotkey on the $what"
        reset_run "$system"
        start_port "$system" "$presses" >"$work/$arch-$release-$what.run" &
        run_pid=$!
        for _ in $(seq 1200); do
            [ "$(frames_logged "$system")" -lt "$frame" ] ||
                [ ! -f "$system/roms/ports/PortMaster/gptokeyb.pid" ] || break
            kill -0 $run_pid 2>/dev/null || break
            sleep 0.1
        done
        # While it runs: the environment the script gave it. Its process is
        # one whose root is the system's folder (one find: a command for each
        # process would take seconds on a busy machine).
        program_pid=""
        find -L /proc -mindepth 2 -maxdepth 2 -name root -samefile "$system" >"$work/in-system" \
            2>/dev/null || true
        while IFS= read -r process_root; do
            process=${process_root%/root}
            if tr '\0' '\n' <"$process/cmdline" 2>/dev/null | grep -qx "./$name.$arch"; then
                program_pid=${process#/proc/}
            fi
        done <"$work/in-system"
        if [ -n "$program_pid" ]; then
            tr '\0' '\n' <"/proc/$program_pid/environ" >"$work/environ"
            { grep -q "^LD_LIBRARY_PATH=/roms/ports/$name/libs.$arch:" "$work/environ" &&
                grep -q "^SDL_GAMECONTROLLERCONFIG=.*Stand-in pad" "$work/environ"; } ||
                fail "$handheld $what: not the launch script's environment"
            tr '\0' '\n' <"/proc/$program_pid/cmdline" | grep -qx -- --fullscreen ||
                fail "$handheld $what: not started with --fullscreen"
            grep -q "/roms/ports/$name/libs.$arch/libSDL-1.2.so.0" "/proc/$program_pid/maps" ||
                fail "$handheld $what: the port's sdl12-compat is not the SDL in use"
        else
            fail "$handheld $what: no running program found"
        fi
        kill -USR1 "$(cat "$system/roms/ports/PortMaster/gptokeyb.pid")"
        wait $run_pid || fail "$handheld $what: run-show failed"
        eval "$(cat "$work/$arch-$release-$what.run")"
        [ "$status" -eq 0 ] || fail "$handheld $what: Orbitrak.sh ended with status $status"
        # The stand-in records once the program is gone or 3 s have passed,
        # which may be after the script has ended.
        record=""
        for _ in $(seq 100); do
            record=$(grep '^hotkey:' "$system/roms/ports/PortMaster/gptokeyb.record" || true)
            [ -z "$record" ] || break
            sleep 0.1
        done
        echo "  $record"
        case $record in
        *"ms after SIGTERM") ;;
        *) fail "$handheld $what: the program did not end by SIGTERM within 3 s: $record" ;;
        esac
        log_has "$system" "Terminated" || fail "$handheld $what: log.txt does not say SIGTERM ended it"
        expect_portmaster_calls "$system" "$arch" "$what"
        last=$(frames_logged "$system")
        echo "  the program's last frame: $last"
        case $what in
        title) [ "$last" -eq "$title_frame" ] || fail "$handheld title: $last frames shown, not the title only" ;;
        *) { [ "$last" -ge "$frame" ] && [ "$last" -le "$last_locating_frame" ]; } ||
            fail "$handheld $what: ended after frame $last, not during the locating animation" ;;
        esac
    done
    umount "$system/proc"
    rm -rf --one-file-system "$system"
done

rm -rf "$native"
say "done"
finish "PortMaster port"
