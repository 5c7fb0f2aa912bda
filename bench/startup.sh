#!/usr/bin/env bash
# Start-up to the first frame, whole processes from their launch, each paired
# with the least an SDL program does to show one frame with SDL's software
# renderer (bench/first_frame/sdl_first_frame.cpp). Each program prints the
# clock when its frame exists and stops there; the figure is that time less
# the clock read here just before the launch, so neither's closing or exit
# counts. Timed, in one X server under Xvfb (software drawing; needs xvfb-run,
# Debian package xvfb):
#   - window: the first frame shown (after the window's present), against
#     SDL's one frame in a window of the same size; goal at most 1.2 times
#   - rows: the first frame shown in which every main-menu row is on screen
#     (they slide in one after another), against the same yardstick; no goal
# and without a display:
#   - headless: the first frame's pixels in memory, against SDL's one frame
#     into a surface of the same size; no goal
# The commands run in turn, N rounds; the medians are printed. Not a test.
#
#   bench/startup.sh [BUILD_DIR] [N]      (defaults: build, 40)
set -euo pipefail
build=${1:-build}
runs=${2:-40}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/pairs.sh"
docs=$(mktemp -d)
trap 'rm -rf "$docs"' EXIT

# Milliseconds from the launch of "$@" to the clock it prints.
to_frame() {
    local t0=$EPOCHREALTIME out
    out=$("$@" 2>/dev/null) || { echo "failed: $*" >&2; exit 1; }
    awk -v a="$t0" -v b="$out" 'BEGIN { printf "%.3f", (b - a) * 1000 }'
}

# The documents folder is kept between runs: after the warm-up the terms are
# accepted, and the main menu opens without them, as for any returning user.
app_window() { to_frame "$build/bench/oxyra_first_frame" --documents "$docs/app"; }
app_rows() { to_frame "$build/bench/oxyra_first_frame" --rows --documents "$docs/app"; }
sdl_window() { to_frame "$build/bench/sdl_first_frame"; }
app_headless() { to_frame "$build/bench/oxyra_first_frame" --headless --documents "$docs/app"; }
sdl_headless() { to_frame "$build/bench/sdl_first_frame" --headless; }

if [ "${OXYRA_STARTUP_IN_X:-}" != 1 ]; then
    before=$(load_now)
    pair "$runs" app_headless sdl_headless
    printf 'headless: app %6.1f ms, SDL alone %6.1f ms (medians of %d): ratio %.2f (no goal; load %s to %s)\n' \
        "${med[0]}" "${med[1]}" "$runs" "${ratio[1]}" "$before" "$(load_now)"
    OXYRA_STARTUP_IN_X=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build" "$runs"
else
    before=$(load_now)
    pair "$runs" app_window sdl_window app_rows
    printf 'window:   app %6.1f ms, SDL alone %6.1f ms (medians of %d): ratio %.2f (goal <= 1.2; load %s to %s)\n' \
        "${med[0]}" "${med[1]}" "$runs" "${ratio[1]}" "$before" "$(load_now)"
    # ratio[2] is window / rows; rows / SDL is taken pair by pair here too.
    awk -v r="${med[2]}" -v s="${med[1]}" -v q="${ratio[2]}" 'BEGIN {
        printf "rows:     app %6.1f ms to every main-menu row drawn (%.2f times the first frame shown; no goal)\n", r, 1 / q }'
fi
