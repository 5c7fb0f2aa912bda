#!/usr/bin/env bash
# Installs the build into a fresh prefix and runs the installed program there:
# nothing in the build's resource tree or in the prefix is a link (a copy of it is a copy), the program finds
# its resource tree and its course tree beside it without being told, and
# --resources may name an installed tree.
#   install_check.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
links=$(find "$build/resources" "$prefix" -type l | head -5)
if [[ -n $links ]]; then
    echo "the resource trees hold links:"; echo "$links"; exit 1
fi
share=$prefix/share/oxyra
[[ -f $share/resources/etc/config/translations.json ]] || { echo "no resource tree in $share"; exit 1; }

# A changed text in the installed tree shows that the program reads that tree.
sed -i 's/^    "Play": {/    "Play": {"english": "Play (installed)",/' "$share/resources/etc/config/translations.json"
grep -q '"Play (installed)"' "$share/resources/etc/config/translations.json"

run() {
    HOME=$work/home "$prefix/bin/oxyra" --headless --script - --documents "$work/docs-$1" --temp "$work/tmp" \
        --config "$work/none.json" --debug "${@:2}"
}
log=$work/log
cd "$work"
run found >"$log" 2>&1 <<'SCRIPT' || { cat "$log"; exit 1; }
wait 1000
alert "Continue"
expect-text "Play (installed)"
tap "Course Material"
wait 600
tap "Sample Collection"
wait 600
expect-scene appdata.main.course_material.content
quit
SCRIPT
grep -q "^Download: file://$share/course/apps/oxyra/" "$log" ||
    { echo "the course page was not read from the installed course tree:"; cat "$log"; exit 1; }

run named --resources "$share/resources" >"$log" 2>&1 <<'SCRIPT' || { cat "$log"; exit 1; }
wait 1000
alert "Continue"
expect-text "Play (installed)"
quit
SCRIPT
echo "installed into $prefix and ran from there"
