#!/usr/bin/env bash
# Builds Kestrin (Release) and starts the dialog program; arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRIN_BUILD_TESTS=OFF -DKESTRIN_BUILD_GUI=ON
cmake --build build/release --target kestrin
exec build/release/src/ui/kestrin "$@"
