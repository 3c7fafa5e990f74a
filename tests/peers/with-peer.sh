#!/usr/bin/env bash
# Runs a command with the packet server peer listening on a free 127.0.0.1 port:
#   with-peer.sh <command...>
# The command gets LINK_PEER_PORT, and LINK_PEER_SCRIPT / LINK_PEER_RECORD as Windows paths
# (drive Z:) of the peer's script and record files. The peer is stopped when the command ends.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/link-peer.XXXXXX")"
/usr/bin/python3 "$here/packet_server.py" --port 0 --port-file "$work/port" \
  --script "$work/script.json" --record "$work/record.jsonl" >"$work/peer.out" 2>"$work/peer.err" &
peer=$!
cleanup() {
  kill "$peer" 2>/dev/null
  wait "$peer" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 1 100); do
  [ -s "$work/port" ] && break
  kill -0 "$peer" 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$work/port" ]; then
  echo "packet server did not start" >&2
  cat "$work/peer.err" >&2
  exit 1
fi
winpath() { printf 'Z:%s' "${1//\//\\}"; }
export LINK_PEER_PORT="$(tr -d '\n' <"$work/port")"
export LINK_PEER_SCRIPT="$(winpath "$work/script.json")"
export LINK_PEER_RECORD="$(winpath "$work/record.jsonl")"
"$@"
rc=$?
if [ "$rc" -ne 0 ] && [ -s "$work/peer.err" ]; then
  echo "--- packet server stderr" >&2
  cat "$work/peer.err" >&2
fi
exit "$rc"
