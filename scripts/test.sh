#!/usr/bin/env bash
# Builds everything and runs every test. Tests that need a display run on an Xvfb server
# started here; the others use the offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build=${KAVUL_BUILD_DIR:-build}

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
done

ctest --test-dir "$build" --output-on-failure --parallel "${KAVUL_JOBS:-$(nproc)}" "$@"
# A whole run (no ctest options given) also runs the sanitized build's tests, on this display.
if [ $# -eq 0 ]; then
    scripts/test-sanitized.sh
fi
