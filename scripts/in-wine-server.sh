#!/usr/bin/env bash
# Runs a command with a persistent wineserver for WINEPREFIX, started here and ended after it, so
# that each Windows test process starts in a fraction of a second. Wine's server makes the
# programs' sockets itself: started inside the tests' own network namespace
# (scripts/private-net.sh scripts/in-wine-server.sh CMD), it keeps their connections there too.
set -uo pipefail
export WINEDEBUG="${WINEDEBUG:--all}"
wineserver -k >/dev/null 2>&1
# Its output stays out of the tests' log: a server asked for its state writes all its objects.
wineserver -p </dev/null >/dev/null 2>&1
# The first program of a new server starts Wine's own services, which keep its output open for
# as long as they live; started here, they hold /dev/null rather than a test's pipe.
wine cmd /c exit </dev/null >/dev/null 2>&1
"$@"
status=$?
wineserver -k >/dev/null 2>&1
exit $status
