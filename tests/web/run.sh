#!/usr/bin/env bash
# Serves the browser build's page and the course tree with tools/serve-content
# (nginx over HTTPS on a loopback port) and runs the browser tests in Chromium:
# browser_test.cjs (menu, settings, a saved language across a reload, a course
# page), device_shots.cjs (the three device classes, a question, the maze),
# label_tap_test.cjs (a tap on a menu label after the terms prompt, ten pages),
# fill_screen_test.cjs (no black band on four phones; a phone held sideways),
# slow_start_test.cjs (the first screen first on a slow link, touches held
# until the rest has come) and offline_test.cjs (with a server of its own,
# stopped: the app offline; a new build deployed; installable).
#
#   tests/web/run.sh [WEB_DIR] [COURSE_TREE] [SHOTS_DIR]
#   (defaults: build-web/web build/course/served build-web/screenshots)
set -euo pipefail
cd "$(dirname "$0")/../.."
web=${1:-build-web/web}
tree=${2:-build/course/served}
shots=${3:-build-web/screenshots}
state=$(mktemp -d "${TMPDIR:-/tmp}/oxyra-web-test.XXXXXX")
trap 'tools/serve-content --stop --state "$state" >/dev/null 2>&1 || true; rm -rf "$state"' EXIT

# A free port: each run starts with an empty store, as a new origin does.
out=$(tools/serve-content --tree "$tree" --web "$web" --state "$state" --port 0 --background)
url=$(printf '%s\n' "$out" | grep -o 'https://127\.0\.0\.1:[0-9]*/$' | head -n 1)
spki=$(printf '%s\n' "$out" | sed -n 's/.*--ignore-certificate-errors-spki-list=//p')
if [ -z "$url" ] || [ -z "$spki" ]; then
  echo "browser test: serve-content did not start:" >&2
  printf '%s\n' "$out" >&2
  exit 1
fi
export NODE_PATH="$PWD/tools/web/node_modules"
node tests/web/browser_test.cjs "$url" "$spki" "$shots"
node tests/web/device_shots.cjs "$url" "$spki" "$shots"
node tests/web/label_tap_test.cjs "$url" "$spki" "$shots"
node tests/web/fill_screen_test.cjs "$url" "$spki" "$shots"
node tests/web/slow_start_test.cjs "$url" "$spki" "$shots"
node tests/web/offline_test.cjs "$web" "$tree" "$shots"
