#!/usr/bin/env bash
# scripts/run --demo cleans up whichever way it ends: Nubiron ending by
# itself, Ctrl-C (SIGINT to the script's process group, as a terminal sends
# it), SIGTERM or SIGHUP to the script, and the script killed outright. Each
# time Nubiron and the simulator must be gone and the demo folder removed.
# Nubiron and the simulator are the real programs (given as arguments) in a
# stand-in build folder; cmake is a stand-in that builds nothing.
#   demo_test.sh NUBIRON NUBIRON_SIM
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
nubiron="$1"
simulator="$2"
work="$(mktemp -d)"
passed=0 failed=0
cleanup() {
    pkill -KILL -f -- "$work/build/" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/build/tools" "$work/bin" "$work/tmp" "$work/run"
chmod 700 "$work/run"
ln -s "$nubiron" "$work/build/nubiron"
ln -s "$simulator" "$work/build/tools/nubiron-sim"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/cmake"
chmod +x "$work/bin/cmake"

# The pids of what the demo started (Nubiron and the simulator).
started() { pgrep -f -- "$work/build/" || true; }

# Waits (generously: only a failure waits long) until `cond` holds.
await() {
    local cond="$1"
    for _ in $(seq 600); do eval "$cond" && return 0; sleep 0.1; done
    return 1
}

# Nubiron holds the simulator's line: the demo is up.
demo_up() {
    local app dev
    app="$(pgrep -f -- "$work/build/nubiron" | head -n1)"
    [ -n "$app" ] || return 1
    dev="$(readlink -f "$work"/tmp/nubiron-demo.*/ttyNUBIRON 2>/dev/null)" || return 1
    [ -n "$dev" ] && ls -l "/proc/$app/fd" 2>/dev/null | grep -q -- "-> $dev\$"
}

all_gone() { [ -z "$(started)" ] && ! compgen -G "$work/tmp/nubiron-demo.*" >/dev/null; }

check() {
    local way="$1"
    (
        cd "$work"
        export PATH="$work/bin:$PATH" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/run" NUBIRON_BUILD_DIR="$work/build" QT_QPA_PLATFORM=offscreen
        exec setsid "$root/scripts/run" --demo >"$work/out.$way" 2>&1
    ) &
    local script=$!
    if ! await demo_up; then
        echo "FAILED $way: the demo did not come up"; cat "$work/out.$way"
        failed=$((failed + 1)); kill -KILL -- -"$script" 2>/dev/null; await all_gone; return
    fi
    case "$way" in
        nubiron-ends) kill -TERM "$(pgrep -f -- "$work/build/nubiron" | head -n1)" ;;
        ctrl-c) kill -INT -- -"$script" ;;
        sigterm) kill -TERM "$script" ;;
        sighup) kill -HUP "$script" ;;
        killed) kill -KILL "$script" ;;
    esac
    if await all_gone; then
        passed=$((passed + 1))
    else
        echo "FAILED $way: left behind: processes [$(started | tr '\n' ' ')], folders [$(ls -d "$work"/tmp/nubiron-demo.* 2>/dev/null | tr '\n' ' ')]"
        cat "$work/out.$way"
        failed=$((failed + 1))
        pkill -KILL -f -- "$work/build/" 2>/dev/null; rm -rf "$work"/tmp/*
    fi
    wait "$script" 2>/dev/null
}

for way in nubiron-ends ctrl-c sigterm sighup killed; do check "$way"; done
echo "demo clean-up: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
