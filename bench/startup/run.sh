#!/usr/bin/env bash
# Start-up benchmark: kavul against a minimal Qt Quick window (startup_baseline: one
# Rectangle, one Text), run pair by pair on one X display, with each saved-server count of
# KAVUL_STARTUP_SERVERS in turn. Each pair measures both sides twice:
# - from inside (startup_driver on the engine and data/app.so, as the host drives it): when
#   the window was mapped and when the first frame holding the first route's page was
#   swapped, in milliseconds after process start;
# - from outside (screen_watch around the real `kavul` program): from the exec to the first
#   capture of the mapped window that shows more than one colour, polled every 5 ms.
# Every side has a home folder of its own that keeps its caches from unmeasured warm-up
# runs. Prints each side's medians and the medians of the pairwise ratios; targets: on screen
# from outside and frame on screen below 1.3, mapped below 1.5. See README.md.
#   bench/startup/run.sh [build dir] [pairs]     (needs DISPLAY, or starts Xvfb)
# KAVUL_STARTUP_SERVERS: saved-server counts to start with (default "5 500").
# KAVUL_STARTUP_INSIDE=0: only the figures from outside.
# KAVUL_STARTUP_ARGS: extra driver arguments, e.g. another data folder, or --callback to
# time the first-frame callback alone (no window shown).
# KAVUL_STARTUP_OTHER: another build folder whose `kavul` is watched from outside in each
# pair as well (own home folder), for a before-and-after under the same load.
# KAVUL_IDLE_MS: also stay idle that long after the first frame and compare the resident
# memory then (target below 1.4).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-${KAVUL_BUILD_DIR:-build}}")
runs=${2:-15}
counts=${KAVUL_STARTUP_SERVERS-5 500}
inside=${KAVUL_STARTUP_INSIDE:-1}
other=${KAVUL_STARTUP_OTHER:+$(realpath "$KAVUL_STARTUP_OTHER")}
# shellcheck disable=SC2206
driver=("$build/bench/startup_driver" ${KAVUL_STARTUP_ARGS:-})
baseline=("$build/bench/startup_baseline")
watch=("$build/bench/screen_watch" --poll-ms 5 --timeout-ms 60000)

# shellcheck source=../common/bench.sh
. bench/common/bench.sh

# `at <home> command...`: the command with its home, configuration and cache folders there.
at() {
    local home=$1
    shift
    env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_CACHE_HOME="$home/.cache" "$@"
}

# The store of a home folder with that many saved servers (none for 0).
write_servers() {
    local home=$1 n=$2
    mkdir -p "$home/Documents"
    [ "$n" -gt 0 ] || return 0
    awk -v n="$n" 'BEGIN {
        printf "{\"servers\":["
        for (i = 0; i < n; i++) {
            if (i) printf ","
            printf "{\"id\":\"s%d\",\"name\":\"Server %d\",\"remark\":\"Server %d\",\"scheme\":\"http\",\"host\":\"10.0.%d.%d\",\"port\":8096,\"username\":\"u\",\"userId\":\"u%d\",\"serverKey\":\"k%d\"}", i, i, i, int(i / 250), i % 250 + 1, i, i
        }
        printf "]}\n"
    }' >"$home/Documents/pelto.gs"
}

# "<mapped> <frame> <rss>" of one run from inside; the programs exit at their first frame.
figures() {
    local out mapped frame rss
    out=$("$@" 2>/dev/null) || { echo "failed: $*" >&2; exit 1; }
    mapped=$(awk '/^window mapped/ { print $3; exit }' <<<"$out")
    frame=$(awk '/^(frame on screen|first frame) / { print $(NF - 4); exit }' <<<"$out")
    rss=$(awk '/^idle RSS/ { print $3 / 1024; exit }' <<<"$out")
    echo "${mapped:-0} ${frame:-0} ${rss:-0}"
}

# "<mapped> <first non-blank frame>" of one run watched from outside: `seen at <home> command...`.
seen() {
    local out
    out=$("$1" "$2" "${watch[@]}" "${@:3}" 2>"$work/watch.err") || { echo "failed: $*" >&2; grep screen_watch "$work/watch.err" >&2; exit 1; }
    awk '/^window mapped/ { m = $3 } /^first non-blank frame/ { f = $4 } END { print m + 0, f + 0 }' <<<"$out"
}

# Unmeasured warm-up runs watched from outside: `warm at <home> command...`. Each stays open
# a while after its first frame, so that the caches the program writes from threads of its own
# (Mesa's shader cache) are complete in its home, as after a few starts of the user's; a run
# killed at its first frame loses the entries still being written.
warm() {
    local _
    for _ in 1 2; do
        "$1" "$2" "${watch[@]}" --linger-ms 1500 "${@:3}" >/dev/null 2>"$work/watch.err" || { echo "failed: $*" >&2; exit 1; }
    done
}

row() { printf '%-34s %10s %10s %12s %12s\n' "$@"; }

for n in $counts; do
    khome=$work/kavul-$n bhome=$work/baseline-$n ohome=$work/other-$n
    write_servers "$khome" "$n"
    [ -z "$other" ] || { write_servers "$ohome" "$n"; warm at "$ohome" "$other/kavul"; }
    mkdir -p "$bhome"
    # Unmeasured warm-ups each: disk cache, fontconfig, QML and shader caches in each home.
    ((inside)) && figures at "$khome" "${driver[@]}" >/dev/null
    warm at "$khome" "$build/kavul"
    ((inside)) && figures at "$bhome" "${baseline[@]}" >/dev/null
    warm at "$bhome" "${baseline[@]}" --stay

    am=() af=() bm=() bf=() ar=() br=() rm_=() rf=() rr=() ks=() bs=() rs=() os=() ors=() kos=() pair=0
    for _ in $(seq "$runs"); do
        if ((inside)); then
            read -r m1 f1 s1 < <(figures at "$khome" "${driver[@]}")
            read -r m2 f2 s2 < <(figures at "$bhome" "${baseline[@]}")
            am+=("$m1") af+=("$f1") bm+=("$m2") bf+=("$f2") ar+=("$s1") br+=("$s2")
            rm_+=("$(ratio "$m1" "$m2")") rf+=("$(ratio "$f1" "$f2")") rr+=("$(ratio "$s1" "$s2")")
        fi
        # Who starts first turns with each pair: pairs that started kavul first read a ratio
        # 4 % above those that started the bare window first (30 pairs each).
        sides=(kavul baseline)
        [ -z "$other" ] || sides+=(other)
        for ((turn = 0; turn < ${#sides[@]}; turn++)); do
            case ${sides[(pair + turn) % ${#sides[@]}]} in
            kavul) read -r _ v1 < <(seen at "$khome" "$build/kavul") ;;
            baseline) read -r _ v2 < <(seen at "$bhome" "${baseline[@]}" --stay) ;;
            other) read -r _ v3 < <(seen at "$ohome" "$other/kavul") ;;
            esac
        done
        pair=$((pair + 1))
        ks+=("$v1") bs+=("$v2") rs+=("$(ratio "$v1" "$v2")")
        [ -z "$other" ] || os+=("$v3") ors+=("$(ratio "$v3" "$v2")") kos+=("$(ratio "$v1" "$v3")")
    done
    echo "$n saved servers, medians of $runs interleaved pairs"
    row "" "on screen" "mapped" "frame" "idle RSS"
    row "" "ms (outside)" "ms" "ms" "MiB"
    if ((inside)); then
        row "kavul" "$(median "${ks[@]}")" "$(median "${am[@]}")" "$(median "${af[@]}")" "$(median "${ar[@]}")"
        row "minimal Qt Quick window" "$(median "${bs[@]}")" "$(median "${bm[@]}")" "$(median "${bf[@]}")" "$(median "${br[@]}")"
        row "ratio" "$(median "${rs[@]}")" "$(median "${rm_[@]}")" "$(median "${rf[@]}")" "$(median "${rr[@]}")"
        echo "(targets: on screen 1.3, mapped 1.5, frame 1.3, idle RSS 1.4)"
    else
        row "kavul" "$(median "${ks[@]}")" - - -
        row "minimal Qt Quick window" "$(median "${bs[@]}")" - - -
        row "ratio" "$(median "${rs[@]}")" - - -
        echo "(target: on screen 1.3)"
    fi
    if [ -n "$other" ]; then
        row "kavul of $other" "$(median "${os[@]}")" - - -
        row "its ratio" "$(median "${ors[@]}")" - - -
        row "this kavul / that kavul" "$(median "${kos[@]}")" - - -
    fi
done
