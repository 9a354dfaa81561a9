#!/usr/bin/env bash
# Playback benchmark: kavul's libmpv player screen (bench_playback) with the default player
# settings, against the mpv command-line player (Debian package mpv) on the same loopback
# HTTP stream with the same user agent ("kavul"), both in a 1280 x 720 window with no sound
# device and software decoding, run pair by pair on one X display. Each run is measured from
# outside in the same way: CPU time (user + system) and resident memory of the process
# between SETTLE and SETTLE + SPAN seconds after its start. Prints medians of CPU %, RSS and
# of the pairwise ratios; targets: CPU at most 1.0, RSS at most 1.25.
#   bench/playback/run.sh [build dir] [runs] [clip]   (needs DISPLAY, or starts Xvfb)
# Without a clip, one is made with ffmpeg: 30 s, 1920 x 1080 at 25 fps, H.264 and AAC.
# The clip streams from a child process of the bench (the fake server, not measured), so both
# players hold the stream's demuxer cache; a last row has mpv reading the file itself, which
# holds almost none of it. On a software rasteriser mpv refuses its OpenGL output and draws
# through SDL. The bench's server reports the clip's picture size, as a media server does;
# kavul sizes libmpv's decoder threads by it, and mpv runs with its own defaults.
set -euo pipefail
cd "$(dirname "$0")/../.."
src=$(pwd)
build=$(realpath "${1:-${KAVUL_BUILD_DIR:-build}}")
runs=${2:-5}
clip=${3:-}
settle=${SETTLE:-6}
span=${SPAN:-15}

# shellcheck source=../common/bench.sh
. bench/common/bench.sh
if [ -z "$clip" ]; then
    clip=$work/clip.mkv
    ffmpeg -loglevel error -y -f lavfi -i "testsrc2=size=1920x1080:rate=25:duration=30" \
        -f lavfi -i "sine=frequency=440:duration=30" \
        -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac "$clip"
fi

# The picture size, which the bench's server reports in the playback information.
size=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=s=x:p=0 "$clip" | head -n 1)

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

# "<cpu %> <rss MiB>" of one run of the command, measured over the span.
measure() {
    "$@" >/dev/null 2>&1 &
    local pid=$! c0 c1 rss
    sleep "$settle"
    c0=$(cpu_ticks "$pid")
    sleep "$span"
    c1=$(cpu_ticks "$pid")
    rss=$(rss_kib "$pid")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    awk -v a="$c0" -v b="$c1" -v t="$ticks" -v s="$span" -v r="$rss" 'BEGIN { printf "%.1f %.1f\n", 100 * (b - a) / t / s, r / 1024 }'
}

kavul=(env KAVUL_SOURCE_DIR="$src" HOME="$work" "$build/bench/bench_playback" "$clip" "$size")
mpv=(mpv --no-config --really-quiet --ao=null --hwdec=no --geometry=1280x720 --no-border --user-agent=kavul)

# The clip over loopback HTTP for the mpv rows, from the bench's own server.
coproc streamer { exec "$build/bench/bench_playback" --serve "$clip" "$size"; }
read -r port <&"${streamer[0]}"
stream="http://127.0.0.1:$port/videos/clip/stream.mkv"

ac=() ar=() bc=() br=() rc=() rr=() sc=() sr=() qc=() qr=()
for _ in $(seq "$runs"); do
    read -r c1 r1 < <(measure "${kavul[@]}")
    read -r c2 r2 < <(measure "${mpv[@]}" "$stream")
    read -r c3 r3 < <(measure "${mpv[@]}" "$clip")
    ac+=("$c1") ar+=("$r1") bc+=("$c2") br+=("$r2") sc+=("$c3") sr+=("$r3")
    rc+=("$(ratio "$c1" "$c2")")
    rr+=("$(ratio "$r1" "$r2")")
    qc+=("$(ratio "$c1" "$c3")")
    qr+=("$(ratio "$r1" "$r3")")
done
kill "$streamer_PID" 2>/dev/null || true
printf '%-30s %10s %10s\n' "median over ${span} s of play" "CPU %" "RSS MiB"
printf '%-30s %10s %10s\n' "kavul libmpv player" "$(median "${ac[@]}")" "$(median "${ar[@]}")"
printf '%-30s %10s %10s\n' "mpv on the same HTTP stream" "$(median "${bc[@]}")" "$(median "${br[@]}")"
printf '%-30s %10s %10s   (targets 1.0 and 1.25, %d pairs)\n' "ratio" "$(median "${rc[@]}")" "$(median "${rr[@]}")" "$runs"
printf '%-30s %10s %10s\n' "mpv reading the file" "$(median "${sc[@]}")" "$(median "${sr[@]}")"
printf '%-30s %10s %10s\n' "ratio to that" "$(median "${qc[@]}")" "$(median "${qr[@]}")"
