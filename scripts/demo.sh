#!/usr/bin/env bash
# Installs what is missing, builds, and runs the tool against the simulated printer: a printer on
# a pseudo-terminal stands in as COM1 and another listens on 127.0.0.2:9100; the tool lists the
# ports, identifies the TCP printer and loads a firmware image of our own making into it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --build
scripts/build.sh default >/dev/null
bin=build/default

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$bin/sim/vantorn-printer-sim" --pty --link "$work/ttySIM" --events "$work/serial.events" \
  >"$work/serial.out" &
pids+=($!)
"$bin/sim/vantorn-printer-sim" --tcp 127.0.0.2 --first-reply 3b310020 --token '_W66J_HANV520' \
  --events "$work/tcp.events" >"$work/tcp.out" &
pids+=($!)
for _ in $(seq 50); do
  [ -s "$work/serial.out" ] && [ -s "$work/tcp.out" ] && break
  sleep 0.1
done
echo "Simulated printers: COM1 on $(head -n1 "$work/serial.out"), $(head -n1 "$work/tcp.out")"
echo

VANTORN_COM1="$work/ttySIM" "$bin/cli/vantorn" --port TCP/IP --ip 127.0.0.2 ports
echo
echo "Identifying the printer on 127.0.0.2:"
"$bin/cli/vantorn" --port TCP/IP --ip 127.0.0.2 identify
echo
echo "What the simulated printer on 127.0.0.2 saw:"
cat "$work/tcp.events"
echo
echo "Loading firmware of our own making (model tag _W66J) into the printer on 127.0.0.2:"
"$bin/sim/vantorn-make-image" _W66J "$work/demo.bin"
"$bin/cli/vantorn" --port TCP/IP --ip 127.0.0.2 --yes firmware "$work/demo.bin"
echo
echo "The download frame the simulated printer received (mode, length, checksum):"
grep '"event":"frame"' "$work/tcp.events"
