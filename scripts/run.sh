#!/usr/bin/env bash
# Installs what is missing, builds, and runs the node with the given options.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bash "$root/scripts/setup-deps.sh"
BUILD_DIR=$build bash "$root/scripts/build.sh"
node="$build/src/init/solvenard"
if [[ ! -x "$node" ]]; then
  echo "run.sh: the node program (solvenard) was not built in $build." >&2
  exit 1
fi
# No outside network exists for this node: discovery, IRC and UPnP stay off. With a command word
# (for example "run.sh -testnet getinfo") solvenard is the JSON-RPC client of a running node.
exec "$node" -upnp=0 -irc=0 -dnsseed=0 -discover=0 "$@"
