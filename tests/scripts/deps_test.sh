#!/usr/bin/env bash
# scripts/deps.sh against stand-ins for the package tools: it touches no
# package tool when nothing is missing, installs what is missing as root or
# through sudo, and without sudo names the packages and the command instead.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
. "$root/scripts/deps.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passed=0 failed=0

# Stand-ins: dpkg-query reports every package installed except those in
# FAKE_MISSING; apt-get and sudo record their calls; id answers FAKE_UID.
stubs="$work/bin"
mkdir -p "$stubs"
ln -s "$(command -v env)" "$stubs/env"
cat >"$stubs/dpkg-query" <<'STUB'
#!/bin/bash
status=0
for p in "$@"; do
    case "$p" in -*) continue ;; esac
    case " $FAKE_MISSING " in
    *" $p "*) echo "dpkg-query: no packages found matching $p" >&2; status=1 ;;
    *) printf 'installed:%s ' "$p" ;;
    esac
done
exit $status
STUB
cat >"$stubs/apt-get" <<'STUB'
#!/bin/bash
echo "apt-get $*" >>"$CALLS"
STUB
cat >"$stubs/sudo-stub" <<'STUB'
#!/bin/bash
echo "sudo $1" >>"$CALLS"
exec "$@"
STUB
cat >"$stubs/id" <<'STUB'
#!/bin/bash
echo "$FAKE_UID"
STUB
chmod +x "$stubs"/*

# run NAME UID MISSING WITH_SUDO: runs nubiron_install_deps with only the
# stand-ins on PATH; leaves its status, output and the recorded calls.
run() {
    export CALLS="$work/calls" FAKE_UID="$2" FAKE_MISSING="$3"
    : >"$CALLS"
    rm -f "$stubs/sudo"
    [ "$4" = yes ] && ln -s "$stubs/sudo-stub" "$stubs/sudo"
    # Under the options the set-up scripts run with, so a status that would
    # end them ends this run too.
    out="$( (set -euo pipefail; PATH="$stubs"; nubiron_install_deps ${NUBIRON_TEST_PACKAGES:-}) 2>&1)"
    status=$?
    calls="$(cat "$CALLS")"
}
check() {
    if [ "$2" = true ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $1"; echo "  output: $out"; echo "  calls: $calls"; fi
}
ok() { if eval "$2"; then check "$1" true; else check "$1" false; fi; }

run "nothing missing" 1000 "" no
ok "nothing missing: no package tool, success" '[ $status -eq 0 ] && [ -z "$calls" ] && [ -z "$out" ]'

run "missing as root" 0 "qt6-serialport-dev libgtest-dev" no
ok "root installs exactly what is missing" \
   '[ $status -eq 0 ] && [ "$calls" = "apt-get update -qq
apt-get install -y -qq qt6-serialport-dev libgtest-dev" ]'

run "missing with sudo" 1000 "cmake" yes
ok "a user with sudo installs through it" \
   '[ $status -eq 0 ] && [ "$calls" = "sudo apt-get
apt-get update -qq
sudo env
apt-get install -y -qq cmake" ]'

run "missing without sudo" 1000 "cmake libbenchmark-dev" no
ok "a user without sudo gets the packages and the command, no package tool runs" \
   '[ $status -ne 0 ] && [ -z "$calls" ] && [[ "$out" == *"cmake libbenchmark-dev"* ]] &&
    [[ "$out" == *"apt-get install -y cmake libbenchmark-dev"* ]] && [[ "$out" != *"command not found"* ]]'

# Every name asked for is a real package of this machine's archive (a
# virtual name is never reported installed, so each run would install again).
if command -v dpkg-query >/dev/null 2>&1 && [ "$(dpkg-query -W -f='${db:Status-Status}' cmake 2>/dev/null)" = installed ]; then
    for p in $NUBIRON_PACKAGES ${NUBIRON_TEST_PACKAGES:-}; do
        ok "$p is installed under its own name" '[ "$(dpkg-query -W -f="\${db:Status-Status}" "$p" 2>/dev/null)" = installed ]'
    done
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
