#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Kestrin need, when any is
# missing. Safe to run again: with everything present it does nothing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev libgl-dev fonts-dejavu-core
    qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n gettext locales
    libgtest-dev libbenchmark-dev
    libgcrypt20-dev nettle-dev
    xvfb xauth xdotool
    time
    help2man groff-base man-db bash-completion file
    desktop-file-utils appstream libglib2.0-bin shared-mime-info
    dpkg-dev lintian mmdebstrap
)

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

# The tests run the programs under ru_RU.UTF-8 (the build makes its own copy for the man pages).
if ! locale -a 2>/dev/null | grep -qix 'ru_RU.utf8'; then
    echo "Generating the ru_RU.UTF-8 locale"
    $sudo sed -i 's/^# *\(ru_RU.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -qx 'ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
    $sudo locale-gen
fi
