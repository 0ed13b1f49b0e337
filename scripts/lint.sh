#!/usr/bin/env bash
# The house style: clang-format on every C++ file, and with --tidy also clang-tidy over the
# sources of the default build (slower: a few minutes on two cores).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run --Werror "${files[@]}"

# Includes point down only: util → link, printer, spooler, fonts → engine → jobs → the windows'
# view model (ui/) → the faces, side by side (cli/, ui/qt/, ui/win32/, app/). The command never
# uses the view model. A test may reach up to drive what it tests; the code may not.
upward=0
check_layer() {  # check_layer "folders of the layer" "folders above it" [paths left out]
  local pattern hits folder
  pattern="#include \"($(echo "$2" | tr ' ' '|'))/"
  for folder in $1; do
    [ -d "$folder" ] || continue
    # shellcheck disable=SC2086
    hits=$(git grep -nE "$pattern" -- "$folder" ":!*_test.cpp" ${3:-} || true)
    if [ -n "$hits" ]; then
      echo "$folder/ includes a folder above it:" >&2
      echo "$hits" >&2
      upward=1
    fi
  done
}
check_layer "util" "link printer spooler fonts engine jobs ui cli app"
check_layer "link printer spooler fonts" "engine jobs ui cli app"
check_layer "engine" "jobs ui cli app"
check_layer "jobs" "ui cli app"
check_layer "ui" "cli app ui/qt ui/win32" ":!ui/qt :!ui/win32"
check_layer "ui/qt" "cli app ui/win32"
check_layer "ui/win32" "cli app ui/qt"
check_layer "cli" "ui app"
check_layer "app" "cli"
# Beside the layers: the simulated printer shares only the wire formats; the tests' support, the
# benchmarks and the fuzz targets stand on the core, never on a face's start-up.
check_layer "sim" "engine jobs ui cli app testing bench fuzz"
check_layer "testing bench fuzz" "ui app"
[ "$upward" -eq 0 ]

# The windows' view model keeps its state private (ui/window_model.h), so no write to it from
# outside, by assignment or through a member call, compiles: there is nothing left for a pattern
# here to catch.
if [ "${1:-}" = "--tidy" ]; then
  command -v clang-tidy >/dev/null || { echo "clang-tidy is not installed" >&2; exit 1; }
  scripts/build.sh default >/dev/null
  mapfile -t sources < <(git ls-files '*.cpp' | grep -v '^fuzz/')
  printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p build/default --quiet \
    --extra-arg=-Wno-unknown-warning-option
fi
