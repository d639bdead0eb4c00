#!/bin/bash
# Kolv's --trash side by side with its own delete, gio trash and trash-put
# on the same files, and the cost of a name the trash already holds many
# times. Each trash is a home trash under $WORK (XDG_DATA_HOME
# points there for every command, so the user's own trash is never touched).
# Rounds are interleaved and shuffled, ratios paired, as in compare.sh; the
# table is kept in $WORK/last-trash-run.md.
#
#   KOLV=build/release/kolv bench/trash.sh
#
# Settings (environment): KOLV (a built kolv; else a release build is made),
# WORK (/tmp/kt), ROUNDS (7), WARMUP (1), FILES, DIRS, MATCH (the tree: 20000
# files in 2000 directories, 10% *.bak: about 2,000 files to take), SAME (the
# files of one name: 10000), HELD (how many of that name the trash holds
# already: 100). Needs cmake, shuf; gio (libglib2.0-bin) and trash-put
# (trash-cli) are optional peers.

set -euo pipefail

REPO=$(cd "$(dirname "$0")/.." && pwd)
WORK=${WORK:-/tmp/kt}
ROUNDS=${ROUNDS:-7}
WARMUP=${WARMUP:-1}
FILES=${FILES:-20000}
DIRS=${DIRS:-2000}
MATCH=${MATCH:-0.1}
SAME=${SAME:-10000}
HELD=${HELD:-100}

mkdir -p "$WORK"
WORK=$(cd "$WORK" && pwd)
source "$REPO/bench/builds.sh"
kolv_under_test
bench_tools make_tree
MAKE_TREE="$WORK/build/tools/make_tree"
GIO=$(command -v gio || true)
TRASH_PUT=$(command -v trash-put || true)

export XDG_DATA_HOME="$WORK/data"
TRASH="$XDG_DATA_HOME/Trash"
TREE="$WORK/t"
SAMETREE="$WORK/s"

# The tree whose *.bak files every command takes, made once; its list of
# *.bak files restores it before each command.
if [[ ! -f "$TREE.bak.list" ]]; then
  rm -rf "$TREE"
  "$MAKE_TREE" "$TREE" "$FILES" "$DIRS" 5 "$MATCH" >/dev/null
  (cd "$TREE" && find . -iname '*.bak' -print0) >"$TREE.bak.list"
fi
TAKEN=$(tr -cd '\0' <"$TREE.bak.list" | wc -c)
restore_tree() { "$MAKE_TREE" --restore "$TREE" "$TREE.bak.list" >/dev/null; }
empty_trash() { rm -rf "$TRASH"; mkdir -p "$TRASH/files" "$TRASH/info"; chmod -R 700 "$TRASH"; }

# SAME files called same.bak, one in each of as many directories, and a
# trash that holds HELD of that name already (same.bak, same.bak_1, ...
# with their infos), or none.
if [[ ! -f "$SAMETREE.list" ]]; then
  rm -rf "$SAMETREE"
  for ((i = 0; i < SAME; i++)); do
    mkdir -p "$SAMETREE/d$((i / 100))/e$((i % 100))"
    : >"$SAMETREE/d$((i / 100))/e$((i % 100))/same.bak"
  done
  (cd "$SAMETREE" && find . -name 'same.bak' -print0) >"$SAMETREE.list"
fi
restore_same() { "$MAKE_TREE" --restore "$SAMETREE" "$SAMETREE.list" >/dev/null; }
# The same tree with its files named apart: the cost of a new name.
if [[ ! -f "$SAMETREE-apart.list" ]]; then
  rm -rf "$SAMETREE-apart"
  for ((i = 0; i < SAME; i++)); do
    mkdir -p "$SAMETREE-apart/d$((i / 100))/e$((i % 100))"
    : >"$SAMETREE-apart/d$((i / 100))/e$((i % 100))/n$i.bak"
  done
  (cd "$SAMETREE-apart" && find . -name '*.bak' -print0) >"$SAMETREE-apart.list"
fi
restore_apart() { "$MAKE_TREE" --restore "$SAMETREE-apart" "$SAMETREE-apart.list" >/dev/null; }
held_trash() {
  empty_trash
  local n name
  for ((n = 0; n < HELD; n++)); do
    name=same.bak
    ((n > 0)) && name="same.bak_$n"
    : >"$TRASH/files/$name"
    printf '[Trash Info]\nPath=/elsewhere/same.bak\nDeletionDate=2026-01-01T00:00:00\n' \
      >"$TRASH/info/$name.trashinfo"
  done
}

# Before any timing: each trashing command takes exactly the *.bak files,
# each with its info, and leaves every other file.
check_take() {  # $1 name, $2 command line
  restore_tree
  empty_trash
  (cd "$TREE" && eval "$2") >/dev/null 2>&1 </dev/null || true
  local left files infos
  left=$(cd "$TREE" && find . -iname '*.bak' | wc -l)
  files=$(find "$TRASH/files" -mindepth 1 -maxdepth 1 | wc -l)
  infos=$(find "$TRASH/info" -name '*.trashinfo' | wc -l)
  if [[ "$left" != 0 || "$files" != "$TAKEN" || "$infos" != "$TAKEN" ]]; then
    echo "trash.sh: $1 left $left of $TAKEN files, trashed $files with $infos infos" >&2
    exit 1
  fi
}

declare -A CMD
CMD[delete]="setsid -w $KOLV '*.BAK' /S /N"
CMD[trash]="setsid -w $KOLV --trash '*.BAK' /S /N"
[[ -n "$GIO" ]] && CMD[gio]="find . -iname '*.bak' -print0 | xargs -0 -r $GIO trash"
[[ -n "$TRASH_PUT" ]] && CMD[trash-put]="find . -iname '*.bak' -print0 | xargs -0 -r $TRASH_PUT"
check_take "kolv --trash" "${CMD[trash]}"
[[ -n "$GIO" ]] && check_take "gio trash" "${CMD[gio]}"
[[ -n "$TRASH_PUT" ]] && check_take "trash-put" "${CMD[trash-put]}"

RECORDS="$WORK/trash-rounds.tsv"  # group, round, command, microseconds
: >"$RECORDS"
time_one() {
  local start end
  start=$EPOCHREALTIME
  (set +o pipefail; eval "$1") >/dev/null 2>&1 </dev/null || true
  end=$EPOCHREALTIME
  echo $((${end//[.,]/} - ${start//[.,]/}))
}
rounds() {  # $1 group, $2 directory, then "name:prepare" pairs
  local group=$1 dir=$2 round item name prepare us
  shift 2
  for ((round = 1 - WARMUP; round <= ROUNDS; round++)); do
    while IFS= read -r item; do
      name=${item%%:*}
      prepare=${item#*:}
      eval "$prepare"
      us=$(cd "$dir" && time_one "${CMD[$group:$name]}")
      ((round >= 1)) && printf '%s\t%s\t%s\t%s\n' "$group" "$round" "$name" "$us" >>"$RECORDS"
    done < <(printf '%s\n' "$@" | shuf)
  done
}

CMD[take:delete]=${CMD[delete]}
CMD[take:trash]=${CMD[trash]}
items=("delete:restore_tree; empty_trash" "trash:restore_tree; empty_trash")
if [[ -n "$GIO" ]]; then CMD[take:gio]=${CMD[gio]}; items+=("gio:restore_tree; empty_trash"); fi
if [[ -n "$TRASH_PUT" ]]; then CMD[take:trash-put]=${CMD[trash-put]}; items+=("trash-put:restore_tree; empty_trash"); fi
rounds take "$TREE" "${items[@]}"

CMD[same:held]="setsid -w $KOLV --trash 'SAME.BAK' /S /N"
CMD[apart:new]="setsid -w $KOLV --trash '*.BAK' /S /N"
rounds same "$SAMETREE" "held:restore_same; held_trash"
rounds apart "$SAMETREE-apart" "new:restore_apart; empty_trash"
restore_tree
restore_same
restore_apart
empty_trash

source "$REPO/bench/figures.sh"
# Not paired: the same-name and the new-name runs are rounds of their own.
ratio_of_medians() { awk -v a="$1" -v b="$2" 'BEGIN { if (a != "" && b > 0) printf "%.2f", a / b; else print "-" }'; }

OUT="$WORK/last-trash-run.md"
{
  echo "Tree: $FILES files in $DIRS directories, $TAKEN *.bak files taken by each command;" \
       "$SAME files of one name (same.bak) over a trash holding $HELD of it, and $SAME of names" \
       "apart over an empty trash. $ROUNDS interleaved rounds after $WARMUP warm-up round."
  echo
  echo "| run | median ms |"
  echo "|---|---:|"
  for name in delete trash gio trash-put; do
    [[ -n "${CMD[take:$name]:-}" ]] || continue
    echo "| $name ($TAKEN files) | $(fmt "$(median_ms take "$name")" %.0f) |"
  done
  held=$(median_ms same held)
  new=$(median_ms apart new)
  echo "| kolv --trash, $SAME of one name over $HELD held | $(fmt "$held" %.0f) |"
  echo "| kolv --trash, $SAME of names apart | $(fmt "$new" %.0f) |"
  echo
  echo "| target | measured | limit | |"
  echo "|---|---:|---:|---|"
  m=$(fmt "$(paired take trash delete)" %.2f)
  echo "| kolv --trash / kolv's own delete | $m | 3.00 | $(verdict "$m" 3.00) |"
  if [[ -n "$GIO" ]]; then
    m=$(fmt "$(paired take trash gio)" %.2f)
    echo "| kolv --trash / gio trash | $m | 0.10 | $(verdict "$m" 0.10) |"
  else
    echo "| kolv --trash / gio trash | - | 0.10 | not measured: gio is not installed |"
  fi
  [[ -n "$TRASH_PUT" ]] && echo "| kolv --trash / trash-put | $(fmt "$(paired take trash trash-put)" %.2f) | - | a figure, no target |"
  m=$(ratio_of_medians "$held" "$new")
  echo "| a name held $HELD times / a new name (per file) | $m | 2.00 | $(verdict "$m" 2.00) |"
  echo
  echo "Machine: $(uname -srm), $(nproc) CPUs; $(stat -f -c %T "$WORK"); $(date -u '+%Y-%m-%d %H:%M UTC')."
} | tee "$OUT"
