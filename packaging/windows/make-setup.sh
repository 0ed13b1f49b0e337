#!/usr/bin/env bash
# Builds the Windows installer OUTPUT (vantorn.nsi, with Debian's makensis) from a folder that
# packaging/windows/stage.sh laid out: what it installs, and so what its uninstaller removes, is
# that folder's files, listed here for NSIS.
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 STAGE VERSION OUTPUT" >&2
  exit 2
fi
stage="$(cd "$1" && pwd)"
version="$2"
output="$(realpath -m "$3")"
here="$(cd "$(dirname "$0")" && pwd)"
lists="$(mktemp -d)"
trap 'rm -rf "$lists"' EXIT

# NSIS reads "$" as the start of a variable; an installed path takes Windows' separator.
nsis_text() { printf '%s' "$1" | sed 's/\$/$$/g'; }
installed() {
  local rest="${1#"$stage"}"
  echo "\$INSTDIR$(nsis_text "${rest//\//\\}")"
}

while IFS= read -r dir; do
  echo "SetOutPath \"$(installed "$dir")\""
  while IFS= read -r file; do
    echo "File \"$(nsis_text "$file")\""
  done < <(find "$dir" -maxdepth 1 -type f | sort)
done < <(find "$stage" -type d | sort) >"$lists/files.nsh"

# The files, then the folders from the deepest up; RMDir leaves a folder the user has put
# something in.
{
  while IFS= read -r file; do
    echo "Delete \"$(installed "$file")\""
  done < <(find "$stage" -type f | sort)
  while IFS= read -r dir; do
    echo "RMDir \"$(installed "$dir")\""
  done < <(find "$stage" -mindepth 1 -type d | sort -r)
} >"$lists/unfiles.nsh"

# A version resource takes four numbers.
IFS=. read -r -a numbers <<<"$version"
while [ ${#numbers[@]} -lt 4 ]; do numbers+=(0); done
file_version="$(IFS=.; echo "${numbers[*]:0:4}")"
defines=(-DVERSION="$version" -DFILE_VERSION="$file_version" -DOUTFILE="$output"
  -DFILES="$lists/files.nsh" -DUNFILES="$lists/unfiles.nsh")
# The application's icon, once there is one; until then NSIS's own.
icon="$here/../../ui/win32/images/icon128.ico"
if [ -f "$icon" ]; then defines+=(-DICON="$(realpath "$icon")"); fi
mkdir -p "$(dirname "$output")"
makensis -V2 -WX "${defines[@]}" "$here/vantorn.nsi" >&2
