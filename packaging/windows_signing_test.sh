#!/usr/bin/env bash
# The Windows packages signed and unsigned: windows_signing_test.sh SOURCE_DIR. Packages the
# Windows build VANTORN_WINDOWS_EXE belongs to (build/windows, as scripts/test.sh names it; the test
# is skipped without it) with `scripts/package.sh windows BUILD OUTDIR`: once with a throw-away
# self-signed certificate made here, in a PKCS#12 file whose password comes from
# VANTORN_SIGN_PASSWORD, and checks with `osslsigncode verify` that both programs, in the stage
# and in the zip, and the installer carry its signature and that the password was printed nowhere;
# once with no certificate, which must build the packages unsigned and say so; and a certificate
# without its key, which must stop before packaging anything.
set -euo pipefail
source_dir=$1
if [ -z "${VANTORN_WINDOWS_EXE:-}" ]; then
  echo "VANTORN_WINDOWS_EXE names no Windows build: skipped"
  exit 77
fi
build="$(cd "$(dirname "$VANTORN_WINDOWS_EXE")/.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}
# Whatever the test's own environment says of signing, each run says it alone.
unset VANTORN_SIGN_PKCS12 VANTORN_SIGN_CERT VANTORN_SIGN_KEY VANTORN_SIGN_PASSWORD \
  VANTORN_SIGN_PASSWORD_FILE VANTORN_SIGN_TIMESTAMP
package() { "$source_dir/scripts/package.sh" windows "$build" "$@"; }

subject="Vantorn Program test signing $$"
password="throw-away pass $RANDOM$RANDOM"
openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -nodes -subj "/CN=$subject" \
  -addext extendedKeyUsage=codeSigning -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
(umask 077 && printf '%s\n' "$password" >"$work/password")
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -out "$work/signing.p12" \
  -passout "file:$work/password"

# The signature of FILE verifies against the test's certificate and names its subject.
signed_by_test() {
  local report
  report=$(osslsigncode verify -CAfile "$work/cert.pem" -in "$1" 2>&1) || return 1
  grep -q "Signature verification: ok" <<<"$report" && grep -qF "$subject" <<<"$report"
}

# The unsigned packages are made meanwhile: most of either run is NSIS compressing.
package "$work/unsigned" >"$work/unsigned.out" 2>"$work/unsigned.err" &
unsigned=$!
if ! VANTORN_SIGN_PKCS12="$work/signing.p12" VANTORN_SIGN_PASSWORD="$password" \
  package "$work/signed" >"$work/signed.out" 2>"$work/signed.err"; then
  cat "$work/signed.err" >&2
  fail "signed packaging failed"
fi
mapfile -t packages <"$work/signed.out"
[ ${#packages[@]} -eq 2 ] || fail "signed packaging printed ${#packages[@]} paths, not 2"
zip=${packages[0]:-none} setup=${packages[1]:-none}
stage="${zip%.zip}"
mkdir "$work/unzipped"
(cd "$work/unzipped" && cmake -E tar xf "$zip") || fail "cannot unpack $zip"
for file in "$stage/vantorn.exe" "$stage/vantorn-program.exe" "$setup" \
  "$work/unzipped/$(basename "$stage")/vantorn.exe" \
  "$work/unzipped/$(basename "$stage")/vantorn-program.exe"; do
  signed_by_test "$file" || fail "$file does not carry the test certificate's signature"
done
if grep -qF "$password" "$work/signed.out" "$work/signed.err"; then
  fail "the password was printed"
fi
grep -q "signed .*setup.exe" "$work/signed.err" || fail "the installer's signing was not said"

if ! wait "$unsigned"; then
  cat "$work/unsigned.err" >&2
  fail "unsigned packaging failed"
fi
grep -q "the Windows packages are not signed" "$work/unsigned.err" ||
  fail "unsigned packaging did not say so"
mapfile -t packages <"$work/unsigned.out"
for file in "${packages[1]:-none}" "${packages[0]%.zip}/vantorn.exe"; do
  [ -f "$file" ] || fail "unsigned packaging made no $file"
  osslsigncode verify -in "$file" >/dev/null 2>&1 && fail "$file is signed"
done

status=0
VANTORN_SIGN_CERT="$work/cert.pem" package "$work/halfway" >/dev/null 2>"$work/halfway.err" ||
  status=$?
[ "$status" -eq 2 ] || fail "a certificate without its key ended with $status, not 2"
grep -q "go together" "$work/halfway.err" || fail "a certificate without its key was not explained"
[ ! -e "$work/halfway" ] || fail "a certificate without its key still packaged"

exit $failed
