#!/usr/bin/env bash
# Installs the Debian packages the project needs to build, test and run. Safe to run again: it
# only asks apt for what is missing.
#   scripts/install-deps.sh          everything: the builds, every test stage, the packages
#   scripts/install-deps.sh --build  only what the Linux build and its programs need (the demo)
set -euo pipefail

# Building the default preset (its tests and benchmarks are built too) and running its programs.
build_packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  # The tests check that the JSON reports parse, with a parser of its own.
  nlohmann-json3-dev
  qt6-base-dev qt6-translations-l10n libudev-dev
  libcups2-dev
  # The free fonts the extension font images are drawn from at build time, and FreeType to read them.
  libfreetype-dev xfonts-base xfonts-intl-chinese xfonts-baekmuk fonts-nanum
  zlib1g-dev
  # The manual pages, made at build time (help2man).
  help2man
)
# The rest of the test command: the checks, the sanitizer and fuzz builds, the window under a
# virtual display, a private print spooler, the Windows build under Wine and its installer, the
# package and its check, the Ansible collection.
test_packages=(
  clang-format clang-tidy git
  # The fuzz targets (scripts/fuzz.sh): clang, its libFuzzer and sanitizer runtimes (only
  # recommended by clang, so named here), and lld, which links them.
  clang libclang-rt-14-dev lld
  xvfb xauth locales fonts-wine
  cups cups-client cups-filters
  # The Windows build: the mingw-w64 cross compiler (its posix flavour has C++ threads), zlib for
  # it, and Wine, under which its tests run, with the face Wine draws a missing sans font in (only
  # recommended by Wine; the test prefix links a Korean face into it: scripts/wine-prefix.sh);
  # NSIS for its installer, and osslsigncode, which signs the programs and the installer.
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 fonts-liberation nsis osslsigncode
  # The manual pages read with man-db, the .deb (CPack's dependency search needs dpkg-dev and
  # file) and its check (lintian).
  man-db dpkg-dev file lintian
  # The Ansible collection (ansible/): its tests and its build, and the linter its example
  # playbook is held to (ansible-lint's production profile).
  ansible-core ansible-lint
)

packages=("${build_packages[@]}")
build_only=0
if [ "${1:-}" = --build ]; then
  build_only=1
else
  packages+=("${test_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

[ "$build_only" -eq 1 ] && exit 0
# The window's screenshots and tests run in English and in Korean.
locales_missing=()
for l in en_US.UTF-8 ko_KR.UTF-8; do
  locale -a 2>/dev/null | grep -qix "${l/UTF-8/utf8}" || locales_missing+=("$l")
done
if [ ${#locales_missing[@]} -ne 0 ]; then
  for l in "${locales_missing[@]}"; do
    grep -qx "$l UTF-8" /etc/locale.gen || echo "$l UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
  done
  $sudo locale-gen
fi
