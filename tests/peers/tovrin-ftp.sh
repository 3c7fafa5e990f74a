# Sourced by the self-updater's test and benchmark scripts: the local FTP server.
#   ftp_start <root> <user> <password> [option...]   starts it (options: tovrin_ftp_server.py);
#                                                    sets FTP_PORT and FTP_PID
#   ftp_stop [pid]                                   stops it (by its pid)
ftp_start() {
  local root="$1" user="$2" password="$3" option="${4:-}" portfile i
  shift 3
  portfile="$(mktemp -u "${TMPDIR:-/tmp}/tovrin-ftp-port.XXXXXX")"
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/tovrin_ftp_server.py" "$root" "$portfile" \
    "$user" "$password" "$@" </dev/null >"$root.ftp.log$option" 2>&1 &
  FTP_PID=$!
  for i in $(seq 1 200); do
    [ -f "$portfile" ] && break
    kill -0 "$FTP_PID" 2>/dev/null || { echo "ftp server did not start:"; cat "$root.ftp.log$option"; return 1; }
    sleep 0.05
  done
  [ -f "$portfile" ] || { echo "ftp server did not report its port"; return 1; }
  FTP_PORT="$(cat "$portfile")"
  rm -f "$portfile"
}

ftp_stop() {
  local pid="${1:-${FTP_PID:-}}"
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  [ "$pid" != "${FTP_PID:-}" ] || FTP_PID=
}
