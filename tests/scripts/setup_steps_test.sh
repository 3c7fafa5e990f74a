#!/usr/bin/env bash
# The set-up's steps under stand-ins of apt-get, npm and locale-gen that fail as a machine without
# the network, behind a proxy or a company certificate makes them fail: each failure names the
# step, shows its own last lines, says what the step reached for and how to give it a proxy or a
# certificate, and keeps the whole output. Nothing on the machine is installed or changed.
#   setup_steps_test.sh <source root>
set -uo pipefail
source_root="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/setup-steps-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT
fake="$work/bin"
mkdir -p "$fake"
failures=0

# fake <name> <exit code> <last line>: prints 30 numbered lines and the last line, then exits.
fake() {
  cat >"$fake/$1" <<FAKE
#!/bin/sh
if [ "\$1 \$2 \$3" = "config get registry" ]; then echo https://registry.example.test/; exit 0; fi
i=1; while [ \$i -le 30 ]; do echo "$1 line \$i"; i=\$((i+1)); done
echo "$3" >&2
exit $2
FAKE
  chmod +x "$fake/$1"
}

check() {  # <case> <file> <expected text>...
  local name="$1" file="$2"
  shift 2
  for want in "$@"; do
    if ! grep -qF -- "$want" "$file"; then
      echo "FAIL $name: no \"$want\" in:"; sed 's/^/    /' "$file"; failures=$((failures + 1))
    fi
  done
}

refuse() {  # <case> <file> <text that must not be there>
  if grep -qF -- "$3" "$2"; then echo "FAIL $1: \"$3\" is there"; failures=$((failures + 1)); fi
}

# run_case <case> <command...>: runs a step in a subshell with the stand-ins first on PATH.
run_case() {
  local name="$1"
  shift
  mkdir -p "$work/tmp-$name"
  (
    export PATH="$fake:$PATH" TMPDIR="$work/tmp-$name"
    for c in apt-get npm locale-gen; do
      [ "$(command -v "$c")" = "$fake/$c" ] || { echo "the stand-in of $c is not first" >&2; exit 99; }
    done
    source "$source_root/scripts/setup-steps"
    "$@"
    echo "went on after the step"
  ) >"$work/$name.out" 2>"$work/$name.err"
  echo $? >"$work/$name.rc"
}

declare -A last=(
  [apt-get]="E: Failed to fetch http://deb.debian.org/debian/dists/bookworm/InRelease  Could not resolve 'deb.debian.org'"
  [npm]="npm ERR! code UNABLE_TO_GET_ISSUER_CERT_LOCALLY"
  [locale-gen]="locale-gen: cannot write /usr/lib/locale/locale-archive"
)
fake apt-get 100 "${last[apt-get]}"
fake npm 1 "${last[npm]}"
fake locale-gen 1 "${last[locale-gen]}"

# case | step | the failing command | what the failure names | what the step needs
cases=(
  "apt|apt_install wine xdotool|apt-get|installing Debian packages: wine xdotool failed (exit code 100)|Debian's archive: http|Acquire::http::Proxy|update-ca-certificates"
  "update|apt_update|apt-get|apt-get update failed (exit code 100)|Debian's archive: http|Acquire::https::Proxy|/usr/local/share/ca-certificates"
  "npm|npm_install_7zip $work/tools|npm|installing the Windows 7-Zip (npm 7zip-bin) into $work/tools failed (exit code 1)|registry: https://registry.example.test/|npm config set https-proxy|npm config set cafile"
  "locale|generate_locale|locale-gen|generating the zh_CN.UTF-8 locale failed (exit code 1)|without the|/usr/lib/locale"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name step command named rest <<<"$row"
  IFS='|' read -r -a needs <<<"$rest"
  read -r -a words <<<"$step"
  run_case "$name" "${words[@]}"
  [ "$(cat "$work/$name.rc")" = 1 ] || { echo "FAIL $name: exit code $(cat "$work/$name.rc")"; failures=$((failures + 1)); }
  check "$name" "$work/$name.err" "setup: $named" "  | ${last[$command]}" "${needs[@]}"
  refuse "$name" "$work/$name.out" "went on after the step"
  # Only the last lines: the early ones are in the kept log, named in the message.
  refuse "$name" "$work/$name.err" "line 10"
  log="$(sed -n 's/^setup: its whole output is in //p' "$work/$name.err")"
  if [ -z "$log" ] || ! grep -q "line 1$" "$log" || ! grep -qF "${last[$command]}" "$log"; then
    echo "FAIL $name: the whole output is not kept (\"$log\")"; failures=$((failures + 1))
  fi
done

# A step that succeeds says what it does and nothing of its output, and keeps no log.
cat >"$fake/apt-get" <<'FAKE'
#!/bin/sh
echo "Setting up wine (8.0)"
FAKE
run_case ok apt_install wine
[ "$(cat "$work/ok.rc")" = 0 ] || { echo "FAIL ok: exit code $(cat "$work/ok.rc")"; failures=$((failures + 1)); }
check ok "$work/ok.out" "setup: installing Debian packages: wine" "went on after the step"
refuse ok "$work/ok.out" "Setting up wine"
[ ! -s "$work/ok.err" ] || { echo "FAIL ok: said on stderr: $(cat "$work/ok.err")"; failures=$((failures + 1)); }
[ -z "$(ls -A "$work/tmp-ok")" ] || { echo "FAIL ok: left $(ls "$work/tmp-ok")"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] && echo "all set-up step cases passed"
exit $((failures > 0))
