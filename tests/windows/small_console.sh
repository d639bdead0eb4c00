#!/bin/sh
# kolv.exe under Wine in consoles smaller than the screen (tmux panes): at
# 71x16 the view centred on the work window, the list question answered N;
# at 60x10 the refusal at start, nothing searched. Waits poll for a state
# until a deadline. Arguments: the emulator command (wine with its
# environment), kolv.exe.
set -eu
export LC_ALL=C.UTF-8  # the frames are UTF-8 on the screen
emulator=$1
exe=$2
tree=$(mktemp -d)
session=kolv-small-$$
# A tmux server of its own, so that no other session is ever touched.
tmux() { command tmux -L "$session" "$@"; }
trap 'tmux kill-server 2>/dev/null || true; rm -rf "$tree"' EXIT

mkdir -p "$tree/WORK/OLD"
for f in A.BAK keep.txt OLD/X.BAK; do echo data > "$tree/WORK/$f"; done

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

# kolv.exe with the given words in a pane of $1 columns by $2 rows.
start() {
  columns=$1
  rows=$2
  shift 2
  tmux kill-session -t "$session" 2>/dev/null || true
  tmux new-session -d -s "$session" -x "$columns" -y "$rows" \
    "cd '$tree/WORK' && $emulator '$exe' $* 2>'$tree/error'; echo \"kolv-exit=\$?\"; sleep 600"
}

kept() {
  left=$(cd "$tree/WORK" && find . -type f | LC_ALL=C sort | tr '\n' ' ')
  [ "$left" = "./A.BAK ./OLD/X.BAK ./keep.txt " ] || fail "left on the disk: $left"
}

# 71 columns by 16 rows: the work window whole, frame and all, from the
# pane's top-left corner.
start 71 16 "'*.BAK'" /S
wait_for "Delete these files? [Y/N]"
screen=$(tmux capture-pane -p -t "$session")
row() { printf '%s\n' "$screen" | sed -n "$(($1 + 1))p"; }
row 0 | grep -qE '^┌ Files To Be Deleted ─+┐$' || fail "row 0: $(row 0)"
row 2 | grep -qE '^│   A\.BAK +│$' || fail "row 2: $(row 2)"
row 15 | grep -qE '^└─+┘$' || fail "row 15: $(row 15)"
printf '%s\n' "$screen" | grep -qF "Kolv - Quindle" && fail "the banner is outside the view"
tmux send-keys -t "$session" n
wait_for "kolv-exit="
tmux capture-pane -p -t "$session" | grep -qF "kolv-exit=0" || fail "exit code at 71x16"
kept

# 60 columns by 10 rows: refused before anything is searched, even with /N.
start 60 10 "'*.BAK'" /S /N
wait_for "kolv-exit="
tmux capture-pane -p -t "$session" | grep -qF "kolv-exit=1" || fail "exit code at 60x10"
[ "$(cat "$tree/error")" = "kolv: this terminal is too small for the screen (60x10; it needs 69x14)" ] ||
  fail "standard error: $(cat "$tree/error")"
kept
echo "kolv.exe showed the view at 71x16 and refused 60x10"
