#!/usr/bin/env bash
# Builds Kestrin (Release, in build/run, a folder test.sh never configures) and starts the
# dialog program; arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRIN_BUILD_TESTS=OFF -DKESTRIN_BUILD_GUI=ON \
    -DKESTRIN_MAN_PAGES=OFF
cmake --build build/run --target kestrin
exec build/run/src/ui/kestrin "$@"
