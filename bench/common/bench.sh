# Shared by the whole-process benchmarks (sourced): a scratch folder in $work, an X display
# (DISPLAY, or an Xvfb of its own on a free number), both removed on exit; the median of
# numbers; the ratio of two numbers.
work=$(mktemp -d)
xvfb_pid=""
bench_cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; rm -rf "$work"; }
trap bench_cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
    display=:$((500 + RANDOM % 400))
    while [ -e "/tmp/.X11-unix/X${display#:}" ]; do display=:$((500 + RANDOM % 400)); done
    Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
    export DISPLAY=$display
fi
unset QT_QPA_PLATFORM QT_QUICK_BACKEND

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v x="$1" -v y="$2" 'BEGIN { printf "%.4f", (y > 0 ? x / y : 0) }'; }
