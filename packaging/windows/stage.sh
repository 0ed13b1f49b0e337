#!/usr/bin/env bash
# Lays out what the Windows packages hold, from a Windows build folder (a `windows` preset or
# scripts/package.sh build) into STAGE: both programs, stripped, the README, the NOTICE, the
# program's licence and the licences of what is linked into them. The zip holds STAGE as it is
# and the installer installs it, so this is the one list of the files a technician gets on
# Windows.
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD STAGE" >&2
  exit 2
fi
build="$1"
stage="$2"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
rm -rf "$stage"
mkdir -p "$stage/licences"
x86_64-w64-mingw32-strip -o "$stage/vantorn.exe" "$build/cli/vantorn.exe"
x86_64-w64-mingw32-strip -o "$stage/vantorn-program.exe" "$build/app/vantorn-program.exe"
cp "$source_dir/README.md" "$stage/"
# The notice of what the Windows programs hold, as their About box shows it (the build cuts it
# from the tree's NOTICE).
cp "$build/ui/notice/NOTICE" "$stage/NOTICE"
# The program's own licence, named so that Windows opens it.
cp "$source_dir/LICENSE" "$stage/LICENSE.txt"
# The runtime pieces linked into the programs: GCC's C++ and support libraries, the mingw-w64
# runtime and threads, zlib; each with its licence as Debian ships it.
cp /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright "$stage/licences/gcc-runtime.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$stage/licences/mingw-w64.txt"
cp /usr/share/doc/libz-mingw-w64-dev/copyright "$stage/licences/zlib.txt"
