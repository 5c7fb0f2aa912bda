#!/usr/bin/env bash
# Installs what the browser (WebAssembly) build and its browser test need on
# Debian 12, when any of it is missing: the emscripten toolchain, Chromium,
# the tools `apt-get source` and the library builds use, a deb-src entry so
# the libraries can be built from Debian's own sources, and puppeteer-core
# (npm ci in tools/web). As root it acts, with sudo it asks, otherwise it
# prints the exact commands and stops. A second run does nothing.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
DEBSRC_FILE=/etc/apt/sources.list.d/oxyra-deb-src.sources

PACKAGES=(
  emscripten chromium python3-fonttools
  dpkg-dev patch xz-utils cmake ninja-build make python3
  fonts-dejavu-core   # the font tools/web/smoke draws with
)
# Node 20 may come from outside Debian (it then ships its own npm, which
# conflicts with Debian's npm package), so node and npm are checked as commands.
command -v node >/dev/null 2>&1 || PACKAGES+=(nodejs)
command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)

# How this script gets root: it is root, or sudo, or neither (then it prints
# what to run as root and stops).
if [ "$(id -u)" -eq 0 ]; then
  AS_ROOT=(env)
elif command -v sudo >/dev/null 2>&1; then
  AS_ROOT=(sudo env)
else
  AS_ROOT=()
fi

# Prints deb-src stanzas for every enabled `deb` entry of this machine (deb822
# files and one-line sources.list entries) that has no deb-src twin yet. The
# mirrors are whatever this machine already uses.
derive_deb_src() {
  local files=()
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$DEBSRC_FILE" ] && files+=("$f")
  done
  [ ${#files[@]} -eq 0 ] && return 0
  awk '
    function flush(   key, t) {
      if (n_uri != "" && enabled != "no") {
        key = n_uri "|" n_suites "|" n_comp
        if (n_types ~ /(^|[ \t])deb-src([ \t]|$)/) have_src[key] = 1
        if (n_types ~ /(^|[ \t])deb([ \t]|$)/) {
          order[++count] = key
          signed[key] = n_signed
        }
      }
      n_types = n_uri = n_suites = n_comp = n_signed = ""; enabled = ""
    }
    FNR == 1 { flush() }
    FILENAME ~ /\.sources$/ {
      if ($0 ~ /^[ \t]*$/) { flush(); next }
      if ($0 ~ /^[ \t]*#/) next
      if ($0 ~ /^[ \t]/) next   # continuation line, e.g. an inline key
      field = tolower($1); sub(/:$/, "", field)
      value = $0; sub(/^[^:]*:[ \t]*/, "", value)
      if (field == "types") n_types = value
      else if (field == "uris") n_uri = value
      else if (field == "suites") n_suites = value
      else if (field == "components") n_comp = value
      else if (field == "signed-by") n_signed = value
      else if (field == "enabled") enabled = tolower(value)
      next
    }
    # One-line format: deb [options] uri suite [components...]
    /^[ \t]*deb(-src)?[ \t]/ {
      type = $1; i = 2; opts = ""
      if ($2 ~ /^\[/) {
        while (i <= NF && $i !~ /\]$/) { opts = opts " " $i; i++ }
        opts = opts " " $i; i++
      }
      uri = $i; suite = $(i + 1); comp = ""
      for (j = i + 2; j <= NF; j++) comp = comp (comp == "" ? "" : " ") $j
      key = uri "|" suite "|" comp
      if (type == "deb-src") have_src[key] = 1
      else {
        order[++count] = key
        sb = ""
        if (match(opts, /signed-by=[^] \t]+/)) sb = substr(opts, RSTART + 10, RLENGTH - 10)
        signed[key] = sb
      }
    }
    END {
      flush()
      for (k = 1; k <= count; k++) {
        key = order[k]
        if (key in have_src || key in done) continue
        done[key] = 1
        split(key, part, "|")
        printf "%sTypes: deb-src\nURIs: %s\nSuites: %s\n", (out++ ? "\n" : ""), part[1], part[2]
        if (part[3] != "") printf "Components: %s\n", part[3]
        if (signed[key] != "") printf "Signed-By: %s\n", signed[key]
      }
    }
  ' "${files[@]}"
}

# 1. Debian packages.
missing=()
for p in "${PACKAGES[@]}"; do
  if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  cmd=(apt-get install -y --no-install-recommends "${missing[@]}")
  if [ ${#AS_ROOT[@]} -eq 0 ]; then
    echo "Please run as root:"
    echo "  apt-get update && ${cmd[*]}"
    exit 1
  fi
  "${AS_ROOT[@]}" DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${AS_ROOT[@]}" DEBIAN_FRONTEND=noninteractive "${cmd[@]}"
fi

# 2. deb-src entries, so that `apt-get source` works (without root, too).
wanted="$(derive_deb_src)"
current=""
[ -f "$DEBSRC_FILE" ] && current="$(cat "$DEBSRC_FILE")"
if [ -n "$wanted" ] && [ "$wanted" != "$current" ]; then
  echo "Writing $DEBSRC_FILE"
  if [ ${#AS_ROOT[@]} -eq 0 ]; then
    echo "Please run as root:"
    echo "  cat >$DEBSRC_FILE <<'EOF'"
    printf '%s\n' "$wanted" "EOF"
    echo "  apt-get update"
    exit 1
  fi
  printf '%s\n' "$wanted" | "${AS_ROOT[@]}" tee "$DEBSRC_FILE" >/dev/null
  "${AS_ROOT[@]}" apt-get update -qq
fi
# The source indexes can be missing with the entry in place (a cleaned
# /var/lib/apt/lists); one package stands for all.
# (grep reads all of it: an early exit would fail the pipe.)
if ! apt-cache showsrc zlib 2>/dev/null | grep '^Package: zlib' >/dev/null; then
  if [ ${#AS_ROOT[@]} -eq 0 ]; then
    echo "Please run as root:"
    echo "  apt-get update"
    exit 1
  fi
  "${AS_ROOT[@]}" apt-get update -qq
fi

# 3. puppeteer-core for the browser test; the browser is Debian's chromium,
# so npm must not download one. npm ci wipes node_modules, so it only runs
# when the lock file changed since the last install.
lock_hash="$(sha256sum "$here/package-lock.json" | cut -d' ' -f1)"
stamp="$here/node_modules/.oxyra-lock-sha256"
if [ "$(cat "$stamp" 2>/dev/null)" != "$lock_hash" ]; then
  (cd "$here" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund)
  echo "$lock_hash" >"$stamp"
fi
