#!/bin/sh
# kolv.exe under Wine refuses --trash and --dry-run, wherever they stand
# before --: one line on standard error, exit status 2, nothing on standard
# output and nothing deleted, even with /N. After --, the word is a filespec
# like any other.
# Arguments: the emulator command (wine with its environment), kolv.exe.
set -eu
emulator=$1
exe=$2
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Each case: the refused word, then the command line.
for case in "--trash|--trash A.BAK /N" "--trash|A.BAK /N --trash" \
            "--trash|--read-ahead=1 --trash --trash A.BAK /N" \
            "--dry-run|--dry-run A.BAK /N" "--dry-run|A.BAK /N --dry-run"; do
  refused=${case%%|*}
  words=${case#*|}
  echo data > "$tree/A.BAK"
  status=0
  # shellcheck disable=SC2086 # the words split as the command line's
  (cd "$tree" && $emulator "$exe" $words </dev/null >"$tree/out" 2>"$tree/err") || status=$?
  [ "$status" = 2 ] || fail "$words: exit status $status"
  [ "$(cat "$tree/err")" = "kolv: $refused is not available on Windows" ] ||
    fail "$words: standard error: $(cat "$tree/err")"
  [ ! -s "$tree/out" ] || fail "$words: standard output: $(cat "$tree/out")"
  [ -f "$tree/A.BAK" ] || fail "$words: A.BAK deleted"
done

# --version still decides, and after -- the word is no option of Kolv's.
out=$(cd "$tree" && $emulator "$exe" --trash --version </dev/null 2>&1) || fail "--version: exit $?"
case $out in "kolv "*) ;; *) fail "--trash --version: $out" ;; esac
status=0
(cd "$tree" && $emulator "$exe" -- --trash </dev/null >"$tree/out" 2>"$tree/err") || status=$?
! grep -qF -- "--trash is not available" "$tree/err" || fail "-- --trash refused as the word"
echo "kolv.exe refused --trash and --dry-run and kept A.BAK"
