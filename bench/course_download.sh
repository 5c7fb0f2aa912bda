#!/usr/bin/env bash
# The course download against curl: one language's 80 phone files (each page
# image and its @2x variant) from nginx over HTTPS on loopback, fetched all at
# once by the app's downloader and by `curl --parallel` in the same run,
# paired by farm-bench. Goal: the app at most 1.1 times curl's time.
#
#   bench/course_download.sh [BUILD] [RUNS]      (BUILD default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
runs="${2:-10}"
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
echo "$(wc -l < "$work/urls") files, $(du -ch $(sed "s#https://$host/apps/oxyra/#$tree/apps/oxyra/#" "$work/urls") | tail -1 | cut -f1)"
curl_args=(--parallel --parallel-max 100 --silent --fail --cacert "$ca" --output-dir "$work/curl" --create-dirs)
i=0; while read -r u; do curl_args+=(-o "$i.png" "$u"); i=$((i + 1)); done < "$work/urls"
printf '%q ' curl "${curl_args[@]}" > "$work/curl.sh"
farm-bench -n "$runs" --vs "sh $work/curl.sh" -- "$fetch" "$work/urls" "$work/app" "$ca"
