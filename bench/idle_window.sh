#!/usr/bin/env bash
# CPU and memory of the app in a real window on the main menu (the terms
# already accepted, as for any returning user): during the menu's entry
# animation alone, from its first frame shown until every row is in place and
# nothing moves (the process's own accounting, start-up left out), and then
# while the menu stands still, when the window must sleep. Runs under Xvfb
# (software drawing; needs xvfb-run, Debian package xvfb). Not a test: it
# prints figures.
#
#   bench/idle_window.sh [BUILD_DIR]      (default: build)
set -euo pipefail
build=${1:-build}
bin="$build/bench/oxyra_first_frame"
docs=$(mktemp -d)
# Whatever way the script ends, the window it started goes (xvfb-run then ends
# its X server); only this run's window has this documents folder.
trap 'pkill -f -- "--documents $docs/app" 2>/dev/null; rm -rf "$docs"' EXIT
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

# Shows the terms once, headless, so that the window opens on the menu itself.
printf 'wait 100\n' >"$docs/accept.txt"
"$build/oxyra" --headless --script "$docs/accept.txt" --documents "$docs/app" >/dev/null

xvfb-run -a -s "-screen 0 1280x1024x24" "$bin" --entry --documents "$docs/app" >"$docs/out" 2>/dev/null &
wrapper=$!
for _ in $(seq 300); do
    grep -q '^entry ' "$docs/out" && break
    sleep 0.1
done
read -r _ cpu wall < <(grep '^entry ' "$docs/out") || { echo "the window never reported its animation" >&2; exit 1; }
pid=$(pgrep -n -f "^$bin --entry --documents $docs/app")
sleep 0.5
still=$(measure "$pid" 5)
rss=$(awk '/VmRSS/ {printf "%.0f", $2 / 1024}' "/proc/$pid/status")
threads=$(awk '/Threads/ {print $2}' "/proc/$pid/status")
kill "$pid" 2>/dev/null || true
wait "$wrapper" 2>/dev/null || true
awk -v c="$cpu" -v w="$wall" 'BEGIN { printf "entry animation: %.1f %% of a core over its %.0f ms (goal <= 25)\n", 100 * c / w, w }'
echo "still main menu: ${still} % of a core over 5 s (goal <= 2)"
echo "resident memory: ${rss} MB, ${threads} threads (goal <= 80 MB)"
echo "(load $(cut -d' ' -f1 /proc/loadavg))"
