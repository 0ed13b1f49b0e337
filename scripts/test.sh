#!/usr/bin/env bash
# Installs what is missing, checks the format, builds, and runs every test: once in the ordinary
# build (with vantorn.exe and the window, cross-built for Windows, driven under Wine against the
# simulated printer, and the Ansible collection over the Linux command), once under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the Windows build's own tests and its
# installer under Wine; then each fuzz target for a few seconds. The Windows window's tests run on
# a virtual display of their own.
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
# A network and a display of their own, and a Wine server kept up inside both.
in_wine() {
  scripts/private-net.sh xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" \
    scripts/in-wine-server.sh "$@"
}

for preset in default asan; do
  echo "== $preset build"
  scripts/build.sh "$preset"
  echo "== $preset tests"
  if [ "$preset" = default ]; then
    VANTORN_WINDOWS_EXE="$PWD/build/windows/cli/vantorn.exe" \
      VANTORN_WINDOWS_WINDOW_TESTS="$PWD/build/windows/ui/win32/vantorn_window_tests.exe" \
      in_wine ctest --preset "$preset" -j 8
    echo "== ansible collection tests"
    scripts/private-net.sh scripts/ansible-tests.sh
  else
    scripts/private-net.sh ctest --preset "$preset" -j 8
  fi
done
echo "== windows tests (under Wine)"
in_wine ctest --preset windows -j 4
echo "== windows installer (under Wine)"
scripts/private-net.sh scripts/in-wine-server.sh scripts/installer-test.sh
scripts/fuzz.sh 10
