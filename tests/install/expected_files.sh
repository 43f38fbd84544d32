#!/usr/bin/env bash
# Prints, sorted, the files that an installation puts under its prefix, one relative path a
# line: both programs, one hicolor icon for every PNG size in res/icons and the SVG, and the
# rest of what data/ installs.
#   tests/install/expected_files.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
id=org.morvantis.Kestrin
{
    echo bin/kestrin
    echo bin/kestrin-cli
    echo share/applications/$id.desktop
    echo share/metainfo/$id.metainfo.xml
    for png in res/icons/kestrin-*.png; do
        size=${png##*-}
        size=${size%.png}
        echo "share/icons/hicolor/${size}x${size}/apps/$id.png"
    done
    echo share/icons/hicolor/scalable/apps/$id.svg
    echo share/man/man1/kestrin.1.gz
    echo share/man/man1/kestrin-cli.1.gz
    echo share/bash-completion/completions/kestrin-cli
    # The message catalogue of each po/LANG.po, the man pages of each data/man/NAME.LANG.h2m.
    for po in po/*.po; do
        language=$(basename "$po" .po)
        echo share/locale/$language/LC_MESSAGES/kestrin.mo
    done
    for h2m in data/man/*.*.h2m; do
        stem=$(basename "$h2m" .h2m)
        echo share/man/${stem##*.}/man1/${stem%.*}.1.gz
    done
    for doc in README.md LICENSE copyright changelog.gz; do
        echo share/doc/kestrin/$doc
    done
} | LC_ALL=C sort
