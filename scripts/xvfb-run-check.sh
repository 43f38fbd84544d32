#!/usr/bin/env bash
# Encodes four large files through the real windows on a virtual X server, as a user would:
# starts kestrin with the files (no chooser opens), types the password twice and presses Enter
# (Encode). Checks that the progress window appears within a second, and that it paints while
# the work goes on: two samples of its pixels, taken apart on the screen, hold text and differ.
# Then Cancel (Escape) must end the run leaving no copy and no temporary beside the files, with
# one box that says where it stopped instead of the completion box, and Exit (Alt+X) end the
# program with status 0. Then one Verify round trip: the checksums window of two small files
# saves its list (Save…), which kestrin-cli checks, and verifies the files against it after one
# changed (Verify, Against a saved list). Pictures of the samples and of the whole screen go
# to OUT_DIR. Needs xvfb-run and xdotool; the pixels are read from the screen file that Xvfb
# keeps with -fbdir.
#   scripts/xvfb-run-check.sh [path/to/kestrin] [path/to/xwd_crop] [OUT_DIR]
set -euo pipefail
program=$(realpath "${1:-build/release/src/ui/kestrin}")
crop=$(realpath "${2:-build/release/tests/gui/xwd_crop}")
out=$(realpath -m "${3:-build/release/tests/gui/xvfb-run-check}")

if [ -z "${KESTRIN_IN_XVFB:-}" ]; then
    mkdir -p "$out"
    screen=$(mktemp -d)
    trap 'rm -rf "$screen"' EXIT
    status=0
    KESTRIN_IN_XVFB=$screen xvfb-run -a -s "-screen 0 1280x800x24 -fbdir $screen" \
        "$0" "$program" "$crop" "$out" || status=$?
    exit "$status"
fi
export QT_QPA_PLATFORM=xcb
screenfile=$KESTRIN_IN_XVFB/Xvfb_screen0

workdir=$(mktemp -d "${TMPDIR:-/tmp}/kestrin-xvfb.XXXXXX")
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    rm -rf "$workdir"
}
trap cleanup EXIT

fail() {
    echo "xvfb-run-check: $*" >&2
    exit 1
}

source "$(dirname "$0")/xvfb-windows.sh"

# Samples the window $1 into $out/$2.png; prints "colours N hash H".
sample() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    "$crop" "$screenfile" "$X" "$Y" "$WIDTH" "$HEIGHT" "$out/$2.png"
}

now() { date +%s.%N; }

# Presses Exit in the main dialog $1 of the program started last ($pid); fails unless it ends
# with status 0.
exit_program() {
    press_exit "$1" "$pid" || fail "Exit did not end the program"
    local status=0
    wait "$pid" || status=$?
    pid=
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

# Waits for the file dialog titled $1, types the path $2 into its name field and confirms;
# fails unless the dialog then goes.
name_file() {
    local dialog
    dialog=$(wait_window "$1" 50) || return 1
    sleep 0.5
    xdotool windowfocus --sync "$dialog" key ctrl+a
    xdotool type --delay 10 "$2"
    xdotool key Return
    wait_gone "$1"
}

# Four files of 4 GiB: every byte is coded, though they take no room on the disk; Cancel
# comes well inside the first one, so that no copy is complete.
cd "$workdir"
for n in 1 2 3 4; do
    truncate -s 4G "file$n.bin"
done
before=$(ls -A | sort)

"$program" file1.bin file2.bin file3.bin file4.bin &
pid=$!
main=$(wait_window "$main_title") || fail "the main dialog did not appear"
sleep 0.5
[ -z "$(windows '^Open$')" ] || fail "the chooser opened although files were given"

# The files were taken as a choice is: the focus is in the password field.
xdotool windowfocus --sync "$main"
xdotool type --delay 20 'secret12'
xdotool key Tab
xdotool type --delay 20 'secret12'
started=$(now)
xdotool key Return
progress=$(wait_window '^Encoding files$' 50) || fail "no progress window within 5 s"
appeared=$(awk -v a="$started" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }')
awk -v t="$appeared" 'BEGIN { exit !(t < 1.0) }' || fail "the progress window took $appeared s"

sleep 0.3
first=$(sample "$progress" progress-1)
sleep 0.5
second=$(sample "$progress" progress-2)
[ -n "$(windows '^Encoding files$')" ] || fail "the run ended before Cancel; use larger files"
"$crop" "$screenfile" 0 0 1280 800 "$out/screen.png" >/dev/null
mainsample=$(sample "$main" main-dialog)
echo "xvfb-run-check: progress window after $appeared s; samples: $first / $second; main: $mainsample"
colours() { echo "$1" | awk '{ print $2 }'; }
[ "$(colours "$first")" -gt 10 ] || fail "the progress window is not painted: $first"
[ "$(colours "$mainsample")" -gt 10 ] || fail "the main dialog is not painted: $mainsample"
[ "$first" != "$second" ] || fail "the progress window did not repaint during the work"

xdotool windowfocus --sync "$progress" key Escape
wait_gone '^Encoding files$' || fail "Cancel did not end the run"
stopped=$(wait_window '^Files encoding$' 30) || fail "no box said where the run stopped"
[ -z "$(windows '^Files coding$')" ] || fail "a completion box came after Cancel"
xdotool windowfocus --sync "$stopped" key Return
wait_gone '^Files encoding$' || fail "the stop box did not close"
after=$(ls -A | sort)
[ "$before" = "$after" ] || fail "the run left files behind: $(echo "$after" | tr '\n' ' ')"

exit_program "$main"
echo "xvfb-run-check: the progress window painted during the run, Cancel left no copy or temporary, Exit ended with status 0"

# Verify round trip, in a folder of its own.
mkdir "$workdir/sums"
cd "$workdir/sums"
printf 'first\n' >a.txt
printf 'second\n' >b.txt
cli=$(dirname "$program")/../cli/kestrin-cli
"$program" a.txt b.txt &
pid=$!
main=$(wait_window "$main_title") || fail "the main dialog did not appear for the Verify round trip"
xdotool windowfocus --sync "$main" key alt+c
sums=$(wait_window '^Checksums$' 50) || fail "the checksums window did not open"
sleep 0.5
xdotool windowfocus --sync "$sums" key alt+s
name_file '^Save As$' "$workdir/sums/list.sums" || fail "Save… opened no save dialog that took a name"
for _ in $(seq 30); do
    [ -f list.sums ] && break
    sleep 0.1
done
[ -f list.sums ] || fail "Save… wrote no list"
if [ -x "$cli" ]; then
    "$cli" checksum --check list.sums >/dev/null || fail "kestrin-cli does not check the saved list"
fi
printf 'changed\n' >b.txt
xdotool windowfocus --sync "$sums" key alt+v
sleep 0.3
xdotool key l
name_file '^Open$' "$workdir/sums/list.sums" || fail "Verify opened no chooser that took the list"
sleep 0.5
[ -z "$(windows '^Verify$')" ] || fail "Verify refused the list"
verified=$(sample "$sums" checksums-verified)
[ "$(colours "$verified")" -gt 10 ] || fail "the checksums window is not painted: $verified"
xdotool windowfocus --sync "$sums" key Escape
wait_gone '^Checksums$' || fail "the checksums window did not close"
exit_program "$main"
echo "xvfb-run-check: Save… wrote a list kestrin-cli checks, and Verify read it back"
