# shellcheck shell=sh
# What the project's shell scripts share, written once. A script sources it
# by its own folder, before any cd:
#   . "$(dirname "$0")/../../tools/lib/shell.sh"   (from tests/FOLDER/)
# A check prints FAIL lines naming what went wrong (tests/run-all.sh shows a
# failed part's last one in its summary), counts its failures and goes on,
# and ends with one line saying how it ended.

checks_started=$(date +%s)
failures=0

# say TEXT: progress, with the seconds since the script started.
say() {
    echo "[$(($(date +%s) - checks_started)) s] $*"
}

# fail TEXT: one check failed; the others still run.
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# stop TEXT: nothing more can be checked; status 1.
stop() {
    echo "FAIL: $*" >&2
    exit 1
}

# skip TEXT: the checks do not apply on this system; status 77, the usual
# status of a skipped test.
skip() {
    echo "SKIPPED: $*"
    exit 77
}

# finish WHAT: the last line, after every check: status 1 with the count of
# failed checks, else that all of WHAT's checks passed.
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures failed" >&2
        exit 1
    fi
    echo "$1: all checks passed"
}

# install_packages PACKAGE...: installs Debian's packages with apt-get, as
# root (through sudo for a user), waiting for another installation to
# finish instead of failing on its lock.
install_packages() {
    echo "Installing: $*"
    as_root=""
    [ "$(id -u)" -eq 0 ] || as_root=sudo
    $as_root apt-get -o DPkg::Lock::Timeout=600 update -qq
    DEBIAN_FRONTEND=noninteractive $as_root apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
        --no-install-recommends "$@"
}

# arm_sysroot SOURCE_DIR: the armel sysroot of the ARM checks, from its cache
# or made (tools/make-arm-sysroot.sh; ORBITRAK_ARM_SYSROOT_DIR names another
# folder), with the emulator and cross compiler that use it; sets
# sysroot_dir and sysroot, or stops saying what is missing.
arm_sysroot() {
    for tool in qemu-arm arm-linux-gnueabi-g++; do
        command -v $tool >/dev/null ||
            stop "$tool is not installed (tools/install-deps.sh installs qemu-user and g++-arm-linux-gnueabi)"
    done
    sysroot_dir=${ORBITRAK_ARM_SYSROOT_DIR:-$("$1/tools/make-arm-sysroot.sh" --cache-dir)}
    sysroot_status=0
    "$1/tools/make-arm-sysroot.sh" "$sysroot_dir" || sysroot_status=$?
    [ $sysroot_status -ne 3 ] || stop "Debian's archive cannot be reached to make the sysroot in $sysroot_dir"
    [ $sysroot_status -ne 4 ] || stop "the ARM sysroot is made on Debian 12 only, which has the classic SDL 1.2"
    [ $sysroot_status -eq 0 ] || stop "the ARM sysroot could not be made in $sysroot_dir (status $sysroot_status)"
    # shellcheck disable=SC2034 # the caller's
    sysroot=$sysroot_dir/sysroot
}
