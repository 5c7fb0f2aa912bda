#!/usr/bin/env bash
# The browser build's figures (bench/web/page_bench.cjs): first frame against
# the native window's, paired run by run; bytes transferred up to the main
# menu; CPU of a still main menu. Serves the page with tools/serve-content.
# The native window runs under Xvfb (Debian package xvfb). Not a test.
#
#   bench/web_page.sh [WEB_DIR] [NATIVE_BUILD] [RUNS]
#   (defaults: build-web/web build 10; NATIVE_BUILD needs bench/oxyra_first_frame,
#    a build with Google Benchmark)
set -euo pipefail
cd "$(dirname "$0")/.."
web=${1:-build-web/web}
build=${2:-build}
runs=${3:-10}
state=$(mktemp -d)
docs=$(mktemp -d)
trap 'tools/serve-content --stop --state "$state" >/dev/null 2>&1 || true; rm -rf "$state" "$docs"' EXIT
out=$(tools/serve-content --tree build/course/served --web "$web" --state "$state" --background)
url=$(printf '%s\n' "$out" | grep -o 'https://127\.0\.0\.1:[0-9]*/$' | head -n 1)
spki=$(printf '%s\n' "$out" | sed -n 's/.*--ignore-certificate-errors-spki-list=//p')
NODE_PATH="$PWD/tools/web/node_modules" xvfb-run -a -s "-screen 0 1280x1024x24" \
  node bench/web/page_bench.cjs "$url" "$spki" "$runs" "$build/bench/oxyra_first_frame" --documents "$docs"
