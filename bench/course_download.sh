#!/usr/bin/env bash
# The course download against curl: one language's 80 phone files (each page
# image and its @2x variant) from nginx over HTTPS (HTTP/2) on loopback,
# fetched all at once. The app's side (bench/download/fetch_urls.cpp) pumps
# its downloader once a frame as the window does, and every file it stores is
# on disk (fdatasync) before it is renamed into place; the yardstick is
# `curl --parallel` writing the same files and then `sync -d` syncing each of
# them, four at a time as the downloader's flushers do: the same work by
# curl's own means. curl without the syncs is timed as well, for comparison.
# The three run in turn, RUNS rounds. Goal: the app at most 1.1 times curl
# writing and syncing. Not a test: it prints figures.
#
#   bench/course_download.sh [BUILD] [RUNS]      (defaults: build, 20)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib/pairs.sh
build="${1:-build}"
runs="${2:-20}"
fetch="$build/bench/oxyra_fetch_urls"
[ -x "$fetch" ] || { echo "build $fetch first (cmake --build $build --target oxyra_fetch_urls)" >&2; exit 1; }
# The tree the build typeset (build folders may share one: OXYRA_COURSE_DIR).
tree="$(sed -n 's/^OXYRA_COURSE_DIR:PATH=//p' "$build/CMakeCache.txt")/served"
work="$(mktemp -d)"
trap 'tools/serve-content --stop --state "$work/state" >/dev/null 2>&1; rm -rf "$work"' EXIT
options="$(tools/serve-content --tree "$tree" --state "$work/state" --background | grep -- '--content-host')"
host="$(echo "$options" | awk '{print $2}')"
ca="$(echo "$options" | awk '{print $4}')"
/usr/bin/python3 - "$build/resources/generated/etc/config/course_material/english.json" "https://$host/apps/oxyra/" > "$work/urls" <<'PY'
import json, sys
cat = json.load(open(sys.argv[1]))
for menu in ("mainMenu", "bloodGas"):
    for e in cat[menu]:
        for img in e.get("content", {}).get("images", {}).get("iphone", []):
            local = "course-material/" + img["img"][len("images/course_material/"):]
            print(sys.argv[2] + local)
            print(sys.argv[2] + local[:-4] + "@2x.png")
PY
count=$(wc -l < "$work/urls")
size=$(du -ch $(sed "s#https://$host/apps/oxyra/#$tree/apps/oxyra/#" "$work/urls") | tail -1 | cut -f1)
curl_args=(--parallel --parallel-max 100 --silent --fail --cacert "$ca" --output-dir "$work/curl" --create-dirs)
synced=()
i=0
while read -r u; do
    curl_args+=(-o "$i.png" "$u")
    synced+=("$work/curl/$i.png")
    i=$((i + 1))
done < "$work/urls"

# Each run starts from an empty folder, as a first download does.
app() { rm -rf "$work/app"; wall_ms "$fetch" "$work/urls" "$work/app" "$ca"; }
yardstick() {
    rm -rf "$work/curl"
    wall_ms sh -c 'curl "$@" && printf "%s\0" "$0"/*.png | xargs -0 -P 4 -n 20 sync -d' "$work/curl" "${curl_args[@]}"
}
unsynced() { rm -rf "$work/curl"; wall_ms curl "${curl_args[@]}"; }
before=$(load_now)
pair "$runs" app yardstick unsynced
printf '%s files, %s, medians of %d rounds (load %s to %s):\n' "$count" "$size" "$runs" "$before" "$(load_now)"
printf '  app, a pump a frame     %7.1f ms\n' "${med[0]}"
printf '  curl, files synced      %7.1f ms: ratio %.2f (goal <= 1.1)\n' "${med[1]}" "${ratio[1]}"
printf '  curl, files not synced  %7.1f ms: ratio %.2f\n' "${med[2]}" "${ratio[2]}"
