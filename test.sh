#!/usr/bin/env bash
# Builds Oxyra twice and runs every test in both builds: a plain build, and a
# build with AddressSanitizer and UndefinedBehaviorSanitizer (a leak, an ASan
# or a UBSan report fails the run). Warnings are errors in both.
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
echo "== all tests passed in both builds"
