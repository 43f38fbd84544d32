#!/usr/bin/env bash
# Runs PROGRAM with the other arguments for help2man, on Qt's offscreen platform so that a
# dialog program needs no display, and fails if it has not ended within a minute (a program that
# ignores --help would open its window and wait). Usage lines after the first that start with
# the program's name get the "or:" that help2man needs to read all of them as the synopsis. The
# "Exit status:" paragraph is left out (the page has an EXIT STATUS section of its own), and so
# is the pointer to the page itself in the "Full documentation" line (in English and Russian).
#   gnu-usage.sh PROGRAM --help
set -euo pipefail
program=$1
shift
name=$(basename "$program")
QT_QPA_PLATFORM=offscreen timeout 60 "$program" "$@" |
    sed "/^Usage:/,/^\$/{/^Usage:/!s/^[[:space:]]\{1,\}\(${name//./\\.}[[:space:]]\)/  or:  \1/}" |
    sed '/^Exit status:$/,/^$/d; s/^\(Full documentation: \)man [^ ]* and /\1/' |
    sed '/^Код возврата:$/,/^$/d; s/^\(Полная документация: \)man [^ ]* и /\1/'
