#!/usr/bin/env bash
# Builds Kestrin twice (Release, and Debug with AddressSanitizer and UBSan) and runs every test
# in both. Warnings are errors here.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=print_stacktrace=1
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DKESTRIN_WERROR=ON -DKESTRIN_BUILD_TESTS=ON -DKESTRIN_BUILD_GUI=ON -DKESTRIN_BUILD_BENCH=ON
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --no-tests=error --output-on-failure -j "$jobs"

cmake -S . -B build/debug-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DKESTRIN_WERROR=ON -DKESTRIN_BUILD_TESTS=ON -DKESTRIN_BUILD_GUI=ON -DKESTRIN_SANITIZE=ON
cmake --build build/debug-asan -j "$jobs"
ctest --test-dir build/debug-asan --no-tests=error --output-on-failure -j "$jobs"
