#!/usr/bin/env bash
# The browser build's figures (bench/web/page_bench.cjs): first frame against
# the yardstick page (WEB_DIR/yardstick/, one cleared frame of the same
# toolchain), paired run by run, on a fast and on an emulated slow network;
# bytes transferred up to the main menu; CPU of a still main menu. Serves the
# page with tools/serve-content. Not a test.
#
#   bench/web_page.sh [WEB_DIR] [RUNS] [COURSE_TREE]
#   (defaults: build-web/web 10 build/course/served)
set -euo pipefail
cd "$(dirname "$0")/.."
web=${1:-build-web/web}
runs=${2:-10}
tree=${3:-build/course/served}
[ -f "$web/yardstick/index.html" ] || { echo "web_page.sh: no yardstick page in $web (build oxyra_minimal_page)" >&2; exit 1; }
state=$(mktemp -d)
trap 'tools/serve-content --stop --state "$state" >/dev/null 2>&1 || true; rm -rf "$state"' EXIT
out=$(tools/serve-content --tree "$tree" --web "$web" --state "$state" --port 0 --background)
url=$(printf '%s\n' "$out" | grep -o 'https://127\.0\.0\.1:[0-9]*/$' | head -n 1)
spki=$(printf '%s\n' "$out" | sed -n 's/.*--ignore-certificate-errors-spki-list=//p')
NODE_PATH="$PWD/tools/web/node_modules" node bench/web/page_bench.cjs "$url" "$spki" "$runs"
