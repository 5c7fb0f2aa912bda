#!/usr/bin/env bash
# CPU and memory of the app in a real window while nothing moves, and while
# the main menu plays its entry animation: the window must sleep on a still
# screen. Needs xvfb-run (Debian package xvfb). Not a test: it prints figures.
#
#   bench/idle_window.sh [build/oxyra]
set -euo pipefail
bin=${1:-build/oxyra}
docs=$(mktemp -d)
trap 'rm -rf "$docs"' EXIT
ticks=$(getconf CLK_TCK)

cpu_of() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Percent of one core used by pid $1 over $2 seconds.
measure() {
    local a b
    a=$(cpu_of "$1")
    sleep "$2"
    b=$(cpu_of "$1")
    awk -v a="$a" -v b="$b" -v t="$ticks" -v s="$2" 'BEGIN { printf "%.1f", 100 * (b - a) / t / s }'
}

run() {
    xvfb-run -a -s "-screen 0 1280x1024x24" "$bin" --documents "$docs" "$@" &
    local wrapper=$!
    local pid=""
    for _ in $(seq 50); do
        pid=$(pgrep -n -f "^$bin --documents $docs" || true)
        [ -n "$pid" ] && break
        sleep 0.1
    done
    echo "$pid $wrapper"
}

read -r pid wrapper < <(run)
animating=$(measure "$pid" 1.5)   # the menu's first 1.5 s: rows, bar and footer slide in
sleep 1.5
still=$(measure "$pid" 5)
rss=$(awk '/VmRSS/ {printf "%.0f", $2 / 1024}' "/proc/$pid/status")
threads=$(awk '/Threads/ {print $2}' "/proc/$pid/status")
kill "$pid" 2>/dev/null || true
wait "$wrapper" 2>/dev/null || true
echo "entry animation: ${animating} % of a core (goal <= 25)"
echo "still main menu: ${still} % of a core over 5 s (goal <= 2)"
echo "resident memory: ${rss} MB, ${threads} threads (goal <= 80 MB)"
