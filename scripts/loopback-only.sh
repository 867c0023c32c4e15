#!/usr/bin/env bash
# Runs a command where it can reach nothing but this machine's loopback:
#   scripts/loopback-only.sh <command> [args...]
# The command runs in a network namespace of its own that holds only the loopback interface (up,
# so 127.0.0.N all answer), under the caller's own user and group again: a second user namespace
# maps back to them, so a file the caller cannot write stays unwritable there. Where the system
# refuses a namespace (no unprivileged user namespaces, no `ip`), one line says so and the command
# runs as it is. Exits with the command's status.
set -euo pipefail
[[ $# -gt 0 ]] || { echo "usage: $0 <command> [args...]" >&2; exit 2; }
uid=$(id -u)
gid=$(id -g)
ip=$(PATH=$PATH:/usr/sbin:/sbin command -v ip || true)
enter=(unshare --user --map-root-user --net -- sh -c \
  '"$1" link set lo up && u=$2 && g=$3 && shift 3 && exec unshare --user --map-user="$u" --map-group="$g" -- "$@"' \
  sh "$ip" "$uid" "$gid")
if [[ -n "$ip" ]] && "${enter[@]}" true 2>/dev/null; then
  exec "${enter[@]}" "$@"
fi
echo "$(basename "$0"): the system refuses a network namespace; running with the machine's own network" >&2
exec "$@"
