#!/usr/bin/env bash
# Builds what a technician downloads. `scripts/package.sh` (or `deb`) builds the .deb as a packager
# would: a plain Release configure (warnings are not errors there), the programs without tests or
# benchmarks and with the system's shared zlib, CPack, then lintian. `scripts/package.sh windows`
# builds vantorn-VERSION-windows-x64.zip and the installer vantorn-VERSION-setup.exe, both of the
# files packaging/windows/stage.sh lays out: vantorn.exe and vantorn-program.exe, cross-built and
# statically linked, with the README, the NOTICE and the licences of what is linked into them.
# `scripts/package.sh windows BUILD OUTDIR` packages the programs of a Windows build that is there
# already (the tests' build/windows) into OUTDIR, and neither installs packages nor builds.
# `scripts/package.sh ansible` builds the Ansible collection vantorn.printers (ansible/) as a
# tarball for ansible-galaxy. Prints the packages' paths.
#
# Signing the Windows packages: with a code-signing certificate configured, both programs and the
# installer are signed with osslsigncode (Authenticode, SHA-256); without one they are built
# unsigned, and the script says so. The certificate is named by environment variables:
#   VANTORN_SIGN_PKCS12=FILE       a PKCS#12 file (.pfx, .p12) holding the certificate and its key,
#   or VANTORN_SIGN_CERT=FILE      the certificate (with its chain), PEM or DER,
#      VANTORN_SIGN_KEY=FILE       and its private key;
#   VANTORN_SIGN_PASSWORD_FILE=FILE  the key's password, read from FILE (a newline ending it is
#                                    not part of it), or
#   VANTORN_SIGN_PASSWORD=TEXT       the password itself; none for a key without one;
#   VANTORN_SIGN_TIMESTAMP=URL     a time-stamping server (RFC 3161), so that the signatures stay
#                                  good after the certificate expires; none: not time-stamped.
# The password goes to osslsigncode through a private file, never on a command line, and is never
# printed.
set -euo pipefail
cd "$(dirname "$0")/.."
kind="${1:-deb}"
prebuilt=""
if [ "$kind" = windows ]; then prebuilt="${2:-}"; fi
[ -n "$prebuilt" ] || scripts/install-deps.sh >&2

# The signing arguments osslsigncode takes for the configured certificate, in sign_args; false
# (and a line saying so) when none is configured, exit 2 when it is configured wrongly.
sign_args=()
signing_configured() {
  if [ -n "${VANTORN_SIGN_PKCS12:-}" ]; then
    if [ -n "${VANTORN_SIGN_CERT:-}${VANTORN_SIGN_KEY:-}" ]; then
      echo "package: VANTORN_SIGN_PKCS12 or VANTORN_SIGN_CERT and VANTORN_SIGN_KEY, not both" >&2
      exit 2
    fi
    sign_args=(-pkcs12 "$VANTORN_SIGN_PKCS12")
  elif [ -n "${VANTORN_SIGN_CERT:-}" ] && [ -n "${VANTORN_SIGN_KEY:-}" ]; then
    sign_args=(-certs "$VANTORN_SIGN_CERT" -key "$VANTORN_SIGN_KEY")
  elif [ -n "${VANTORN_SIGN_CERT:-}${VANTORN_SIGN_KEY:-}" ]; then
    echo "package: VANTORN_SIGN_CERT and VANTORN_SIGN_KEY go together" >&2
    exit 2
  else
    echo "package: no code-signing certificate configured (VANTORN_SIGN_PKCS12, or" \
      "VANTORN_SIGN_CERT and VANTORN_SIGN_KEY): the Windows packages are not signed" >&2
    return 1
  fi
  local file
  for file in "${VANTORN_SIGN_PKCS12:-}" "${VANTORN_SIGN_CERT:-}" "${VANTORN_SIGN_KEY:-}"; do
    if [ -n "$file" ] && [ ! -r "$file" ]; then
      echo "package: cannot read $file, named for signing" >&2
      exit 2
    fi
  done
  if [ -n "${VANTORN_SIGN_PASSWORD_FILE:-}" ]; then
    if [ ! -r "$VANTORN_SIGN_PASSWORD_FILE" ]; then
      echo "package: cannot read VANTORN_SIGN_PASSWORD_FILE $VANTORN_SIGN_PASSWORD_FILE" >&2
      exit 2
    fi
    sign_args+=(-readpass "$VANTORN_SIGN_PASSWORD_FILE")
  elif [ -n "${VANTORN_SIGN_PASSWORD:-}" ]; then
    # printf is the shell's own: the password is on no process's command line.
    (umask 077 && printf '%s' "$VANTORN_SIGN_PASSWORD" >"$scratch/password")
    sign_args+=(-readpass "$scratch/password")
  fi
  if [ -n "${VANTORN_SIGN_TIMESTAMP:-}" ]; then sign_args+=(-ts "$VANTORN_SIGN_TIMESTAMP"); fi
  return 0
}

# Signs each FILE in place.
sign() {
  local file
  for file in "$@"; do
    # Only osslsigncode's own words about the file are shown: they hold no password.
    if ! osslsigncode sign "${sign_args[@]}" -h sha256 -n "Vantorn Program" \
      -in "$file" -out "$file.signed" >"$scratch/sign.log" 2>&1; then
      sed 's/^/osslsigncode: /' "$scratch/sign.log" >&2
      echo "package: signing $file failed" >&2
      exit 1
    fi
    mv "$file.signed" "$file"
    echo "package: signed $file" >&2
  done
}

if [ "$kind" = windows ]; then
  scratch="$(mktemp -d)"
  trap 'rm -rf "$scratch"' EXIT
  signed=0
  if signing_configured; then signed=1; fi
  if [ -n "$prebuilt" ]; then
    build="$prebuilt"
    out="${3:?usage: $0 windows BUILD OUTDIR}"
    mkdir -p "$out"
  else
    build=build/package-windows
    out="$build"
    cmake -S . -B "$build" -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake \
      -DCMAKE_BUILD_TYPE=Release -DVANTORN_BUILD_TESTS=OFF >/dev/null
    cmake --build "$build" --target vantorn vantorn-program >&2
  fi
  version=$(sed -n 's/^project(VantornProgram VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  stage="$out/vantorn-$version-windows-x64"
  packaging/windows/stage.sh "$build" "$stage"
  # The programs are signed before the zip and the installer take them, the installer after.
  if [ "$signed" = 1 ]; then sign "$stage/vantorn.exe" "$stage/vantorn-program.exe"; fi
  zip="$out/vantorn-$version-windows-x64.zip"
  rm -f "$zip"
  (cd "$out" && cmake -E tar cf "$(basename "$zip")" --format=zip "$(basename "$stage")")
  setup="$out/vantorn-$version-setup.exe"
  packaging/windows/make-setup.sh "$stage" "$version" "$setup"
  if [ "$signed" = 1 ]; then sign "$setup"; fi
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
