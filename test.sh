#!/usr/bin/env bash
# Builds Oxyra twice and runs every test in both builds: a plain build, and a
# build with AddressSanitizer and UndefinedBehaviorSanitizer (a leak, an ASan
# or a UBSan report fails the run). Warnings are errors in both. Then the
# browser build (WebAssembly, Debian's emscripten) and its test in Chromium.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup-debian.sh
jobs=$(nproc)

echo "== plain build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOXYRA_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== sanitizer build"
# The course pages are typeset once: the second build reads the first one's tree.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOXYRA_WERROR=ON -DOXYRA_SANITIZE=ON -DOXYRA_BENCHMARKS=OFF \
  -DOXYRA_COURSE_DIR="$PWD/build/course"
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== browser build"
# Its toolchain (emscripten, Chromium, puppeteer-core) is installed here; only
# where it cannot be installed is the browser test skipped, and it says so.
if tools/web/setup-web.sh; then
  tools/web/build-deps.sh build-webdeps/prefix
  emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DOXYRA_WERROR=ON \
    -DOXYRA_TESTS=OFF -DOXYRA_BENCHMARKS=OFF -DOXYRA_COURSE_DIR="$PWD/build/course" \
    -DOXYRA_WEB_DEPS="$PWD/build-webdeps/prefix"
  cmake --build build-web -j "$jobs"
  tests/web/run.sh build-web/web build/course/served build-web/screenshots
  echo "== all tests passed in both builds and in the browser"
else
  echo "== browser test SKIPPED: the web toolchain could not be installed (see tools/web/setup-web.sh)"
  echo "== all tests passed in both builds"
fi
