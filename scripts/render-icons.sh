#!/usr/bin/env bash
# Renders res/icons/kestrin.svg into the PNG sizes the program carries (16 to 72 pixels).
# Needs rsvg-convert (Debian: librsvg2-bin); the PNGs are committed, so building does not.
set -euo pipefail
cd "$(dirname "$0")/../res/icons"
for size in 16 24 32 48 64 72; do
    rsvg-convert -w "$size" -h "$size" kestrin.svg -o "kestrin-$size.png"
done
