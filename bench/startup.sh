#!/usr/bin/env bash
# Start-up to the first frame, whole processes, each paired with the least an
# SDL program does to show one frame with SDL's software renderer
# (bench/first_frame/sdl_first_frame.cpp): headless (the app's rasteriser into
# memory), and in a window under Xvfb (needs xvfb-run, Debian package xvfb).
# The two commands run in turn, N times each; each pair gives a ratio, and
# the medians are printed, so a machine whose speed drifts still gives a fair
# ratio. Not a test: it prints figures.
#
#   bench/startup.sh [BUILD_DIR] [N]      (defaults: build, 40)
set -euo pipefail
build=${1:-build}
runs=${2:-40}
here=$(cd "$(dirname "$0")" && pwd)
docs=$(mktemp -d)
trap 'rm -rf "$docs"' EXIT

# Wall time of one run of "$@", in ms (bash's own clock: no process is started to read it).
ms() {
    local t0=$EPOCHREALTIME
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    local t1=$EPOCHREALTIME
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) * 1000 }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# pair NAME "APP COMMAND" "BASELINE COMMAND": one warm-up each, then N pairs.
pair() {
    local name=$1 app=$2 base=$3 a b
    ms $app >/dev/null; ms $base >/dev/null
    : >"$docs/a" ; : >"$docs/b" ; : >"$docs/r"
    for _ in $(seq "$runs"); do
        a=$(ms $app); b=$(ms $base)
        echo "$a" >>"$docs/a"; echo "$b" >>"$docs/b"
        awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f\n", a / b }' >>"$docs/r"
    done
    printf '%-9s app %6.1f ms, SDL alone %6.1f ms (medians of %d): ratio %.2f (goal <= 1.5)\n' "$name" \
        "$(median <"$docs/a")" "$(median <"$docs/b")" "$runs" "$(median <"$docs/r")"
}

if [ "${OXYRA_STARTUP_IN_X:-}" != 1 ]; then
    pair headless "$build/oxyra --headless --script $here/first_frame/first_frame.txt --documents $docs/app" \
        "$build/bench/sdl_first_frame --headless"
    # The same script again inside one X server, for the window pair.
    OXYRA_STARTUP_IN_X=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build" "$runs"
else
    pair window "$build/bench/oxyra_first_frame --documents $docs/app" "$build/bench/sdl_first_frame"
fi
