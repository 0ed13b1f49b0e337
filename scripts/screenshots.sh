#!/usr/bin/env bash
# Starts vantorn-program under a virtual X display, once in English and once in Korean, and saves
# a picture of each: FOLDER/vantorn-program-en.png and -ko.png (FOLDER: build/screenshots unless
# given). VANTORN_BUILD_DIR names a build to use instead of building the default preset. The
# display has no window manager, so the pictures show the window's client area without a caption.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/screenshots}"
scripts/install-deps.sh
build="${VANTORN_BUILD_DIR:-}"
if [ -z "$build" ]; then
  scripts/build.sh default >/dev/null
  build=build/default
fi
mkdir -p "$out"
for lang in en_US.UTF-8 ko_KR.UTF-8; do
  png="$out/vantorn-program-${lang%%_*}.png"
  # The window needs a moment to map and paint before the screen is read.
  env -u LC_ALL -u LC_MESSAGES LANG="$lang" \
    xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" bash -c '
      "$1/app/vantorn-program" &
      program=$!
      sleep 3
      "$1/app/vantorn-screen-grab" "$2"
      kill "$program"
      wait "$program" 2>/dev/null || true' _ "$build" "$png"
  echo "$png"
done
