#!/usr/bin/env bash
# Builds the .deb as a packager would: a plain Release configure (warnings are not errors there),
# the programs without tests or benchmarks and with the system's shared zlib, CPack, then lintian.
# Prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=build/package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTORN_BUILD_TESTS=OFF \
  -DVANTORN_BUILD_BENCH=OFF -DVANTORN_SYSTEM_ZLIB=ON >/dev/null
cmake --build "$build"
(cd "$build" && cpack >/dev/null)
deb=$(find "$build" -maxdepth 1 -name 'vantorn_*.deb' -newer "$build/CPackConfig.cmake" | head -n1)
# Errors fail the package; warnings and notes are shown.
lintian --fail-on error "$deb" >&2
echo "$deb"
