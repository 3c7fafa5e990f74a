#!/usr/bin/env bash
# Runs the launcher's end-to-end test program under Wine with everything outside the launcher:
#   with-loader.sh <wine-run> <test exe> <Loader.exe> <Pellmark.dll> <Pellmark.dll without
#                  OnStartExecute> <game stand-in> <tovrin.exe> <next-program stand-in>
# Makes the skins (demo/make-skin.py) and their broken copies (tests/skin), a self-update archive
# served by a local FTP server, and runs the test program with the packet server peer
# (with-peer.sh). The program learns the files and folders from LOADER_E2E_* variables (Windows
# paths).
set -euo pipefail
winerun="$1" exe="$2" loader="$3" pellmark="$4" nostart="$5" game="$6" tovrin="$7" next="$8"
here="$(cd "$(dirname "$0")" && pwd)"
source="$(cd "$here/../.." && pwd)"
source "$source/tests/peers/tovrin-ftp.sh"

root="$(mktemp -d "${TMPDIR:-/tmp}/loader-e2e.XXXXXX")"
compositor=
cleanup() {
  # A test that ended early may have left a folder read-only (tests/peers/read_only_folder_win.h).
  chattr -R -i "$root" 2>/dev/null || true
  chmod -R u+w "$root" 2>/dev/null || true
  ftp_stop
  [ -z "$compositor" ] || { kill "$compositor" 2>/dev/null; wait "$compositor" 2>/dev/null; } || true
  rm -rf "$root" "$root".ftp.log*
}
trap cleanup EXIT
mkdir -p "$root/work" "$root/tools" "$root/ftp" "$root/payload"

python3 "$source/demo/make-skin.py" "$root/skins"
python3 "$source/demo/make-skin.py" "$root/skins" --xml-only --xml-name hidden.xml --hide 1019,1021,1033,1028
python3 "$source/demo/make-skin.py" "$root/skins" --xml-only --xml-name without-click.xml --update-without-click
# The broken copies that scripts/check-skin is tested on as well.
/usr/bin/python3 "$source/tests/skin/make-broken-skins.py" "$root/skins" "$root/broken"

# The new launcher of the self-update road is the next-program stand-in.
cp "$next" "$root/payload/Loader.exe"
(cd "$root/payload" && 7z a -t7z "$root/ftp/loader-2.0.0.0.7z" Loader.exe >/dev/null)
cp /opt/loader-tools/node_modules/7zip-bin/win/ia32/7za.exe "$root/tools/7z.exe"
for f in "$loader" "$pellmark" "$game" "$tovrin"; do cp "$f" "$root/tools/"; done
mkdir -p "$root/tools/no-start" && cp "$nostart" "$root/tools/no-start/"
password="pw$RANDOM$RANDOM"
ftp_start "$root/ftp" tovrin "$password"

# Wine blends per-pixel alpha once a compositing manager runs on the display.
if [ -n "${DISPLAY:-}" ] && command -v xcompmgr >/dev/null; then
  xcompmgr -n </dev/null >/dev/null 2>&1 &
  compositor=$!
fi

win() { local p="$1"; echo "Z:${p//\//\\}"; }
export LOADER_E2E_TOOLS="$(win "$root/tools")" LOADER_E2E_SKINS="$(win "$root/skins")"
export LOADER_E2E_WORK="$(win "$root/work")" LOADER_E2E_BROKEN="$(win "$root/broken")"
export LOADER_E2E_FTP_PORT="$FTP_PORT" LOADER_E2E_FTP_USER=tovrin LOADER_E2E_FTP_PASSWORD="$password"
set +e
bash "$source/tests/peers/with-peer.sh" "$winerun" "$exe"
rc=$?
set -e
exit $rc
