#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (Xvfb on a free display number, reachable
# through its local socket only); the display ends with the command. The exit status is the
# command's.
set -uo pipefail
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$tmp/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 1 200); do
  [[ -s "$tmp/display" ]] && break
  sleep 0.05
done
if [[ ! -s "$tmp/display" ]]; then
  echo "on-virtual-display.sh: Xvfb did not start" >&2
  kill "$xvfb" 2>/dev/null
  exit 2
fi
DISPLAY=":$(head -n1 "$tmp/display")" "$@"
status=$?
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit $status
