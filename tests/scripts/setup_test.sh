#!/usr/bin/env bash
# The README's two set-up commands on a machine that lacks packages: the real
# scripts/run and scripts/test (which run under set -euo pipefail) against
# the real dpkg-query reading a copy of this machine's package database with
# two packages taken out. Only apt-get and cmake are stand-ins: apt-get
# records what it was asked to install, cmake records its calls and leaves
# a program behind that says it was started.
#
# As root both scripts must install exactly the two packages and go on to
# build (and run starts the program); as a user without sudo they must name
# the packages and the command, then stop with a non-zero status before any
# package tool or build runs.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
passed=0 failed=0 skipped=0

if ! command -v dpkg-query >/dev/null 2>&1 || [ ! -r /var/lib/dpkg/status ]; then
    echo "SKIPPED: no dpkg package database on this machine"
    exit 0
fi
. "$root/scripts/deps.sh"
# Two packages the scripts ask for, taken out of the copied database.
gone="qt6-base-dev qt6-serialport-dev"

admin="$work/dpkg"
mkdir -p "$admin/updates" "$admin/info"
awk -v gone=" $gone " '
    BEGIN { RS = ""; ORS = "\n\n" }
    { split($0, lines, "\n"); name = lines[1]; sub(/^Package: /, "", name)
      if (index(gone, " " name " ") == 0) print }' /var/lib/dpkg/status >"$admin/status"
for p in $gone; do
    if DPKG_ADMINDIR="$admin" dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -qx installed; then
        echo "FAILED: $p is still installed in the reduced package database"
        exit 1
    fi
done

stubs="$work/bin"
mkdir -p "$stubs"
cat >"$stubs/apt-get" <<'STUB'
#!/bin/bash
echo "apt-get $*" >>"$CALLS"
STUB
cat >"$stubs/cmake" <<'STUB'
#!/bin/bash
echo "cmake $*" >>"$CALLS"
# A configure call names its build folder after -B: make it, with a program
# in it, as the real build would.
while [ $# -gt 0 ]; do
    if [ "$1" = -B ]; then
        mkdir -p "$2"
        printf '#!/bin/sh\necho "nubiron started $*" >>"$CALLS"\n' >"$2/nubiron"
        chmod +x "$2/nubiron"
    fi
    shift
done
STUB
chmod 755 "$stubs"/*

# A PATH without sudo: this machine's PATH folders, each mirrored without it,
# so "a user without sudo" holds whether or not sudo is installed here.
nosudo="$work/nosudo"
mkdir -p "$nosudo"
IFS=: read -r -a pathdirs <<<"$PATH"
for d in "${pathdirs[@]}"; do
    [ -d "$d" ] || continue
    for f in "$d"/*; do
        n="${f##*/}"
        [ "$n" = sudo ] && continue
        [ -x "$f" ] && [ ! -e "$nosudo/$n" ] && ln -s "$f" "$nosudo/$n"
    done
done

# as_user CMD...: runs CMD as an ordinary user. As root that is "nobody";
# otherwise the caller already is one.
as_user() {
    if [ "$(id -u)" -eq 0 ]; then
        setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"
    else
        "$@"
    fi
}
# as_root CMD...: runs CMD with user id 0 (a user namespace when not root).
as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else unshare -r -- "$@"; fi
}

# run WHO SCRIPT: runs the real script with a fresh build folder; leaves
# its status, output and the recorded calls.
run() {
    local who="$1" script="$2"
    local record="$work/calls-$who-$script" build="$work/build-$who-$script"
    rm -rf "$record" "$build" "$build-sanitize"
    : >"$record"
    chmod 666 "$record"
    mkdir -p "$work/tmp-$who" && chmod 777 "$work/tmp-$who"
    out="$("as_$who" env -i HOME="$work/tmp-$who" TMPDIR="$work/tmp-$who" \
        PATH="$stubs:$nosudo" DPKG_ADMINDIR="$admin" CALLS="$record" QT_QPA_PLATFORM=offscreen \
        NUBIRON_BUILD_DIR="$build" NUBIRON_SANITIZE_BUILD_DIR="$build-sanitize" \
        bash "$root/scripts/$script" 2>&1)"
    status=$?
    calls="$(cat "$record")"
}
check() {
    if eval "$2"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $1"
        echo "  status: $status"
        echo "  output: $out"
        echo "  calls: $calls"
    fi
}

install_line="apt-get install -y -qq $gone"
for script in run test; do
    if as_root true 2>/dev/null; then
        run root "$script"
        check "root, scripts/$script: installs the two missing packages" \
            '[[ "$calls" == *"apt-get update -qq"* ]] && [[ "$calls" == *"$install_line"* ]] &&
             [ "$(grep -c "^apt-get install" <<<"$calls")" -eq 1 ]'
        check "root, scripts/$script: goes on to build after installing" \
            '[[ "$calls" == *"$install_line"*"cmake --build"* ]]'
    else
        skipped=$((skipped + 1))
        echo "SKIPPED: root, scripts/$script (not root and no user namespaces)"
    fi
    if [ "$script" = run ] && as_root true 2>/dev/null; then
        check "root, scripts/run: starts the program it built" \
            '[ $status -eq 0 ] && [[ "$calls" == *"cmake --build"*"nubiron started"* ]]'
    fi
    if [ "$script" = test ] && as_root true 2>/dev/null; then
        check "root, scripts/test: builds the sanitizer folder too and succeeds" \
            '[ $status -eq 0 ] && [ "$(grep -c "^cmake --build" <<<"$calls")" -eq 2 ]'
    fi

    if as_user test -r "$root/scripts/$script"; then
        run user "$script"
        check "user without sudo, scripts/$script: names the packages and the command, stops" \
            '[ $status -ne 0 ] && [ -z "$calls" ] && [[ "$out" == *"$gone"* ]] &&
             [[ "$out" == *"apt-get install -y $gone"* ]] && [[ "$out" != *"command not found"* ]]'
    else
        skipped=$((skipped + 1))
        echo "SKIPPED: user, scripts/$script (the checkout cannot be read by an ordinary user)"
    fi
done

echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
