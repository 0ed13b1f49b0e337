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

# A REG_MULTI_SZ value as a REGEDIT4 file writes it: each (ASCII) string and its NUL, and one NUL
# more, in hexadecimal bytes.
multi_sz() {
  { printf '%s\0' "$@"; printf '\0'; } | od -An -v -tx1 | tr -s ' \n' ',,' | sed 's/^,//; s/,$//'
}
# The prefix's own settings, in one import:
# - Windows links a Korean face into its dialog fonts in every language; an English Wine prefix
#   draws their Korean as boxes. None of the dialog fonts (Tahoma, Microsoft Sans Serif, MS Shell
#   Dlg, nor Segoe UI and MS Shell Dlg 2 of the system's boxes) is installed in the prefix (Wine
#   does not find fonts-wine's folder here), and Wine draws each in Liberation Sans
#   (fonts-liberation); the link is that face's, to NanumGothic (fonts-nanum). An entry names a
#   file and a face Wine found through fontconfig: no copy in the prefix's Fonts folder is needed.
#   A bold face has a link of its own, under its full name. A link under a Windows face's name
#   would not last: Wine writes its own over those whenever a program starts in another language
#   than the last one did.
# - Wine draws the window frames itself ("Decorated"=N): the tests' display has no window manager
#   to draw them, and a picture of a window then holds its caption. Marlett, which draws the
#   caption's buttons, is named from fonts-wine. Nor does Wine leave the windows to a manager
#   ("Managed"=N), which it would wait two seconds for each time a window goes away.
reg="$(cd "$WINEPREFIX" && pwd)/vantorn-settings.reg"
cat >"$reg" <<EOF
REGEDIT4

[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink]
"Liberation Sans"=hex(7):$(multi_sz NanumGothic.ttf,NanumGothic)
"Liberation Sans Bold"=hex(7):$(multi_sz NanumGothicBold.ttf,NanumGothic)

[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts]
"Marlett (TrueType)"="Z:\\\\usr\\\\share\\\\wine\\\\fonts\\\\marlett.ttf"

[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]
"Decorated"="N"
"Managed"="N"
EOF
wine regedit /S "Z:${reg//\//\\}" >/dev/null 2>&1
rm "$reg"
wineserver -k >/dev/null 2>&1 || true
echo "$WINEPREFIX"
