#!/bin/sh
# Builds the program and runs every test: the README's test command and CI's.
# The tests come in parts (each suite on each SDL 1.2 implementation, ARM,
# web, package, fresh systems, warnings, analysis, sanitizers); every part
# runs, and the run ends with one line per part: passed, FAILED with why, or
# skipped with why, then the count of each. A part that cannot run fails the
# run; only a part that does not apply to this system (docs/testing.md says
# which) or one left out on purpose is skipped:
#   ORBITRAK_SKIP=arm,web   leaves out the parts named (the words before the
#                           colons of the summary), e.g. on a machine that
#                           cannot reach Debian's archive
set -e
cd "$(dirname "$0")/.."
run_started=$(date +%s)
tools/install-deps.sh

# Compiled objects are kept between runs, beside the other caches (ccache):
# a run compiles again only what changed since the last, in whatever clone.
# Paths below the clone are hashed relative to it, so another clone of the
# same sources finds the same objects.
CCACHE_DIR=${XDG_CACHE_HOME:-$HOME/.cache}/orbitrak/ccache
CCACHE_BASEDIR=$(pwd)
CCACHE_NOHASHDIR=true
CMAKE_C_COMPILER_LAUNCHER=ccache
CMAKE_CXX_COMPILER_LAUNCHER=ccache
export CCACHE_DIR CCACHE_BASEDIR CCACHE_NOHASHDIR CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER

logs=$(mktemp -d "${TMPDIR:-/tmp}/orbitrak-run-all-XXXXXX")
trap 'rm -rf "$logs"' EXIT
summary=$logs/summary

# --- Parts -------------------------------------------------------------------
# part NAME WHAT COMMAND...: runs COMMAND as the part NAME (one word), described
# by WHAT, and records how it went; adding a part to the run and its summary
# is one such line. Its output is shown as it comes and kept for the summary
# (why_failed). COMMAND runs where `set -e` does not hold: a function given
# here chains its commands with &&.
part() {
    name=$1
    what=$2
    shift 2
    if left_out "$name"; then
        echo "$name: skipped ($what): left out with ORBITRAK_SKIP" >>"$summary"
        return 0
    fi
    echo "=== $name: $what"
    log=$logs/$name.log
    started=$(date +%s)
    { "$@" 2>&1 || echo "exit status $?" >"$log.failed"; } | tee "$log"
    took="$(($(date +%s) - started)) s"
    if [ -f "$log.failed" ]; then
        why=$(why_failed "$log")
        echo "$name: FAILED in $took ($what), $(cat "$log.failed"): $why" >>"$summary"
    else
        echo "$name: passed in $took ($what)$(cat "$log.note" 2>/dev/null)" >>"$summary"
    fi
}

# left_out NAME: whether ORBITRAK_SKIP leaves out the part NAME.
left_out() {
    case ",${ORBITRAK_SKIP:-}," in
    *",$1,"*) return 0 ;;
    *) return 1 ;;
    esac
}

# The line of a failed part's output that says why: its last line that starts
# with FAIL, else the tests CTest lists as failed, else its last line that
# says error, else its last line.
why_failed() {
    grep '^FAIL' "$1" | tail -n 1 | grep . ||
        sed -n '/tests FAILED:/,/^$/s/^[[:space:]]*[0-9]* - //p' "$1" | tr '\n' ' ' | grep . ||
        grep -E '[Ee]rror' "$1" | tail -n 1 | grep . ||
        tail -n 1 "$1"
}

# skipped NAME WHAT WHY: a part that does not run here, as docs/testing.md says.
skipped() {
    echo "$1: skipped ($2): $3" >>"$summary"
}

# suite BUILD AT-ONCE CTEST-OPTIONS...: one CTest suite as the part $name,
# AT-ONCE tests at a time. A test that CTest reports as not run fails it: each
# build registers only the tests that apply to it. A test's line "WHAT not
# compared ..." or "WHAT not checked ..." (what it could not check here, and
# why) goes into the part's summary line.
suite() {
    suite_build=$1
    at_once=$2
    shift 2
    ctest_out=$logs/$name.ctest
    rm -f "$ctest_out.failed"
    { ctest --test-dir "$suite_build" --output-on-failure -j"$at_once" "$@" 2>&1 ||
        echo $? >"$ctest_out.failed"; } | tee "$ctest_out"
    grep -hE '^[^ ]+ not (compared|checked) ' "$suite_build/Testing/Temporary/LastTest.log" \
        2>/dev/null | sort -u | sed 's/^/; /' | tr -d '\n' >"$logs/$name.log.note"
    not_run=$(sed -n '/did not run:/,/^$/s/^[[:space:]]*[0-9]* - //p' "$ctest_out")
    failed=$(sed -n '/tests FAILED:/,/^$/s/^[[:space:]]*[0-9]* - //p' "$ctest_out")
    if [ -n "$not_run$failed" ]; then
        reason=$(grep '^FAIL: ' "$ctest_out" | tail -n 1)
        names=$(printf '%s\n%s\n' "$failed" "$not_run" | sed '/^$/d' | paste -sd ' ' -)
        echo "FAIL: $names${reason:+ - $reason}"
        return 1
    fi
    [ ! -f "$ctest_out.failed" ]
}

# shellcheck source=/dev/null # the system's own
release=$(. /etc/os-release && echo "$VERSION_CODENAME")

# The systems the later parts build against and run in: the ARM sysroots,
# the emulated handhelds and the fresh Debian systems. Each is made once and
# kept in ~/.cache/orbitrak; making them waits on Debian's archive and QEMU
# more than on the processor, so a first run makes them here, in the
# background, beside the builds and the suites, in three chains at once: in
# the order the parts need them, the handhelds' sysroots, and the handhelds'
# roots. Each maker holds a lock on what it makes: a part that needs one
# still being made waits for it, and one whose making failed here makes it
# again and says why. (The list is the parts' own; one that is missing here
# is made by its part.)
make_systems() {
    if [ "$release" != bookworm ]; then
        left_out "fresh-$release" || tests/debian/fresh_root.sh "$release"
        return
    fi
    {
        left_out arm || tools/make-arm-sysroot.sh "$(tools/make-arm-sysroot.sh --cache-dir)"
        left_out fresh-bookworm || tests/debian/fresh_root.sh bookworm
        left_out fresh-trixie || tests/debian/fresh_root.sh trixie
        left_out checks-trixie || tests/debian/tools_root.sh trixie
    } &
    if ! left_out portmaster; then
        tools/make-arm-sysroot.sh "$(tools/make-arm-sysroot.sh --cache-dir arm64)" arm64 &
        for handheld_release in bullseye trixie; do
            tests/portmaster/handheld_root.sh arm64 "$handheld_release"
        done &
    fi
    wait
}
make_systems >"$logs/systems.log" 2>&1 &
systems=$!
trap 'kill $systems $lane 2>/dev/null || true; rm -rf "$logs"' EXIT

# The desktop build, as a user runs it, and the device's platform built
# natively (buttons come in as joystick events only, frames are not held);
# warnings in the program's sources are errors here. Without them no part
# can run.
cmake -S . -B build -DORBITRAK_WERROR=ON
cmake --build build -j2
cmake -S . -B build-gp2x -DORBITRAK_PLATFORM=gp2x -DORBITRAK_WERROR=ON
cmake --build build-gp2x -j2
set_up_took=$(($(date +%s) - run_started))

# --- The second lane -----------------------------------------------------------
# The Debian package and its fresh systems, and the handhelds' port, wait on
# the disk, Debian's archive and QEMU more than on the processor, and need
# nothing of the other parts but the two builds above: they run one after
# another in a lane of their own, beside the suites, whose tests mostly wait
# on frames shown in real time; the sanitizers' suite and the checks in a
# Debian 13 system run there too. Their output is shown when the run ends.
#
# The Debian package, made as docs/debian.md says: lintian, its files, its menu
# entry and icons; then installed, run and purged in a fresh Debian system
# of this release (made once with debootstrap, kept in ~/.cache/orbitrak),
# and on Debian 12 also in a fresh Debian 13 system, as after an upgrade.
package() {
    rm -f build-deb/orbitrak_*.deb &&
        tools/make-deb.sh build-deb &&
        tests/debian/package_test.sh build-deb/orbitrak_*.deb
}
fresh() { # SUITE WHAT
    deb=$(ls build-deb/orbitrak_*.deb 2>/dev/null || true)
    if grep -q '^package: skipped' "$summary"; then
        skipped "fresh-$1" "$2" "the package was left out"
    elif [ -n "$deb" ]; then
        part "fresh-$1" "$2" tests/debian/fresh_system_test.sh "$deb" \
            build/tests/liborbitrak_test_driver.so "$1"
    else
        echo "fresh-$1: FAILED ($2): no package was made to install" >>"$summary"
    fi
}
second_lane() {
    part package "the Debian package, its files, its lintian report and its AppStream metadata" package
    fresh "$release" "the package in a fresh Debian $release system"
    if [ "$release" = bookworm ]; then
        fresh trixie "the Debian 12 package in a fresh Debian 13 system, as after an upgrade"
    else
        skipped fresh-bookworm "this release's package in a fresh Debian 12 system" \
            "a package made here needs a newer C library than Debian 12's"
    fi

    # Everything built with AddressSanitizer and UndefinedBehaviorSanitizer,
    # and the whole suite run under them, on the system's own SDL. (The
    # memcheck show, label "valgrind", runs in the suites.) Before the port:
    # a first run is still making the port's emulated systems meanwhile.
    part sanitizers "the suite under AddressSanitizer and UndefinedBehaviorSanitizer" \
        tests/sanitize.sh build-sanitize

    # The checks whose tools differ between releases, on Debian 12 also in a
    # Debian 13 system (tests/debian/release_checks.sh): the compilers'
    # warnings, the static analysis and both suites, on Debian 13's GCC,
    # Clang, clang-tidy, cppcheck, clang-format, shellcheck and sdl12-compat,
    # so that what only they find fails the run here too. Its system is the
    # fresh one with those tools installed (tests/debian/tools_root.sh), made
    # once, kept in ~/.cache/orbitrak and upgraded at most once a day. After
    # the sanitizers, as a first run makes its system meanwhile, after the
    # fresh ones; before the port, whose emulated systems it is still making.
    if [ "$release" = bookworm ]; then
        part checks-trixie "the warnings, the analysis and both suites in a Debian 13 system, on its tools" \
            tests/debian/release_checks.sh trixie
    else
        skipped checks-trixie "the warnings, the analysis and both suites in a Debian 13 system" \
            "made on Debian 12 only: this system's own parts run on its own tools"
    fi

    # The PortMaster port (tools/make-portmaster.sh) against its rules, and run
    # whole in emulated handhelds: a Debian 11 arm64 root (the oldest
    # glibc) and a Debian 13 arm64 root (the newest) under qemu-user-static,
    # kept in ~/.cache/orbitrak with the ARM sysroots. Its sysroot (Debian
    # 11's libraries and cross compiler) is made on Debian 12 only, as the
    # ARM check's is.
    if [ "$release" = bookworm ]; then
        part portmaster "the PortMaster port, run whole in emulated Debian 11 and 13 arm64 handhelds" \
            tests/portmaster/port_test.sh build/bin/orbitrak build/tests/liborbitrak_test_driver.so \
            build-portmaster-test
    else
        skipped portmaster "the PortMaster port in emulated handhelds" \
            "the handhelds' sysroots and cross compilers are made on Debian 12 only"
    fi
}
second_lane >"$logs/second-lane.log" 2>&1 &
lane=$!

# Both suites run on every SDL 1.2 implementation the system has: its own
# library, and sdl12-compat from the folder of Debian's libsdl1.2-compat
# where the system's own is the classic one (Debian 12). On Debian 13 the
# system's own is sdl12-compat. Each entry is NAME:LD_LIBRARY_PATH.
sdl_libdir=$(pkg-config --variable=libdir sdl)
compat_dir="$sdl_libdir/sdl12-compat"
if [ "$(readlink -f "$sdl_libdir/libSDL-1.2.so.0")" = \
    "$(readlink -f "$compat_dir/libSDL-1.2.so.0")" ]; then
    implementations="sdl12-compat:"
    for build in desktop device; do
        skipped "$build-classic" "the $build suite on the classic SDL 1.2" \
            "this system's SDL 1.2 is sdl12-compat, and it has no other"
    done
else
    implementations="classic: sdl12-compat:$compat_dir"
fi

# The desktop's tests mostly wait on shows played in real time, about half a
# core each: three at a time. The device program busy-waits between frames, as
# on the device, a core each: two at a time. The bounds of the timed tests are
# generous, and the idle and pacing ones measure the program's own time, not
# the machine's. The ARM check (label arm) is a part of its own.
for implementation in $implementations; do
    ORBITRAK_SDL_IMPLEMENTATION=${implementation%%:*}
    LD_LIBRARY_PATH=${implementation#*:}
    export ORBITRAK_SDL_IMPLEMENTATION LD_LIBRARY_PATH
    for build in build build-gp2x; do
        kind=desktop at_once=3
        [ "$build" = build ] || kind=device at_once=2
        library=$(ldd "$build/bin/"orbitrak* |
            sed -n 's/.*libSDL-1\.2\.so\.0 => \([^ ]*\).*/\1/p' | xargs readlink -f)
        part "$kind-$ORBITRAK_SDL_IMPLEMENTATION" \
            "the $kind suite on SDL 1.2 $ORBITRAK_SDL_IMPLEMENTATION, $library" \
            suite "$build" "$at_once" --label-exclude arm
    done
done
unset ORBITRAK_SDL_IMPLEMENTATION LD_LIBRARY_PATH

# The device program built for ARM and run under qemu-arm, on the SDL of its
# own sysroot, whatever the host's, and built on a stand-in toolchain laid out
# as Open2x installs it. Made from Debian 12's archive only.
if [ "$release" = bookworm ]; then
    part arm "the device program for ARM under qemu-arm, and on an Open2x-style toolchain" \
        suite build-gp2x 2 --label-regex '^arm$'
else
    skipped arm "the device program for ARM under qemu-arm" \
        "the ARM sysroot is made on Debian 12 only, the last release with the classic SDL 1.2"
fi

# The web page, built with emscripten (warnings as errors), in headless
# Chromium and Firefox ESR, its frames compared with the native frames of
# build-gp2x.
web() {
    emcmake cmake -S . -B build-web -DORBITRAK_PLATFORM=web -DORBITRAK_WERROR=ON >/dev/null &&
        tests/web/run.sh build-web build-gp2x
}
part web "the web page in headless Chromium and Firefox ESR" web

# The program's sources built with other flags and compilers: no warning.
part warnings "the sources with other flags and compilers, no warning" \
    tests/warnings.sh build-warnings

# Static analysis of src/ (clang-tidy, cppcheck), the formatting of every
# C++ file (clang-format) and every shell script (shellcheck).
part analysis "clang-tidy, cppcheck, clang-format and shellcheck" tests/static-analysis.sh \
    build-analysis

wait $lane || true
echo "=== the second lane: the package, its fresh systems, the sanitizers, the checks in Debian 13 and the handhelds' port"
cat "$logs/second-lane.log"
echo "=== summary"
cat "$summary"
passed=$(grep -c ': passed' "$summary" || true)
failed=$(grep -c ': FAILED' "$summary" || true)
skipped=$(grep -c ': skipped' "$summary" || true)
echo "parts: $passed passed, $failed failed, $skipped skipped; in $(($(date +%s) - run_started)) s, of which $set_up_took s installing packages and making the first two builds"
[ "$failed" -eq 0 ]
