#!/usr/bin/env bash
# Peak resident memory of a fresh process through a whole scripted game
# (bench/scripted_game/whole_game.txt), every frame drawn as a window draws
# it. Not a test: it prints the figure (and fails when the game did not play
# to its end).
#
#   bench/scripted_game.sh [BUILD_DIR]      (default: build)
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$build/bench/oxyra_scripted_game" "$here/scripted_game/whole_game.txt" --seed 1 \
    --documents "$dir/docs" --temp "$dir/tmp"
echo "(goal: at most 150 MB)"
