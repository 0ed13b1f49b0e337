#!/usr/bin/env bash
# Starts vantorn-program under a virtual X display, once in English and once in Korean, and saves
# a picture of each: FOLDER/vantorn-program-en.png and -ko.png (FOLDER: build/screenshots unless
# given). VANTORN_BUILD_DIR names a build to use instead of building the default preset. The
# display has no window manager, so the pictures show the window's client area without a caption.
#
# `scripts/screenshots.sh windows [FOLDER]`: the Windows window under Wine, in a fresh test prefix
# (scripts/wine-prefix.sh: Wine draws the frames itself there), saved by vantorn-window-shots.exe
# of the windows preset, caption and frame included: FOLDER/vantorn-program-windows-
# {main,progress,about}-{en,ko}.png at 100 %, and -{en,ko}-150.png at 150 %.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = windows ]; then
  out="${2:-build/screenshots}"
  scripts/install-deps.sh
  scripts/build.sh windows >/dev/null
  WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/vantorn-wine.XXXXXX")"
  export WINEPREFIX
  trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
  scripts/wine-prefix.sh "$WINEPREFIX" >/dev/null
  mkdir -p "$out"
  folder="$(cd "$out" && pwd)"
  # 100 %, then 150 %: Wine draws at the DPI its LogPixels names (144), and the window, aware of
  # its monitor's DPI, lays itself out for it.
  for scale in 100 150; do
    suffix=""
    if [ "$scale" != 100 ]; then
      suffix="-$scale"
      wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d $((96 * scale / 100)) \
        /f >/dev/null 2>&1
      wineserver -k >/dev/null 2>&1 || true
    fi
    for lang in en_US.UTF-8 ko_KR.UTF-8; do
      pictures=()
      for window in main progress about; do
        pictures+=("$out/vantorn-program-windows-$window-${lang%%_*}$suffix.png")
      done
      rm -f "${pictures[@]}"
      # Wine takes its system language from the locale (ko_KR: 0x0412), and the program the ending
      # of its pictures from that.
      env -u LC_MESSAGES LANG="$lang" LC_ALL="$lang" \
        xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" scripts/in-wine-server.sh \
        wine build/windows/ui/win32/vantorn-window-shots.exe "Z:${folder//\//\\}"
      for png in "${pictures[@]}"; do
        [ -s "$png" ] || { echo "$0: $png was not written" >&2; exit 1; }
        echo "$png"
      done
    done
  done
  exit 0
fi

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
