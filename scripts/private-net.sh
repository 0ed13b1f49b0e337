#!/usr/bin/env bash
# Runs a command in a network namespace of its own with only the loopback interface up, so that
# the test printers' loopback addresses belong to this run alone: a second checkout's tests, a
# simulator started by hand or the demo cannot take them, and this run cannot take theirs.
#   scripts/private-net.sh ctest --preset default -j 8
# As root the namespace is a plain one (unshare --net). Otherwise a user namespace makes it
# possible; inside it the command runs under the caller's own user and group again, so that file
# owners look as they do outside. Where the kernel or a container allows no namespace, the
# command runs in the shared network after a note on the standard error.
set -euo pipefail
if [[ $# -eq 0 ]]; then
  echo "usage: $0 COMMAND [ARGUMENT...]" >&2
  exit 2
fi
if [[ "${VANTORN_PRIVATE_NET:-}" == 1 ]]; then
  exec "$@"
fi
export VANTORN_PRIVATE_NET=1
uid="$(id -u)"
gid="$(id -g)"
# The loopback comes up before the command runs; a command that cannot bring it up would see no
# network at all, so that counts as "no namespace here".
if [[ "$uid" == 0 ]]; then
  if unshare --net -- ip link set lo up 2>/dev/null; then
    exec unshare --net -- sh -c 'ip link set lo up && exec "$@"' sh "$@"
  fi
elif unshare --user --map-root-user --net -- ip link set lo up 2>/dev/null; then
  exec unshare --user --map-root-user --net -- bash -c \
    'ip link set lo up && exec unshare --map-user="$0" --map-group="$1" -- "${@:2}"' \
    "$uid" "$gid" "$@"
fi
echo "note: no private network namespace is allowed here; the tests share the machine's" \
  "loopback addresses (HACKING.md, \"Tests and the network\")" >&2
exec "$@"
