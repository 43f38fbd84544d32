#!/usr/bin/env bash
# Draws the real windows (main dialog, the question before files are replaced, the progress
# window, checksums window with rows, About box, a warning box) into docs/*.png with a Release
# build of the test helpers, in English and in Russian (docs/*-ru.png).
#   scripts/screenshots.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target ui_screenshots
LANG=C LC_ALL= LANGUAGE= QT_QPA_PLATFORM=offscreen "$build/tests/gui/ui_screenshots" docs
LANG=ru_RU.UTF-8 LC_ALL= LANGUAGE= QT_QPA_PLATFORM=offscreen "$build/tests/gui/ui_screenshots" docs
