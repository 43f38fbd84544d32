#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Kestrin need, when any is
# missing. Safe to run again: with everything present it does nothing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    clang-14 libclang-rt-14-dev
    qt6-base-dev libgl-dev fonts-dejavu-core
    qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n gettext
    libgtest-dev libbenchmark-dev
    libgcrypt20-dev nettle-dev
    xvfb xauth xdotool
    time
    help2man groff-base man-db bash-completion file
    desktop-file-utils appstream libglib2.0-bin shared-mime-info
    dpkg-dev lintian mmdebstrap devscripts
    locales
)

# The locales the tests type passwords and print names under, made when missing.
locales=(ru_RU.UTF-8:UTF-8 ru_RU.KOI8-R:KOI8-R ru_RU.CP1251:CP1251)
make_locales() {
    local entry name charset
    for entry in "${locales[@]}"; do
        name=${entry%%:*}
        charset=${entry#*:}
        # locale -a lists ru_RU.UTF-8 as ru_RU.utf8.
        if ! locale -a 2>/dev/null | grep -qixF "${name//-/}"; then
            echo "Making locale $name"
            $sudo localedef -i "${name%%.*}" -f "$charset" "$name"
        fi
    done
}

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
make_locales
