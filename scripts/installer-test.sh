#!/usr/bin/env bash
# Tests the Windows installer under Wine, on a virtual display of its own (the installed window runs
# during the test): builds it from BUILD (build/windows by default, as scripts/package.sh builds it
# from its own), installs it silently, checks the files against what packaging/windows/stage.sh laid
# out, the Start-menu shortcuts, the uninstall entry, the machine PATH and the installed vantorn.exe
# answering through it, installs it again over itself; with the installed window running, a silent
# install and uninstall must fail with their status and change nothing; then uninstalls it silently
# and checks that all of it is gone but the settings and journal folders. Then into a folder every
# user may write to, which must be closed before it goes on the PATH. Then a machine PATH too long
# for the installer to change must come through an install and an uninstall as it was. Runs in
# WINEPREFIX (scripts/test.sh's fresh prefix), under a Wine server it starts on its display, else in
# a fresh prefix of its own.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "${1:-$root/build/windows}")"

if [ -z "${WINEPREFIX:-}" ]; then
  WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/vantorn-wine.XXXXXX")"
  export WINEPREFIX
  trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
  "$root/scripts/wine-prefix.sh" "$WINEPREFIX" >/dev/null
  "$root/scripts/private-net.sh" "$root/scripts/in-wine-server.sh" "$0" "$build"
  exit
fi
export WINEDEBUG="${WINEDEBUG:--all}"
# The installed window runs during the test: a display of the test's own, and a Wine server
# started on it (Wine's desktop takes its display from the server's first program).
if [ -z "${VANTORN_INSTALLER_TEST_DISPLAY:-}" ]; then
  VANTORN_INSTALLER_TEST_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" "$0" "$@"
fi
wineserver -k >/dev/null 2>&1 || true
wineserver -p </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1
work="$(mktemp -d "${TMPDIR:-/tmp}/vantorn-installer.XXXXXX")"
# The desktop's programs end before the display does, which they would report.
trap 'rm -rf "$work"; wineserver -k >/dev/null 2>&1 || true' EXIT

fail() {
  echo "installer test: $*" >&2
  exit 1
}

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
"$root/packaging/windows/stage.sh" "$build" "$work/stage"
setup="$work/vantorn-$version-setup.exe"
"$root/packaging/windows/make-setup.sh" "$work/stage" "$version" "$setup"
echo "installer: $(stat -c %s "$setup") bytes"

instdir_win='C:\Program Files\Vantorn Program'
instdir="$WINEPREFIX/drive_c/Program Files/Vantorn Program"
start_menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
shortcut="$start_menu/Vantorn Program.lnk"
readme_shortcut="$start_menu/Vantorn Program README.lnk"
environment_key='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantorn Program'

quiet_wine() { wine "$@" </dev/null | tr -d '\r'; }
# NAME TYPE: a registry value of KEY as `reg query` shows it.
reg_value() {
  quiet_wine reg query "$1" /v "$2" | sed -n "s/^    $2    $3    //p"
}
machine_path() { reg_value "$environment_key" Path REG_EXPAND_SZ; }
set_machine_path() {
  quiet_wine reg add "$environment_key" /v Path /t REG_EXPAND_SZ /d "$1" /f >/dev/null
}
install() { wine "$setup" /S </dev/null || fail "the installer ended with status $?"; }
# What a silent run ends with while a program of the folder runs (ERROR_SHARING_VIOLATION).
program_running_status=32
# As the uninstaller does for itself when started without "_?=": a copy outside the folder runs
# on it, so that the folder can go too, and it ends before wine returns. NSIS reads all after
# "_?=" as the folder, unquoted, so it goes as words: wine would quote one argument with spaces.
uninstall() {
  cp "$instdir/Uninstall.exe" "$work/Uninstall.exe"
  local words
  read -r -a words <<<"_?=$instdir_win"
  wine "$work/Uninstall.exe" /S "${words[@]}" </dev/null || fail "the uninstaller ended with status $?"
}

# What the user has: settings and the journal folder, there before and kept after.
settings="$(winepath -u "$(quiet_wine cmd /c echo %APPDATA%)")/vantorn/vantorn.conf"
journal="$(winepath -u "$(quiet_wine cmd /c echo %LOCALAPPDATA%)")/vantorn/queues.journal"
mkdir -p "$(dirname "$settings")" "$(dirname "$journal")"
echo "ip = 127.0.0.25" >"$settings"
echo "planted" >"$journal"
path_before="$(machine_path)"
[ -n "$path_before" ] || fail "the prefix has no machine PATH"

install
[ -f "$instdir/Uninstall.exe" ] || fail "no uninstaller in $instdir"
diff -r -x Uninstall.exe "$work/stage" "$instdir" >&2 || fail "the installed files differ"
strings -a "$shortcut" 2>/dev/null | grep -qxF "$instdir_win\\vantorn-program.exe" ||
  fail "no Start-menu shortcut to the window"
# The README's shortcut opens it in Notepad; its argument is kept in UTF-16.
strings -a -el "$readme_shortcut" 2>/dev/null | grep -qF "\"$instdir_win\\README.md\"" ||
  fail "no Start-menu shortcut to the README"
for value in "Publisher:Vantorn Program developers" "URLInfoAbout:https://vantorn.example" \
  "HelpLink:https://vantorn.example/source"; do
  [ "$(reg_value "$uninstall_key" "${value%%:*}" REG_SZ)" = "${value#*:}" ] ||
    fail "the uninstall entry's ${value%%:*} is not ${value#*:}"
done
[ "$(reg_value "$uninstall_key" DisplayVersion REG_SZ)" = "$version" ] ||
  fail "the uninstall entry does not name version $version"
[ "$(reg_value "$uninstall_key" UninstallString REG_SZ)" = "\"$instdir_win\\Uninstall.exe\"" ] ||
  fail "the uninstall entry does not name the uninstaller"
[ "$(machine_path)" = "$path_before;$instdir_win" ] || fail "machine PATH: $(machine_path)"
# From another folder, so that only the PATH can find it.
answer="$(quiet_wine cmd /c 'cd /d C:\ && vantorn.exe --version')"
# Its first line names it; the copyright and the licence follow.
[ "${answer%%[$'\r\n']*}" = "vantorn $version" ] ||
  fail "vantorn.exe --version through the PATH: $answer"

# Over itself, as an upgrade installs: the PATH entry is not added twice.
install
diff -r -x Uninstall.exe "$work/stage" "$instdir" >&2 || fail "the files differ after a reinstall"
[ "$(machine_path)" = "$path_before;$instdir_win" ] || fail "machine PATH: $(machine_path)"

# With the installed window running, neither an update nor an uninstall may go on: either would
# leave its file behind. Silent, each ends with its status before changing anything.
wine "$instdir/vantorn-program.exe" </dev/null >/dev/null 2>&1 &
window=$!
# Wine's tasklist lists nothing: the process started shows its Windows name once Wine runs it.
for _ in $(seq 100); do
  tr '\0' ' ' <"/proc/$window/cmdline" 2>/dev/null | grep -qF 'vantorn-program.exe' && break
  sleep 0.1
done
status=0
wine "$setup" /S </dev/null || status=$?
[ "$status" = "$program_running_status" ] ||
  fail "an install over the running window ended with status $status"
cp "$instdir/Uninstall.exe" "$work/Uninstall.exe"
status=0
read -r -a words <<<"_?=$instdir_win"
wine "$work/Uninstall.exe" /S "${words[@]}" </dev/null || status=$?
[ "$status" = "$program_running_status" ] ||
  fail "an uninstall while the window runs ended with status $status"
diff -r -x Uninstall.exe "$work/stage" "$instdir" >&2 || fail "a refused uninstall changed the files"
[ -e "$shortcut" ] || fail "a refused uninstall removed the shortcut"
kill -0 "$window" 2>/dev/null || fail "the installed window did not keep running"
kill "$window"
wait "$window" 2>/dev/null || true

uninstall
[ ! -e "$instdir" ] || fail "left behind: $(find "$instdir")"
[ ! -e "$shortcut" ] || fail "the Start-menu shortcut is left"
[ ! -e "$readme_shortcut" ] || fail "the README's Start-menu shortcut is left"
if quiet_wine reg query "$uninstall_key" >/dev/null 2>&1; then fail "the uninstall entry is left"; fi
[ "$(machine_path)" = "$path_before" ] || fail "machine PATH after the uninstall: $(machine_path)"
[ "$(cat "$settings")" = "ip = 127.0.0.25" ] || fail "the settings file is gone or changed"
[ "$(cat "$journal")" = "planted" ] || fail "the journal is gone or changed"

# A folder outside Program Files, as for the zip, where every user may add files: the installer
# gives it the access of Program Files before putting it on the PATH, so that no other user can
# plant a vantorn.exe or a DLL there for administrators to run. Wine keeps a file's access as its
# Unix mode (what Everyone may do is the mode's "other" bits), so here such a folder is one of mode
# 0777, and vantorn.exe's own check of a state folder says who may write to it.
tools_win='C:\Tools\vantorn'
tools="$WINEPREFIX/drive_c/Tools/vantorn"
mkdir -p "$tools"
chmod 0777 "$tools"
# What vantorn.exe says of the folder as its state folder: a line naming who may write to it, or
# nothing.
open_to_others() {
  VANTORN_STATE_DIR="$tools_win" wine "$build/cli/vantorn.exe" --version 2>&1 >/dev/null </dev/null |
    tr -d '\r' | grep -F "may be changed by other users"
}
open_to_others >/dev/null || fail "Wine does not show a folder of mode 0777 as open to others"
wine "$setup" /S "/D=$tools_win" </dev/null || fail "the installer ended with status $?"
[ -f "$tools/vantorn.exe" ] || fail "nothing installed in $tools_win"
if reason="$(open_to_others)"; then fail "the installed folder is left open: $reason"; fi
[ "$(machine_path)" = "$path_before;$tools_win" ] || fail "machine PATH: $(machine_path)"
cp "$tools/Uninstall.exe" "$work/Uninstall.exe"
wine "$work/Uninstall.exe" /S "_?=$tools_win" </dev/null || fail "the uninstaller ended with status $?"
[ ! -e "$tools/vantorn.exe" ] || fail "left behind: $(find "$tools")"
[ "$(machine_path)" = "$path_before" ] || fail "machine PATH after the uninstall: $(machine_path)"

# NSIS strings hold 1023 characters: a PATH with no room for the folder, and one too long to read
# whole, each stays exactly as it was, and the rest installs and uninstalls.
for length in 1000 1100; do
  long="$path_before;C:\\Tools"
  while [ ${#long} -lt "$length" ]; do long="$long;C:\\Tools"; done
  set_machine_path "$long"
  install
  [ -f "$instdir/vantorn.exe" ] || fail "a PATH of ${#long} characters stopped the install"
  [ "$(machine_path)" = "$long" ] || fail "the install changed a PATH of ${#long} characters"
  uninstall
  [ ! -e "$instdir" ] || fail "left behind: $(find "$instdir")"
  [ "$(machine_path)" = "$long" ] || fail "the uninstall changed a PATH of ${#long} characters"
done
set_machine_path "$path_before"
echo "installer test: passed"
