#!/usr/bin/env bash
# The browser build's frames a second on a slow phone
# (bench/web/slow_phone_bench.cjs): the main menu's entry animation and the
# maze, the CPU slowed four times, a 1170 x 2532 screen, composited on
# SwiftShader as a phone composites on its GPU (OXYRA_BENCH_GPU=0: software
# compositing, --disable-gpu). Serves the page with tools/serve-content;
# Chromium runs under Xvfb (Debian package xvfb). Not a test.
#
#   bench/slow_phone.sh [WEB_DIR] [RUNS] [COURSE_TREE]
#   (defaults: build-web/web 3 build/course/served)
set -euo pipefail
cd "$(dirname "$0")/.."
web=${1:-build-web/web}
runs=${2:-3}
tree=${3:-build/course/served}
state=$(mktemp -d)
trap 'tools/serve-content --stop --state "$state" >/dev/null 2>&1 || true; rm -rf "$state"' EXIT
out=$(tools/serve-content --tree "$tree" --web "$web" --state "$state" --background)
url=$(printf '%s\n' "$out" | grep -o 'https://127\.0\.0\.1:[0-9]*/$' | head -n 1)
spki=$(printf '%s\n' "$out" | sed -n 's/.*--ignore-certificate-errors-spki-list=//p')
NODE_PATH="${NODE_PATH:-$PWD/tools/web/node_modules}" xvfb-run -a -s "-screen 0 1280x1024x24" \
  node bench/web/slow_phone_bench.cjs "$url" "$spki" "$runs"
