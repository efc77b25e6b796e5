#!/usr/bin/env bash
# Installs what is missing, builds, and runs the sample application: the clip
# viewer in a window, or, without a display, the viewer headless with a
# screenshot of its window. Arguments go to ztview (a clip to show, --help).
# JOBS=N caps the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
# Only the library and the programs: tests, benchmarks and fuzzers are test.sh's.
# JOBS caps the parallel jobs.
apps=$(for d in apps/*/; do ls "$d"*.cpp >/dev/null 2>&1 && basename "$d"; done)
ZT_BUILD_TARGETS="ztlib $(tr '\n' ' ' <<<"$apps")" scripts/build.sh build
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  shot="$PWD/build/ztview-screenshot.png"
  echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): running the viewer headless."
  build/ztview --headless --frames 24 --screenshot "$shot" "$@"
  echo "The viewer's window is in $shot"
  exit 0
fi
exec build/ztview "$@"
