#!/usr/bin/env bash
# Installs the Debian 12 packages Oxyra needs to build, run and test, when any
# are missing: with apt-get as root, with sudo otherwise, or it prints the
# exact command and stops.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config python3 openssl ca-certificates
  libsdl2-dev libsdl2-image-dev libfreetype-dev libbox2d-dev
  libcurl4-openssl-dev nlohmann-json3-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libfontconfig-dev libicu-dev libpng-dev libdeflate-dev fontconfig fonts-noto-cjk fonts-dejavu-core
  libharfbuzz-dev libfribidi-dev fonts-noto-core
  librsvg2-bin
  python3-gi python3-gi-cairo gir1.2-pango-1.0 gir1.2-rsvg-2.0 python3-pil
  nginx-light libnginx-mod-http-brotli-static brotli
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
cmd=(apt-get install -y --no-install-recommends "${missing[@]}")
if [ "$(id -u)" -eq 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${cmd[@]}"
elif command -v sudo >/dev/null 2>&1; then
  sudo apt-get update -qq
  sudo DEBIAN_FRONTEND=noninteractive "${cmd[@]}"
else
  echo "Please run as root:"
  echo "  apt-get update && ${cmd[*]}"
  exit 1
fi
