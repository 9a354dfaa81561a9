#!/usr/bin/env bash
# Renders every route of the program in a real 1280 x 720 window under Xvfb against the fake
# Emby server of the tests, in the light and the dark theme and in English and Chinese, to
# PNG files (<name>-<theme>-<en|zh>.png); fails when a page's main controls (app bar, title,
# back button, primary buttons) lie outside the window or have no size, when a label is
# elided, or when a label is drawn in other letters than its translation's.
#
#   scripts/screenshots.sh [output folder]     (default: <build>/artifacts/screens)
#
# Uses the X display in DISPLAY when there is one, else starts its own Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KAVUL_BUILD_DIR:-build}
out=${1:-$build/artifacts/screens}
tool=$build/tests/kavul_screens
[ -x "$tool" ] || cmake --build "$build" --target kavul_screens --parallel 3

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
    for n in $(seq 200 299); do
        [ -e "/tmp/.X11-unix/X$n" ] && continue
        Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        export DISPLAY=":$n"
        break
    done
    for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ] && break
        sleep 0.1
    done
fi

mkdir -p "$out"
status=0
for lang in English Chinese; do
    for theme in light dark; do
        QT_QPA_PLATFORM=xcb QT_QUICK_CONTROLS_STYLE=Material "$tool" "$out" "$theme" "$lang" || status=1
    done
done
exit $status
