#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Kestrin need, when any is
# missing. Safe to run again: with everything present it does nothing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    clang-14 libclang-rt-14-dev
    qt6-base-dev libgl-dev fonts-dejavu-core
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
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
