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
link='NanumGothic.ttf,NanumGothic'
bold_link='NanumGothicBold.ttf,NanumGothic'
# Windows links a Korean face into its dialog fonts in any language; Wine in an English locale
# draws Korean in them as boxes. The dialog fonts (Tahoma, Microsoft Sans Serif, MS Shell Dlg, and
# Segoe UI and MS Shell Dlg 2 in the system's boxes) are not in a Wine prefix, which draws them in
# its stand-in for a missing sans face, Liberation Sans (fonts-liberation), so the link is made
# there, to NanumGothic (fonts-nanum), which Wine finds through fontconfig: a link names a file
# and a face Wine knows, not a file in the prefix. Wine rewrites the links of the Windows faces
# (Tahoma, Microsoft Sans Serif) each time a program starts in another language, never this one.
# Bold faces are looked up by their full name.
# Wine draws the window frames itself ("Decorated"=N): the tests' display has no window manager
# to draw them, and a picture of a window then shows its caption. Marlett draws the caption's
# buttons; Wine leaves it uninstalled here, so it is named from fonts-wine.
reg="$(cd "$WINEPREFIX" && pwd)/vantorn-fonts.reg"
cat >"$reg" <<EOF
REGEDIT4

[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink]
"Liberation Sans"=hex(7):$(multi_sz "$link")
"Liberation Sans Bold"=hex(7):$(multi_sz "$bold_link")

[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts]
"Marlett (TrueType)"="Z:\\\\usr\\\\share\\\\wine\\\\fonts\\\\marlett.ttf"

[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]
"Decorated"="N"
EOF
wine regedit /S "Z:${reg//\//\\}" >/dev/null 2>&1
rm "$reg"
wineserver -k >/dev/null 2>&1 || true
echo "$WINEPREFIX"
