#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine, as the windows preset's tests do: in the
# prefix WINEPREFIX names (scripts/wine-prefix.sh makes one), else in build/windows/wineprefix,
# made on first use. Wine's own diagnostics stay off so that a test reads only the program's output.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$here/build/windows/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installers: nothing here needs them, and they would ask for a download.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [ ! -d "$WINEPREFIX/drive_c" ]; then
  "$here/scripts/wine-prefix.sh" "$WINEPREFIX" >/dev/null
fi
exec wine "$@"
