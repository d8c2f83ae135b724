#!/bin/sh
# The checks whose tools differ between Debian releases, on the tools of
# RELEASE: the compilers' warnings (tests/warnings.sh), the static analysis
# (tests/static-analysis.sh: clang-tidy, cppcheck, clang-format, shellcheck),
# and the desktop and device suites on the release's SDL 1.2. On another
# release it runs itself in RELEASE's system (tools_root.sh), so that a
# finding only RELEASE's tools make fails here too. Its builds are
# build-RELEASE-*, beside the others; every check runs, and each failed one
# says what failed with its first error.
# Usage: tests/debian/release_checks.sh RELEASE     RELEASE: e.g. trixie
set -u
cd "$(dirname "$0")/../.." || exit 1
. tools/lib/shell.sh

if [ $# -ne 1 ]; then
    echo "usage: $0 RELEASE" >&2
    exit 2
fi
suite=$1
# shellcheck source=/dev/null # the system's own
here=$(. /etc/os-release && echo "$VERSION_CODENAME")
logs=$(mktemp -d "${TMPDIR:-/tmp}/orbitrak-release-checks-XXXXXX")
trap 'rm -rf "$logs"' EXIT
if [ "$here" != "$suite" ]; then
    say "the $suite system with the checks' tools"
    tests/debian/tools_root.sh "$suite" >"$logs/root.log" 2>&1 || {
        cat "$logs/root.log"
        stop "no $suite system to run the checks in: $(tail -n 1 "$logs/root.log")"
    }
    cat "$logs/root.log"
    tests/debian/tools_root.sh "$suite" -- tests/debian/release_checks.sh "$suite"
    exit
fi
# shellcheck source=/dev/null # the system's own
system="Debian $(. /etc/os-release && echo "$VERSION_ID") ($suite)"

# check NAME WHAT COMMAND...: runs COMMAND, shown as it goes; if it fails, a
# FAIL line names WHAT and the first finding of its output (a compiler's or
# analyser's FILE:LINE:COLUMN: line, CMake's error or a FAIL line), else
# its last line. The first check that failed is said again at the end, with
# the others' names, as the line the test run's summary shows.
first_failure=""
others_failed=""
check() {
    name=$1
    what=$2
    shift 2
    say "$what"
    { "$@" 2>&1 || echo $? >"$logs/$name.failed"; } | tee "$logs/$name.log"
    if [ -f "$logs/$name.failed" ]; then
        first=$(grep -m 1 -E '^[^ ]+:[0-9]+:[0-9]+: |CMake Error|^FAIL' "$logs/$name.log" ||
            tail -n 1 "$logs/$name.log")
        failure="$what in $system, exit status $(cat "$logs/$name.failed"): $first"
        fail "$failure"
        if [ -z "$first_failure" ]; then
            first_failure=$failure
        else
            others_failed="$others_failed, $name"
        fi
    fi
}

say "$system: $(gcc --version | head -n 1); $(clang --version | head -n 1)"
check warnings "the compilers' warnings" tests/warnings.sh "build-$suite-warnings"
check analysis "the static analysis" tests/static-analysis.sh "build-$suite-analysis"

# The desktop and device builds as tests/run-all.sh makes them, and their
# suites as it runs them: the desktop's three tests at a time, the device's
# two, every registered test run.
sdl_version=$(pkg-config --modversion sdl)
case $sdl_version in
1.2.1[0-5]) implementation=classic ;;
*) implementation=sdl12-compat ;; # from 1.2.50
esac
suite_of() { # BUILD PLATFORM AT-ONCE
    cmake -S . -B "$1" -DORBITRAK_PLATFORM="$2" -DORBITRAK_WERROR=ON >/dev/null || return 1
    if ! cmake --build "$1" -j2 >"$1/build.log" 2>&1; then
        cat "$1/build.log"
        return 1
    fi
    ORBITRAK_SDL_IMPLEMENTATION=$implementation ctest --test-dir "$1" --output-on-failure \
        -j"$3" --label-exclude arm >"$1/ctest.log" 2>&1
    status=$?
    cat "$1/ctest.log"
    not_passed=$(sed -n '/tests FAILED:\|did not run:/,/^$/s/^[[:space:]]*[0-9]* - //p' \
        "$1/ctest.log" | paste -sd ' ' -)
    [ -z "$not_passed" ] || {
        echo "FAIL: $not_passed"
        return 1
    }
    return "$status"
}
check desktop "the desktop suite on SDL 1.2 $implementation $sdl_version" \
    suite_of "build-$suite" desktop 3
check device "the device suite on SDL 1.2 $implementation $sdl_version" \
    suite_of "build-$suite-gp2x" gp2x 2

[ -z "$first_failure" ] ||
    echo "FAIL: $first_failure${others_failed:+ (also failed:${others_failed#,})}" >&2
finish "the checks in $system"
