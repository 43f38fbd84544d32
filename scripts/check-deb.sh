#!/usr/bin/env bash
# Installs the .deb of a Release build into a throw-away Debian 12 root made by mmdebstrap, the
# way a user would (apt-get install ./kestrin_VERSION_ARCH.deb, which pulls in the dependencies
# the package declares), and checks there that kestrin-cli --version runs from /usr/bin, that
# kestrin starts on a virtual X server from its desktop entry's Exec line with a file argument
# and ends with status 0 on Exit, and that purging the package leaves none of its files. The
# root lives only for the run. Needs mmdebstrap, root (or user namespaces for its unshare mode)
# and Debian's package mirror; takes a few minutes.
#   scripts/check-deb.sh [BUILD]          (default build/release, a configured Release build)
set -euo pipefail

# In the root: the part that runs as the package's user would.
if [[ ${1:-} == --inside ]]; then
    cd /tmp
    deb=$(echo kestrin_*.deb)
    echo "== apt-get install ./$deb"
    DEBIAN_FRONTEND=noninteractive apt-get install -y "./$deb"
    dpkg -L kestrin >/tmp/kestrin-files

    echo "== kestrin-cli --version"
    [[ $(command -v kestrin-cli) == /usr/bin/kestrin-cli ]] ||
        { echo "check-deb: kestrin-cli is not /usr/bin/kestrin-cli" >&2; exit 1; }
    kestrin-cli --version

    echo "== kestrin from the desktop entry, on a virtual X server"
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends xvfb xauth xdotool
    desktop=/usr/share/applications/org.morvantis.Kestrin.desktop
    echo "coded or not" >/tmp/report.txt
    exec_line=$(sed -n 's/^Exec=//p' "$desktop")
    read -ra command <<<"${exec_line//%F//tmp/report.txt}"
    echo "${command[*]}"
    [[ $(command -v "${command[0]}") == "/usr/bin/${command[0]}" ]] ||
        { echo "check-deb: ${command[0]} is not in /usr/bin" >&2; exit 1; }
    xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" --start "${command[@]}"

    echo "== apt-get purge kestrin"
    DEBIAN_FRONTEND=noninteractive apt-get purge -y kestrin
    left=0
    while read -r path; do
        if [[ -f $path || -L $path ]]; then
            echo "check-deb: $path is left after purge" >&2
            left=1
        fi
    done </tmp/kestrin-files
    exit "$left"
fi

# On the virtual X server: start the command, wait for the main dialog, close what opened.
if [[ ${1:-} == --start ]]; then
    shift
    export QT_QPA_PLATFORM=xcb
    "$@" &
    pid=$!
    wait_window() {
        for _ in $(seq 150); do
            local ids
            ids=$(xdotool search --onlyvisible --name "$1" 2>/dev/null || true)
            if [[ -n $ids ]]; then
                echo "$ids" | head -n 1
                return 0
            fi
            kill -0 "$pid" 2>/dev/null || return 1
            sleep 0.1
        done
        return 1
    }
    main=$(wait_window '^Files coding') ||
        { echo "check-deb: the main dialog did not appear" >&2; kill "$pid" 2>/dev/null; exit 1; }
    echo "main dialog: $(xdotool getwindowname "$main")"
    sleep 1
    for chooser in $(xdotool search --onlyvisible --name '^Open$' 2>/dev/null || true); do
        xdotool windowfocus --sync "$chooser" key Escape
        sleep 0.5
    done
    xdotool windowfocus --sync "$main" key alt+x
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "check-deb: Exit did not end the program" >&2
        kill "$pid"
        exit 1
    fi
    status=0
    wait "$pid" || status=$?
    echo "kestrin ended with status $status"
    exit "$status"
fi

cd "$(dirname "$0")/.."
build=${1:-build/release}
source scripts/install-work.sh "$build"

cmake --build "$build" --target kestrin kestrin-cli installed_data
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" ||
    { cat "$work/cpack.log" >&2; exit 1; }
deb=$(echo "$work"/kestrin_*.deb)
echo "== $(basename "$deb") into a throw-away Debian 12 root"
# The hooks run under sh with the root's path as $1.
# shellcheck disable=SC2016
mmdebstrap --variant=apt --format=null \
    --customize-hook="copy-in $deb $PWD/scripts/check-deb.sh /tmp" \
    --customize-hook='chroot "$1" bash /tmp/check-deb.sh --inside' \
    bookworm /dev/null
echo "check-deb: installed, ran from /usr/bin and the desktop entry, purged without a trace"
