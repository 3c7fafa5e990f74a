#!/usr/bin/env bash
# Runs one Windows test program of the self-updater under Wine against a local FTP server.
#   with-ftp.sh <wine-run> <test exe> <tovrin.exe> <next peer exe>
# The served files and archives are made here (archives with Debian's 7z, signatures with
# minisign); the program learns the server, the folders and the public keys from TOVRIN_*
# environment variables.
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

# Signed archives, as an operator makes them with minisign: the installation's key and another
# one (both without a password), a good signature of each kind, and the ways a package can fail
# its check.
keys="$root/keys"
mkdir -p "$keys"
minisign -G -W -p "$keys/op.pub" -s "$keys/op.key" >/dev/null
minisign -G -W -p "$keys/other.pub" -s "$keys/other.key" >/dev/null
sign() { local key="$1" file="$2"; shift 2; minisign -S -s "$keys/$key.key" -m "$file" "$@" >/dev/null; }
signed() { cp "$ftp/update.7z" "$ftp/$1"; sign op "$ftp/$1"; }
sign op "$ftp/update.7z"
cp "$ftp/update.zip" "$ftp/legacy.zip" && sign op "$ftp/legacy.zip" -l
signed changed.7z
/usr/bin/python3 -c 'import sys; p = sys.argv[1]; d = bytearray(open(p, "rb").read())
d[len(d) // 2] ^= 0x01; open(p, "wb").write(d)' "$ftp/changed.7z"
# The signature of another archive under this one's name.
cp "$ftp/tiny.7z" "$keys/swapped.7z" && sign op "$keys/swapped.7z"
cp "$ftp/update.7z" "$ftp/swapped.7z" && mv "$keys/swapped.7z.minisig" "$ftp/"
cp "$ftp/update.7z" "$ftp/otherkey.7z" && sign other "$ftp/otherkey.7z"
# A validly signed archive served under another name.
cp "$ftp/update.7z" "$ftp/renamed.7z" && cp "$ftp/update.7z.minisig" "$ftp/renamed.7z.minisig"
cp "$ftp/update.7z" "$ftp/unsigned.7z"
signed truncated.7z && head -c 150 "$ftp/update.7z.minisig" >"$ftp/truncated.7z.minisig"
cp "$ftp/update.7z" "$ftp/garbled.7z" && head -c 300 /dev/urandom >"$ftp/garbled.7z.minisig"
# A good signature followed by far more than a signature file holds (2 GiB, sparse): fetched
# whole, it would outlast the run's time limit, so only a bounded fetch passes.
signed huge.7z && truncate -s 2G "$ftp/huge.7z.minisig"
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
export TOVRIN_PUBLIC_KEY="$(tail -n 1 "$keys/op.pub")" TOVRIN_OTHER_PUBLIC_KEY="$(tail -n 1 "$keys/other.pub")"
set +e
"$winerun" "$exe"
rc=$?
set -e
exit $rc
