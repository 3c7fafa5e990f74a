#!/usr/bin/env bash
# Runs one Windows test program of the self-updater under Wine against a local FTP server.
#   with-ftp.sh <wine-run> <test exe> <tovrin.exe> <next peer exe>
# The served files and archives are made here (archives with Debian's 7z); the program learns
# the server and the folders from TOVRIN_* environment variables.
set -euo pipefail
winerun="$1" exe="$2" tovrin="$3" peer="$4"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../peers/tovrin-ftp.sh"

root="$(mktemp -d "${TMPDIR:-/tmp}/tovrin-test.XXXXXX")"
nosize_pid=
cleanup() {
  ftp_stop "$nosize_pid"; ftp_stop
  # A test that ended early may have left a folder read-only (tests/peers/read_only_folder_win.h).
  chattr -R -i "$root" 2>/dev/null || true
  chmod -R u+w "$root" 2>/dev/null || true
  rm -rf "$root" "$root".ftp.log*
}
trap cleanup EXIT
mkdir -p "$root/ftp" "$root/work" "$root/tools" "$root/payload/data"
ftp="$root/ftp"

# Plain files for the client.
head -c $((5120 * 3)) /dev/urandom >"$ftp/exact.bin"
head -c 5119 /dev/urandom >"$ftp/short.bin"
: >"$ftp/empty.bin"
head -c $((5120 * 40 + 333)) /dev/urandom >"$ftp/resume.bin"
head -c $((5120 * 700 + 4321)) /dev/urandom >"$ftp/large.bin"

# Archives for the program: a new launcher (the peer), a data file and enough random bytes for
# several progress steps.
cp "$peer" "$root/payload/Loader.exe"
echo "new data 2.0.0" >"$root/payload/data/new.txt"
head -c 60000 /dev/urandom >"$root/payload/data/blob.bin"
(cd "$root/payload" && 7z a -tzip "$ftp/update.zip" Loader.exe data >/dev/null)
(cd "$root/payload" && 7z a -t7z "$ftp/update.7z" Loader.exe data >/dev/null)
(cd "$root/payload" && echo tiny >tiny.txt && 7z a -t7z "$ftp/tiny.7z" tiny.txt >/dev/null)
head -c 3000 "$ftp/update.7z" >"$ftp/corrupt.7z"
cp /opt/loader-tools/node_modules/7zip-bin/win/ia32/7za.exe "$root/tools/7z.exe"
cp "$tovrin" "$root/tools/tovrin.exe"
cp "$peer" "$root/tools/next_peer.exe"

user=tovrin
password="pw$RANDOM$RANDOM"
# A second server, without SIZE, for the client's other way to learn a file's size.
ftp_start "$ftp" "$user" "$password" --no-size
nosize_pid="$FTP_PID" nosize_port="$FTP_PORT"
ftp_start "$ftp" "$user" "$password"

win() { local p="$1"; echo "Z:${p//\//\\}"; }
export TOVRIN_FTP_PORT="$FTP_PORT" TOVRIN_FTP_PORT_NO_SIZE="$nosize_port" TOVRIN_FTP_USER="$user" TOVRIN_FTP_PASSWORD="$password"
export TOVRIN_FTP_ROOT="$(win "$ftp")" TOVRIN_WORK="$(win "$root/work")"
export TOVRIN_TOOLS="$(win "$root/tools")"
set +e
"$winerun" "$exe"
rc=$?
set -e
exit $rc
