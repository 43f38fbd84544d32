#!/usr/bin/env bash
# Builds Kestrin five ways and runs the tests of each: Release (every test); Debug with
# AddressSanitizer and UBSan (every test); the Qt-free libraries and kestrin-cli with
# ThreadSanitizer (the core and CLI tests); a plain clang 14 Release build of the core and
# kestrin-cli (the core tests); and clang 14 with ASan, UBSan and libFuzzer's hooks (the core
# tests, then every fuzz target for a fixed number of inputs from a fixed seed).
# Warnings are errors here. Each tree has a folder of its own under build/, none shared with
# run.sh's build/run.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=print_stacktrace=1
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
export TSAN_OPTIONS=halt_on_error=1

stage() {
    echo "=== $1 (${SECONDS} s since the start)"
}

stage "Release"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DKESTRIN_WERROR=ON -DKESTRIN_BUILD_TESTS=ON -DKESTRIN_BUILD_GUI=ON -DKESTRIN_BUILD_BENCH=ON
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --no-tests=error --output-on-failure -j "$jobs"

stage "Debug with ASan and UBSan"
cmake -S . -B build/debug-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DKESTRIN_WERROR=ON -DKESTRIN_BUILD_TESTS=ON -DKESTRIN_BUILD_GUI=ON -DKESTRIN_SANITIZE=ON
cmake --build build/debug-asan -j "$jobs"
ctest --test-dir build/debug-asan --no-tests=error --output-on-failure -j "$jobs"

# Qt is not built with ThreadSanitizer, so its dialog tests would report Qt's own locking:
# this tree has no dialog program and no dialog tests.
stage "ThreadSanitizer"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKESTRIN_WERROR=ON -DKESTRIN_BUILD_TESTS=ON -DKESTRIN_BUILD_GUI=OFF -DKESTRIN_TSAN=ON -DKESTRIN_MAN_PAGES=OFF
cmake --build build/tsan -j "$jobs"
ctest --test-dir build/tsan --no-tests=error --output-on-failure -j "$jobs"

stage "clang 14 Release"
cmake -S . -B build/clang-release -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_COMPILER=clang++-14 -DKESTRIN_WERROR=ON -DKESTRIN_BUILD_TESTS=ON \
    -DKESTRIN_BUILD_GUI=OFF -DKESTRIN_MAN_PAGES=OFF
cmake --build build/clang-release -j "$jobs" --target core_tests kestrin-cli
ctest --test-dir build/clang-release --no-tests=error --output-on-failure -j "$jobs" -L core

stage "clang 14 with libFuzzer"
cmake -S . -B build/clang-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_COMPILER=clang++-14 -DKESTRIN_WERROR=ON -DKESTRIN_BUILD_TESTS=ON \
    -DKESTRIN_BUILD_GUI=OFF -DKESTRIN_BUILD_FUZZ=ON -DKESTRIN_MAN_PAGES=OFF
cmake --build build/clang-fuzz -j "$jobs" --target core_tests kestrin-cli \
    checksum_lines_fuzz file_list_fuzz arguments_fuzz password_line_fuzz dialog_template_fuzz
ctest --test-dir build/clang-fuzz --no-tests=error --output-on-failure -j "$jobs" -L 'core|fuzz'
stage "all passed"
