#!/bin/sh
# One whole run of kolv.exe under Wine in a terminal (tmux, 80x25):
# KOLV.EXE *.BAK /S in a tree, the list checked on the screen, answered Y,
# then the tree checked on the disk. Waits poll for a state until a deadline.
# Arguments: the emulator command (wine with its environment), kolv.exe.
set -eu
export LC_ALL=C.UTF-8  # the frames are UTF-8 on the screen
emulator=$1
exe=$2
tree=$(mktemp -d)
session=kolv-windows-$$
trap 'tmux kill-session -t "$session" 2>/dev/null || true; rm -rf "$tree"' EXIT

mkdir -p "$tree/WORK/OLD" "$tree/WORK/Old Stuff"
for f in A.BAK "Meeting notes.bak" keep.txt OLD/X.BAK OLD/x.doc "Old Stuff/budget.bak"; do
  echo data > "$tree/WORK/$f"
done

fail() { echo "FAIL: $*"; tmux capture-pane -p -t "$session" 2>/dev/null || true; exit 1; }

# Polls until the screen holds $1, for up to 60 s.
wait_for() {
  i=0
  until tmux capture-pane -p -t "$session" | grep -qF -- "$1"; do
    i=$((i + 1))
    [ $i -lt 600 ] || fail "no '$1' on the screen"
    sleep 0.1
  done
}

tmux new-session -d -s "$session" -x 80 -y 25 \
  "cd '$tree/WORK' && $emulator '$exe' '*.BAK' /S 2>'$tree/record'; echo \"kolv-exit=\$?\"; sleep 600"
wait_for "Delete these files? [Y/N]"
screen=$(tmux capture-pane -p -t "$session")
has() { printf '%s\n' "$screen" | grep -qE -- "$1" || fail "the screen lacks $1"; }
has 'Kolv - Quindle'
has 'Files To Be Deleted'
# A directory row whose path holds a tail name has the long names beside it
# from there on; a file with a tail name its long name.
has '^ +. *Z:\\[^ ]*\\WORK\\(  [^ ]*/WORK/)? +.$'
has '^ +. *Z:\\[^ ]*\\WORK\\OLD\\(  [^ ]*/WORK/OLD/)? +.$'
has '^ +. *Z:\\[^ ]*\\WORK\\OLD_?[A-Z0-9_]*~[A-Z0-9]+\\  ([^ ]*/WORK/)?Old Stuff/ +.$'
for name in A.BAK X.BAK BUDGET.BAK '[A-Z0-9_]+~[A-Z0-9]+\.BAK  Meeting notes\.bak'; do has "^ +.   $name +.$"; done
tmux send-keys -t "$session" y
wait_for "kolv-exit="
tmux capture-pane -p -t "$session" | grep -qF "kolv-exit=0" || fail "exit code"

cd "$tree/WORK"
left=$(find . -type f | LC_ALL=C sort | tr '\n' ' ')
[ "$left" = "./OLD/x.doc ./keep.txt " ] || fail "left on the disk: $left"
# Standard error is no console: the record names each file by its host path.
windows=Z:$(printf '%s' "$tree/WORK" | tr '/' '\\')
for line in "kolv: listed 4 files" "removed '$windows\\A.BAK'" "removed '$windows\\Meeting notes.bak'" \
  "removed '$windows\\OLD\\X.BAK'" "removed '$windows\\Old Stuff\\budget.bak'"; do
  grep -qxF -- "$line" "$tree/record" || { cat "$tree/record"; fail "the record lacks $line"; }
done
echo "kolv.exe deleted the four .BAK files and nothing else"
