#!/usr/bin/env bash
# Makes a fresh Wine prefix at PATH for the Windows tests, and ends the server that made it: the
# tests start their own where they run (scripts/in-wine-server.sh). Needs no display.
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 PATH" >&2
  exit 2
fi
export WINEPREFIX="$1"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineboot --init >/dev/null 2>&1
# The virtual displays of the tests have no window manager: Wine draws the windows' frames itself,
# rather than wait two seconds for a manager each time a window goes away.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wineserver -k >/dev/null 2>&1 || true
echo "$WINEPREFIX"
