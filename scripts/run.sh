#!/usr/bin/env bash
# Installs what is missing, builds the node's two programs, and runs the node with the given
# options: the window (solvenar-qt) when a display is available, else the node without a window
# (solvenard).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bash "$root/scripts/setup-deps.sh"
# Only the two programs this script may start, not the test programs and benchmarks.
BUILD_DIR=$build bash "$root/scripts/build.sh" solvenard solvenar-qt
node="$build/src/init/solvenard"
gui="$build/src/qt/solvenar-qt"

# A command word (for example "run.sh -testnet getinfo") makes solvenard the JSON-RPC client of a
# running node; a payment URI ("solvenar:...") is for the window.
command_word=
for arg in "$@"; do
  if [[ "$arg" != -* ]]; then
    shopt -s nocasematch
    [[ "$arg" != solvenar:* ]] && command_word=yes
    shopt -u nocasematch
    break
  fi
done

program="$node"
if [[ -z "$command_word" && ( -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ) && -x "$gui" ]]; then
  program="$gui"
fi
if [[ ! -x "$program" ]]; then
  echo "run.sh: the node program ($(basename "$program")) was not built in $build." >&2
  exit 1
fi
# No outside network exists for this node: discovery, IRC and UPnP stay off.
exec "$program" -upnp=0 -irc=0 -dnsseed=0 -discover=0 "$@"
