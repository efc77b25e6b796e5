#!/usr/bin/env bash
# Renders the programs' SVG icons to the PNG sizes that are shipped beside them
# (apps/<program>/share/<program>-<size>.png). Run after changing an icon and
# commit the PNG files with it; needs rsvg-convert (librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
for svg in apps/*/share/*.svg; do
  for size in 48 256; do
    rsvg-convert -w "$size" -h "$size" "$svg" -o "${svg%.svg}-$size.png"
  done
done
