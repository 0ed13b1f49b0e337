#!/usr/bin/env bash
# The house style: clang-format on every C++ file, and with --tidy also clang-tidy over the
# sources of the default build (slower: a few minutes on two cores).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run --Werror "${files[@]}"
if [ "${1:-}" = "--tidy" ]; then
  command -v clang-tidy >/dev/null || { echo "clang-tidy is not installed" >&2; exit 1; }
  scripts/build.sh default >/dev/null
  mapfile -t sources < <(git ls-files '*.cpp' | grep -v '^fuzz/')
  printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p build/default --quiet \
    --extra-arg=-Wno-unknown-warning-option
fi
