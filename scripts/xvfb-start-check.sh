#!/usr/bin/env bash
# Starts kestrin on a virtual X server as a user would and checks what the user sees: the file
# chooser opens by itself, once; after it is cancelled, Exit (Alt+X) ends the program with
# status 0. Needs xvfb-run and xdotool.
#   scripts/xvfb-start-check.sh [path/to/kestrin]
set -euo pipefail
program=$(realpath "${1:-build/release/src/ui/kestrin}")

if [ -z "${KESTRIN_IN_XVFB:-}" ]; then
    KESTRIN_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$program"
fi
export QT_QPA_PLATFORM=xcb

fail() {
    echo "xvfb-start-check: $*" >&2
    kill "$pid" 2>/dev/null || true
    exit 1
}

source "$(dirname "$0")/xvfb-windows.sh"

workdir=$(mktemp -d)
trap 'rm -rf "$workdir"' EXIT
cd "$workdir"
"$program" &
pid=$!

main=$(wait_window "$main_title") || fail "the main dialog did not appear"
chooser=$(wait_window '^Open$') || fail "the file chooser did not open by itself"
sleep 1
[ "$(windows '^Open$' | wc -l)" -eq 1 ] || fail "more than one chooser opened"

xdotool windowfocus --sync "$chooser" key Escape
wait_gone '^Open$' 50 || fail "the chooser did not close on Escape"
sleep 0.5
[ -z "$(windows '^Open$')" ] || fail "the chooser opened again"

press_exit "$main" "$pid" || fail "Exit did not end the program"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "xvfb-start-check: chooser opened once at start, Exit ended the program with status 0"
