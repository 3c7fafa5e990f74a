#!/usr/bin/env bash
# The release package, unpacked and run: packages the programs of this build with
# scripts/package, unpacks the archive into a fresh folder, checks it against its SHA256SUMS,
# puts its example configuration beside the programs as an operator would, and runs the test
# program with the packet server peer, which drives the launcher to the game stand-in.
#   with-package.sh <wine-run> <test exe> <build folder> <game stand-in>
set -euo pipefail
winerun="$1" exe="$2" build="$3" game="$4"
here="$(cd "$(dirname "$0")" && pwd)"
source="$(cd "$here/../.." && pwd)"
root="$(mktemp -d "${TMPDIR:-/tmp}/loader-package-e2e.XXXXXX")"
trap 'rm -rf "$root"' EXIT

bash "$source/scripts/package" --build-dir "$build" --out "$root/dist" >/dev/null
zips=("$root"/dist/loader-*-win32.zip)
[ -f "${zips[0]}" ] || { echo "with-package.sh: no package was written" >&2; exit 1; }
mkdir "$root/install"
python3 -m zipfile -e "${zips[0]}" "$root/install"
(cd "$root/install" && sha256sum --quiet -c SHA256SUMS) ||
  { echo "with-package.sh: the unpacked files do not match SHA256SUMS" >&2; exit 1; }
cp -r "$root/install/example/." "$root/install/"
cp "$game" "$root/game_standin.exe"

win() { local p="$1"; echo "Z:${p//\//\\}"; }
export PACKAGE_E2E_INSTALL="$(win "$root/install")" PACKAGE_E2E_GAME="$(win "$root/game_standin.exe")"
set +e
bash "$source/tests/peers/with-peer.sh" "$winerun" "$exe"
rc=$?
set -e
exit $rc
