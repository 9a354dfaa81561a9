#!/usr/bin/env bash
# Start-up benchmark: kavul (startup_driver, on the engine and data/app.so, as the host
# drives it) against a minimal Qt Quick window (startup_baseline), run in turn on one X
# display. Each run prints, in milliseconds after process start, when its window was
# mapped and when its first frame was on screen. Prints each side's medians and the
# medians of the pairwise ratios; targets: frame on screen below 1.3, mapped below 1.5.
#   bench/startup/run.sh [build dir] [runs]      (needs DISPLAY, or starts Xvfb)
# KAVUL_STARTUP_ARGS: extra driver arguments, e.g. another data folder, or --callback to
# time the first-frame callback alone (no window shown).
# KAVUL_STARTUP_SERVERS: a number of saved servers to start with (default none).
# KAVUL_IDLE_MS: also stay idle that long after the first frame and compare the resident
# memory then (target below 1.4).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-${KAVUL_BUILD_DIR:-build}}")
runs=${2:-11}
# shellcheck disable=SC2206
driver=("$build/bench/startup_driver" ${KAVUL_STARTUP_ARGS:-})
baseline=("$build/bench/startup_baseline")

# shellcheck source=../common/bench.sh
. bench/common/bench.sh
home=$work
# The application keeps its store under the home folder: give it a scratch one.
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache
if [ -n "${KAVUL_STARTUP_SERVERS:-}" ]; then
    mkdir -p "$home/Documents"
    awk -v n="$KAVUL_STARTUP_SERVERS" 'BEGIN {
        printf "{\"servers\":["
        for (i = 0; i < n; i++) {
            if (i) printf ","
            printf "{\"id\":\"s%d\",\"name\":\"Server %d\",\"remark\":\"Server %d\",\"scheme\":\"http\",\"host\":\"10.0.%d.%d\",\"port\":8096,\"username\":\"u\",\"userId\":\"u%d\",\"serverKey\":\"k%d\"}", i, i, i, int(i / 250), i % 250 + 1, i, i
        }
        printf "]}\n"
    }' >"$home/Documents/pelto.gs"
fi

# "<mapped> <frame>" of one run; the programs exit at their first frame on screen.
figures() {
    local out mapped frame
    local rss
    out=$("$@" 2>/dev/null) || { echo "failed: $*" >&2; exit 1; }
    mapped=$(awk '/^window mapped/ { print $3; exit }' <<<"$out")
    frame=$(awk '/^(frame on screen|first frame) / { print $(NF - 4); exit }' <<<"$out")
    rss=$(awk '/^idle RSS/ { print $3 / 1024; exit }' <<<"$out")
    echo "${mapped:-0} ${frame:-0} ${rss:-0}"
}

# One unmeasured warm-up each (disk cache, fontconfig cache).
figures "${driver[@]}" >/dev/null
figures "${baseline[@]}" >/dev/null

am=() af=() bm=() bf=() rm_=() rf=() ar=() br=() rr=()
for _ in $(seq "$runs"); do
    read -r m1 f1 s1 < <(figures "${driver[@]}")
    read -r m2 f2 s2 < <(figures "${baseline[@]}")
    am+=("$m1") af+=("$f1") bm+=("$m2") bf+=("$f2") ar+=("$s1") br+=("$s2")
    rr+=("$(ratio "$s1" "$s2")")
    rm_+=("$(ratio "$m1" "$m2")")
    rf+=("$(ratio "$f1" "$f2")")
done
printf '%-26s %10s %10s %12s\n' "median" "mapped ms" "frame ms" "idle RSS MiB"
printf '%-26s %10s %10s %12s\n' "kavul" "$(median "${am[@]}")" "$(median "${af[@]}")" "$(median "${ar[@]}")"
printf '%-26s %10s %10s %12s\n' "minimal Qt Quick window" "$(median "${bm[@]}")" "$(median "${bf[@]}")" "$(median "${br[@]}")"
printf '%-26s %10s %10s %12s   (targets 1.5, 1.3 and 1.4; %d pairs)\n' "ratio" "$(median "${rm_[@]}")" \
    "$(median "${rf[@]}")" "$(median "${rr[@]}")" "$runs"
