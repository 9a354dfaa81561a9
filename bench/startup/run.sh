#!/usr/bin/env bash
# Start-up benchmark: time from process start to the first frame of the first route
# (startup_driver, on the engine and data/app.so) against a minimal Qt Quick window
# (startup_baseline), run in turn on one X display. Prints each side's median wall time
# and the median of the pairwise ratios; the target is a ratio below 1.5.
#   bench/startup/run.sh [build dir] [runs]      (needs DISPLAY, or starts Xvfb)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-${KAVUL_BUILD_DIR:-build}}")
runs=${2:-11}
# KAVUL_STARTUP_ARGS: extra driver arguments, e.g. "--shown" or another data folder.
# shellcheck disable=SC2206
driver=("$build/bench/startup_driver" ${KAVUL_STARTUP_ARGS:-})
baseline=("$build/bench/startup_baseline")

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
    display=:$((500 + RANDOM % 400))
    Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
    export DISPLAY=$display
fi
unset QT_QPA_PLATFORM QT_QUICK_BACKEND
# The application keeps its store under the home folder: give it a scratch one.
home=$(mktemp -d)
trap 'cleanup; rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache

# Wall milliseconds of one run; the programs exit at their first frame.
wall_ms() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}

# One unmeasured warm-up each (disk cache, fontconfig cache).
wall_ms "${driver[@]}" >/dev/null
wall_ms "${baseline[@]}" >/dev/null

a=() b=() r=()
for _ in $(seq "$runs"); do
    ta=$(wall_ms "${driver[@]}")
    tb=$(wall_ms "${baseline[@]}")
    a+=("$ta") b+=("$tb")
    r+=("$(awk -v x="$ta" -v y="$tb" 'BEGIN { printf "%.4f", x / y }')")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf 'kavul start-up  median %.1f ms\n' "$(awk -v u="$(median "${a[@]}")" 'BEGIN { print u / 1000 }')"
printf 'Qt Quick window median %.1f ms\n' "$(awk -v u="$(median "${b[@]}")" 'BEGIN { print u / 1000 }')"
printf 'ratio           median %s (target < 1.5, %d pairs)\n' "$(median "${r[@]}")" "$runs"
