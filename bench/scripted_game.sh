#!/usr/bin/env bash
# Peak resident memory of a fresh process through a whole scripted game
# (bench/scripted_game/whole_game.txt), every frame drawn as a window draws
# it, on each of the three device classes: the tall phone (the default,
# 640 x 1136), the iPhone (640 x 960) and the iPad (1536 x 2048). Not a test:
# it prints the figures (and fails when a game did not play to its end).
#
#   bench/scripted_game.sh [BUILD_DIR]      (default: build)
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
play() {  # a name, then device options
    local name=$1
    shift
    printf '%-8s ' "$name:"
    "$build/bench/oxyra_scripted_game" "$here/scripted_game/whole_game.txt" --seed 1 \
        --documents "$dir/docs-$name" --temp "$dir/tmp-$name" "$@"
}
play iphone5
play iphone --device-model iPhone --pixels 640x960
play ipad --device-model iPad --pixels 1536x2048
echo "(goal: at most 150 MB each)"
