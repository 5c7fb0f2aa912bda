#!/usr/bin/env bash
# Builds Oxyra and launches it in a window. Extra arguments go to the app,
# for example: ./run.sh --device-model iPad --pixels 768x1024
set -euo pipefail
cd "$(dirname "$0")"
tools/setup-debian.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOXYRA_TESTS=OFF -DOXYRA_BENCHMARKS=OFF
cmake --build build --target oxyra
exec build/oxyra "$@"
