#!/usr/bin/env bash
# Makes a fresh Wine prefix at PATH for the Windows tests and keeps its wineserver running, so that
# each test process after it starts in a fraction of a second. `wineserver -k` (with WINEPREFIX
# set) ends it. Needs no display.
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 PATH" >&2
  exit 2
fi
export WINEPREFIX="$1"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
# The persistent server first: once wineboot has started one, a second would only be refused.
wineserver -p
wineboot --init >/dev/null 2>&1
echo "$WINEPREFIX"
