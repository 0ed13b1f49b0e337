#!/usr/bin/env bash
# Builds what a technician downloads. `scripts/package.sh` (or `deb`) builds the .deb as a packager
# would: a plain Release configure (warnings are not errors there), the programs without tests or
# benchmarks and with the system's shared zlib, CPack, then lintian. `scripts/package.sh windows`
# builds vantorn-VERSION-windows-x64.zip and the installer vantorn-VERSION-setup.exe, both of the
# files packaging/windows/stage.sh lays out: vantorn.exe and vantorn-program.exe, cross-built and
# statically linked, with the README, the NOTICE and the licences of what is linked into them.
# `scripts/package.sh ansible` builds the Ansible collection vantorn.printers (ansible/) as a
# tarball for ansible-galaxy. Prints the packages' paths.
set -euo pipefail
cd "$(dirname "$0")/.."
kind="${1:-deb}"
scripts/install-deps.sh >&2

if [ "$kind" = windows ]; then
  build=build/package-windows
  cmake -S . -B "$build" -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DVANTORN_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target vantorn vantorn-program >&2
  version=$(sed -n 's/^project(VantornProgram VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  stage="$build/vantorn-$version-windows-x64"
  packaging/windows/stage.sh "$build" "$stage"
  zip="$build/vantorn-$version-windows-x64.zip"
  rm -f "$zip"
  (cd "$build" && cmake -E tar cf "$(basename "$zip")" --format=zip "$(basename "$stage")")
  setup="$build/vantorn-$version-setup.exe"
  packaging/windows/make-setup.sh "$stage" "$version" "$setup"
  echo "$zip"
  echo "$setup"
  exit 0
fi
if [ "$kind" = ansible ]; then
  build=build/package-ansible
  rm -rf "$build"
  mkdir -p "$build"
  ansible-galaxy collection build ansible --output-path "$build" >&2
  find "$build" -maxdepth 1 -name 'vantorn-printers-*.tar.gz'
  exit 0
fi
if [ "$kind" != deb ]; then
  echo "usage: $0 [deb|windows|ansible]" >&2
  exit 2
fi
build=build/package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTORN_BUILD_TESTS=OFF \
  -DVANTORN_BUILD_BENCH=OFF -DVANTORN_SYSTEM_ZLIB=ON >/dev/null
cmake --build "$build"
(cd "$build" && cpack >/dev/null)
deb=$(find "$build" -maxdepth 1 -name 'vantorn_*.deb' -newer "$build/CPackConfig.cmake" | head -n1)
# Errors fail the package; warnings and notes are shown.
lintian --fail-on error "$deb" >&2
echo "$deb"
