#!/usr/bin/env bash
# Installs what is missing, checks the format, builds, and runs every test: once in the ordinary
# build (with vantorn.exe, cross-built for Windows, driven under Wine against the simulated
# printer, and the Ansible collection over it), once under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the Windows build's own tests under Wine; then each fuzz target
# for a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/lint.sh

echo "== windows build"
scripts/build.sh windows
# One fresh Wine prefix for the run; each test stage that runs Windows programs keeps a server of
# its own up, inside its own network.
WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/vantorn-wine.XXXXXX")"
export WINEPREFIX
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
scripts/wine-prefix.sh "$WINEPREFIX" >/dev/null

for preset in default asan; do
  echo "== $preset build"
  scripts/build.sh "$preset"
  echo "== $preset tests"
  if [ "$preset" = default ]; then
    VANTORN_WINDOWS_EXE="$PWD/build/windows/cli/vantorn.exe" \
      scripts/private-net.sh scripts/in-wine-server.sh ctest --preset "$preset" -j 8
    echo "== ansible collection tests"
    scripts/private-net.sh scripts/ansible-tests.sh
  else
    scripts/private-net.sh ctest --preset "$preset" -j 8
  fi
done
echo "== windows tests (under Wine)"
scripts/private-net.sh scripts/in-wine-server.sh ctest --preset windows -j 4
scripts/fuzz.sh 10
