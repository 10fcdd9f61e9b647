#!/usr/bin/env bash
# Runs a command in a private network namespace whose loopback carries multicast, so discovery
# probes reach the fake cameras and nothing else. With --display the command gets an X server of
# its own started inside.
# Usage: in_netns.sh [--display] COMMAND [ARGS...]
set -uo pipefail
fail() { echo "in_netns.sh: $*" >&2; exit 1; }
if [ "${ZELTO_IN_NETNS:-}" != 1 ]; then
  unshare -n true 2>/dev/null ||
    fail "cannot make a private network namespace (unshare -n needs root or user namespaces); these tests cannot run here"
  ZELTO_IN_NETNS=1 exec unshare -n "$0" "$@"
fi
display=0
if [ "${1:-}" = --display ]; then display=1; shift; fi
[ $# -gt 0 ] || fail "no command given"
ip link set lo up || fail "cannot bring loopback up"
ip link set lo multicast on || fail "cannot turn multicast on for loopback"
ip route add 224.0.0.0/4 dev lo || fail "cannot add the multicast route"
[ "$display" = 1 ] || exec "$@"

displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$displayfile" 2>/dev/null &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; rm -f "$displayfile"' EXIT
for _ in $(seq 100); do
  [ -s "$displayfile" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || fail "the X server did not start"
  sleep 0.1
done
number=$(head -n1 "$displayfile")
[ -n "$number" ] || fail "the X server gave no display"
export DISPLAY=":$number" QT_QPA_PLATFORM=xcb
"$@"
