#!/usr/bin/env bash
# Renders the icon's PNG sizes from vantorn-program.svg (needs rsvg-convert, Debian package
# librsvg2-bin). Run it from anywhere after changing the drawing; the PNG files are committed so
# that a build needs no renderer.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" vantorn-program.svg -o "vantorn-program-$size.png"
done
