#!/usr/bin/env bash
# Prints, sorted, the files that an installation puts under its prefix, one relative path a
# line: for the package kestrin-cli ("cli": the command-line program, its man page and
# completion), for the package kestrin ("gui": the dialog, its man page, desktop entry,
# metadata, one hicolor icon for every PNG size in res/icons and the SVG), or for both (no
# argument, as cmake --install puts them). Each package has the documents in its own folder.
#   tests/install/expected_files.sh [cli|gui]
set -euo pipefail
cd "$(dirname "$0")/../.."
id=org.morvantis.Kestrin
component=${1:-all}
documents() {
    for doc in README.md LICENSE copyright changelog.Debian.gz; do
        echo "share/doc/$1/$doc"
    done
}
# The man pages of PROGRAM in other languages, one for each data/man/PROGRAM.LANG.h2m.
translated_pages() {
    for h2m in data/man/"$1".*.h2m; do
        [[ -e $h2m ]] || continue
        local language=${h2m%.h2m}
        echo "share/man/${language##*.}/man1/$1.1.gz"
    done
}
{
    if [[ $component == cli || $component == all ]]; then
        echo bin/kestrin-cli
        echo share/man/man1/kestrin-cli.1.gz
        echo share/bash-completion/completions/kestrin-cli
        documents kestrin-cli
        # The message catalogue of each po/LANG.po, the man page of each kestrin-cli.LANG.h2m.
        for po in po/*.po; do
            echo "share/locale/$(basename "$po" .po)/LC_MESSAGES/kestrin.mo"
        done
        translated_pages kestrin-cli
    fi
    if [[ $component == gui || $component == all ]]; then
        echo bin/kestrin
        echo share/applications/$id.desktop
        echo share/metainfo/$id.metainfo.xml
        for png in res/icons/kestrin-*.png; do
            size=${png##*-}
            size=${size%.png}
            echo "share/icons/hicolor/${size}x${size}/apps/$id.png"
        done
        echo share/icons/hicolor/scalable/apps/$id.svg
        echo share/man/man1/kestrin.1.gz
        translated_pages kestrin
        documents kestrin
    fi
} | LC_ALL=C sort
