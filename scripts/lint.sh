#!/usr/bin/env bash
# The house style: clang-format on every C++ file, and with --tidy also clang-tidy over the
# sources of the default build (slower: a few minutes on two cores).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run --Werror "${files[@]}"

# Includes point down only: util → link, printer, spooler, fonts → ui → jobs → the faces. A test
# may reach up to drive what it tests; the code may not.
upward=0
check_layer() {  # check_layer "folders of the layer" "folders above it"
  local pattern hits
  pattern="#include \"($(echo "$2" | tr ' ' '|'))/"
  for folder in $1; do
    [ -d "$folder" ] || continue
    hits=$(git grep -nE "$pattern" -- "$folder" ":!*_test.cpp" ":!ui/qt" || true)
    if [ -n "$hits" ]; then
      echo "$folder/ includes a folder above it:" >&2
      echo "$hits" >&2
      upward=1
    fi
  done
}
check_layer "util" "link printer spooler fonts ui jobs cli app"
check_layer "link printer spooler fonts" "ui jobs cli app"
check_layer "ui" "jobs cli app ui/qt"
check_layer "jobs" "cli app ui/qt"
[ "$upward" -eq 0 ]
if [ "${1:-}" = "--tidy" ]; then
  command -v clang-tidy >/dev/null || { echo "clang-tidy is not installed" >&2; exit 1; }
  scripts/build.sh default >/dev/null
  mapfile -t sources < <(git ls-files '*.cpp' | grep -v '^fuzz/')
  printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p build/default --quiet \
    --extra-arg=-Wno-unknown-warning-option
fi
