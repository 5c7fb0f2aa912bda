#!/usr/bin/env bash
# Memory that stops growing, as peak resident sizes of whole processes. Not a
# test: it prints the figures against their goals.
#
#   - a monkey run of 1,000,000 events against one of 100,000 (the same seed):
#     `oxyra --headless --monkey N --seed S`; goal: at most 1.15 times
#   - every page of the English course read in turn, every frame drawn
#     (bench/course_pages/read_english.txt through oxyra_scripted_game), on the
#     default phone and on an iPad; goal: under 80 MB each
#
#   bench/memory.sh [BUILD_DIR] [SEED]      (default: build, seed 7)
#
# Needs GNU time (/usr/bin/time, Debian package "time").
set -euo pipefail
build=${1:-build}
seed=${2:-7}
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# The peak resident size of a command, in MB.
peak_mb() {
    local out=$1
    shift
    /usr/bin/time -f %M -o "$dir/rss" "$@" >"$out" 2>&1 || {
        echo "failed: $*" >&2
        tail -5 "$out" >&2
        exit 1
    }
    awk '{ printf "%.1f", $1 / 1024 }' "$dir/rss"
}

small=$(peak_mb "$dir/monkey-small.txt" "$build/oxyra" --headless --monkey 100000 --seed "$seed")
large=$(peak_mb "$dir/monkey-large.txt" "$build/oxyra" --headless --monkey 1000000 --seed "$seed")
ratio=$(awk -v a="$large" -v b="$small" 'BEGIN { printf "%.3f", a / b }')
echo "monkey, seed $seed: peak $small MB after 100,000 events, $large MB after 1,000,000: ratio $ratio (goal: at most 1.15)"

read_course() {  # a name, then device options
    local name=$1
    shift
    peak_mb "$dir/course-$name.txt" "$build/bench/oxyra_scripted_game" "$here/course_pages/read_english.txt" \
        --seed 1 --documents "$dir/docs-$name" --temp "$dir/tmp-$name" "$@"
}
phone=$(read_course phone)
ipad=$(read_course ipad --device-model iPad --pixels 1536x2048)
echo "the English course read page by page: peak $phone MB on the phone (640 x 1136), $ipad MB on an iPad (1536 x 2048) (goal: under 80 MB each)"
