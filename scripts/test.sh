#!/usr/bin/env bash
# Installs what is missing, checks the format, builds, and runs every test: once in the ordinary
# build and once under AddressSanitizer and UndefinedBehaviorSanitizer; then each fuzz target for a
# few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/lint.sh
for preset in default asan; do
  echo "== $preset build"
  scripts/build.sh "$preset"
  echo "== $preset tests"
  scripts/private-net.sh ctest --preset "$preset" -j 8
done
scripts/fuzz.sh 10
