#!/usr/bin/env bash
# Installs the .deb packages of a Release build into a throw-away Debian 12 root made by
# mmdebstrap, the way a user would (apt-get install ./PACKAGE.deb, which pulls in the
# dependencies the package declares), and checks there: that kestrin-cli installed alone brings
# in no Qt package and runs from /usr/bin; that kestrin (with kestrin-cli) starts on a virtual
# X server from its desktop entry's Exec line with a file argument and ends with status 0 on
# Exit; that xdg-mime does not answer Kestrin for application/octet-stream; and that purging
# the packages leaves none of their files. With KESTRIN_OLD_DEB=PATH (the single kestrin
# package of 1.2 or before), that package is installed first and the two are installed over
# it, as an upgrade. The root lives only for the run. Needs mmdebstrap, root (or user
# namespaces for its unshare mode) and Debian's package mirror; takes a few minutes.
#   scripts/check-deb.sh [BUILD]          (default build/release, a configured Release build)
set -euo pipefail

# In the root: the part that runs as the packages' user would.
if [[ ${1:-} == --inside ]]; then
    cd /tmp
    export DEBIAN_FRONTEND=noninteractive
    cli_deb=$(echo kestrin-cli_*.deb)
    gui_deb=$(echo kestrin_*.deb)
    fail() {
        echo "check-deb: $*" >&2
        exit 1
    }
    installed() {
        dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" {print $2}'
    }
    no_files_left() {  # file list
        local path left=0
        while read -r path; do
            if [[ -f $path || -L $path ]]; then
                echo "check-deb: $path is left after purge" >&2
                left=1
            fi
        done <"$1"
        return "$left"
    }

    echo "== apt-get install ./$cli_deb, alone"
    before=$(installed)
    apt-get install -y "./$cli_deb"
    added=$(comm -13 <(echo "$before" | sort) <(installed | sort))
    echo "added: $added"
    ! grep -Ei '^(lib)?qt' <<<"$added" || fail "kestrin-cli brought in Qt: $added"
    [[ $(command -v kestrin-cli) == /usr/bin/kestrin-cli ]] || fail "kestrin-cli is not /usr/bin/kestrin-cli"
    kestrin-cli --version
    dpkg -L kestrin-cli >/tmp/cli-files
    apt-get purge -y kestrin-cli
    no_files_left /tmp/cli-files || fail "purging kestrin-cli left files"

    old_deb=$(echo old/kestrin_*.deb)
    if [[ -f $old_deb ]]; then
        echo "== apt-get install ./$old_deb, then the two packages over it"
        apt-get install -y "./$old_deb"
        kestrin-cli --version
        apt-get install -y "./$gui_deb" "./$cli_deb"
        for package in kestrin kestrin-cli; do
            [[ $(dpkg-query -W -f '${db:Status-Abbrev}' "$package") == "ii " ]] ||
                fail "$package is not installed after the upgrade"
        done
    else
        echo "== apt-get install ./$gui_deb ./$cli_deb"
        apt-get install -y "./$gui_deb" "./$cli_deb"
    fi
    dpkg -L kestrin kestrin-cli >/tmp/kestrin-files
    [[ $(kestrin-cli --version | head -n 1) == "kestrin-cli (Kestrin) "* ]] || fail "kestrin-cli does not run"

    echo "== kestrin from the desktop entry, on a virtual X server"
    apt-get install -y --no-install-recommends xvfb xauth xdotool xdg-utils desktop-file-utils
    desktop=/usr/share/applications/org.morvantis.Kestrin.desktop
    echo "coded or not" >/tmp/report.txt
    exec_line=$(sed -n 's/^Exec=//p' "$desktop")
    read -ra command <<<"${exec_line//%F//tmp/report.txt}"
    echo "${command[*]}"
    [[ $(command -v "${command[0]}") == "/usr/bin/${command[0]}" ]] ||
        fail "${command[0]} is not in /usr/bin"
    xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" --start "${command[@]}"

    echo "== xdg-mime query default application/octet-stream"
    update-desktop-database /usr/share/applications
    default=$(HOME=/tmp xdg-mime query default application/octet-stream || true)
    echo "default: ${default:-none}"
    [[ $default != org.morvantis.Kestrin.desktop ]] || fail "Kestrin opens every unknown binary file"

    echo "== apt-get purge kestrin kestrin-cli"
    apt-get purge -y kestrin kestrin-cli
    no_files_left /tmp/kestrin-files
    exit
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
debs=("$work"/kestrin-cli_*.deb "$work"/kestrin_*.deb)
mkdir "$work/old"
if [[ -n ${KESTRIN_OLD_DEB:-} ]]; then
    cp "$KESTRIN_OLD_DEB" "$work/old/"
fi
echo "== $(cd "$work" && echo ./*.deb) into a throw-away Debian 12 root"
# The hooks run under sh with the root's path as $1.
# shellcheck disable=SC2016
mmdebstrap --variant=apt --format=null \
    --customize-hook="copy-in ${debs[*]} $PWD/scripts/check-deb.sh $work/old /tmp" \
    --customize-hook='chroot "$1" bash /tmp/check-deb.sh --inside' \
    bookworm /dev/null
echo "check-deb: kestrin-cli alone without Qt; both installed${KESTRIN_OLD_DEB:+ over the old package}, ran from /usr/bin and the desktop entry, purged without a trace"
