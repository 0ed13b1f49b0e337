#!/usr/bin/env bash
# A USB printer without the hardware, for a hand run: a folder laid out as the usblp driver lays
# out sysfs and /dev, whose one printer, lp0, leads to the simulated printer on a pseudo-terminal.
# Prints the variables that point the tool at it, and how to stop the printer.
#
#   scripts/usb-standin.sh [SIMULATOR OPTIONS...]   (default: --first-reply 20 --token _W66J_HANV520)
#
# The folder comes from mktemp, so it is the user's alone (mode 0700), and what is made in it is
# not writable by group or others: a run as root uses VANTORN_SYSFS_ROOT and VANTORN_DEV_ROOT only
# when they are so (link/port_devices.cpp).
set -euo pipefail
cd "$(dirname "$0")/.."
sim=${VANTORN_PRINTER_SIM:-build/default/sim/vantorn-printer-sim}
if [ ! -x "$sim" ]; then
  sim=$(command -v vantorn-printer-sim) || {
    echo "usb-standin: no simulator: build first (scripts/build.sh default)" >&2
    exit 1
  }
fi
[ $# -gt 0 ] || set -- --first-reply 20 --token _W66J_HANV520

umask 022
root=$(mktemp -d -t vantorn-usb.XXXXXX)
# The printer's USB device and its printer interface, with the ids the tool needs to take it.
device=$root/sys/devices/usb1/1-lp0
interface=$device/1-lp0:1.0
mkdir -p "$interface" "$root/sys/class/usbmisc/lp0" "$root/dev/usb"
echo f00d >"$device/idVendor"
echo 0001 >"$device/idProduct"
echo 'MFG:Vantorn;MDL:Simulator;CMD:ESC;' >"$interface/ieee1284_id"
ln -s "$interface" "$root/sys/class/usbmisc/lp0/device"

# The simulator makes /dev/usb/lp0 a link to its pseudo-terminal and keeps serving after this
# script ends.
nohup "$sim" --pty --link "$root/dev/usb/lp0" "$@" >"$root/sim.out" 2>"$root/sim.err" &
pid=$!
for _ in $(seq 50); do
  [ -L "$root/dev/usb/lp0" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -L "$root/dev/usb/lp0" ]; then
  echo "usb-standin: the simulator did not start:" >&2
  cat "$root/sim.err" >&2
  exit 1
fi

cat <<TEXT
# A USB printer stand-in in $root, the simulated printer process $pid on $(head -n1 "$root/sim.out").
export VANTORN_SYSFS_ROOT=$root/sys
export VANTORN_DEV_ROOT=$root/dev
# Then, for example: vantorn ports; vantorn --port USB identify
# To stop: kill $pid (its summary of the frames it took is in $root/sim.out); rm -r $root
TEXT
