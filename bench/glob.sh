#!/bin/bash
# A shell's glob against Kolv's own pattern over one large directory:
# `kolv *`, the shell naming each of its files (every name a word of its own,
# read into a whole DOS path), against `kolv '*.*'` searching the directory
# itself. Both list every file and decline, with no terminal, as the search
# row of compare.sh runs. Rounds are interleaved and shuffled, ratios
# paired, as there; the table is kept in $WORK/last-glob-run.md.
#
#   KOLV=build/release/kolv bench/glob.sh
#
# Settings (environment): KOLV (a built kolv; else a release build is made),
# WORK (/tmp/kg), ROUNDS (11), WARMUP (1), FILES (the directory's files:
# 20000). Needs cmake and shuf.

set -euo pipefail

REPO=$(cd "$(dirname "$0")/.." && pwd)
WORK=${WORK:-/tmp/kg}
ROUNDS=${ROUNDS:-11}
WARMUP=${WARMUP:-1}
FILES=${FILES:-20000}

mkdir -p "$WORK"
WORK=$(cd "$WORK" && pwd)
source "$REPO/bench/builds.sh"
kolv_under_test

# One directory of FILES files, f00000.bak on, made once.
DIR="$WORK/d"
if [[ ! -f "$DIR.made" || "$(cat "$DIR.made")" != "$FILES" ]]; then
  rm -rf "$DIR"
  mkdir -p "$DIR"
  (cd "$DIR" && for ((i = 0; i < FILES; i++)); do printf -v name 'f%05d.bak' "$i"; : >"$name"; done)
  echo "$FILES" >"$DIR.made"
fi

declare -A CMD
CMD[glob]="yes n | setsid -w $KOLV *"
CMD[pattern]="yes n | setsid -w $KOLV '*.*'"

# Before any timing: each lists every file of the directory, and deletes none.
for name in glob pattern; do
  (cd "$DIR" && set +o pipefail && eval "${CMD[$name]}" >/dev/null 2>"$WORK/$name.record" </dev/null) || true
  listed=$(head -n 1 "$WORK/$name.record")
  left=$(find "$DIR" -type f | wc -l)
  if [[ "$listed" != "kolv: listed $FILES files" || "$left" != "$FILES" ]]; then
    echo "glob.sh: kolv $name said '$listed' and left $left of $FILES files" >&2
    exit 1
  fi
done

RECORDS="$WORK/glob-rounds.tsv"  # group, round, command, microseconds
: >"$RECORDS"
time_one() {
  local start end
  start=$EPOCHREALTIME
  (set +o pipefail; eval "$1") >/dev/null 2>&1 </dev/null || true
  end=$EPOCHREALTIME
  echo $((${end//[.,]/} - ${start//[.,]/}))
}
for ((round = 1 - WARMUP; round <= ROUNDS; round++)); do
  while IFS= read -r name; do
    us=$(cd "$DIR" && time_one "${CMD[$name]}")
    ((round >= 1)) && printf 'list\t%s\t%s\t%s\n' "$round" "$name" "$us" >>"$RECORDS"
  done < <(printf '%s\n' glob pattern | shuf)
done

source "$REPO/bench/figures.sh"

OUT="$WORK/last-glob-run.md"
{
  echo "Directory: $FILES files (f00000.bak on), every one listed and declined, no terminal." \
       "$ROUNDS interleaved rounds after $WARMUP warm-up round."
  echo
  echo "| run | median ms |"
  echo "|---|---:|"
  echo "| kolv * (the shell names $FILES files) | $(fmt "$(median_ms list glob)" %.0f) |"
  echo "| kolv '*.*' | $(fmt "$(median_ms list pattern)" %.0f) |"
  echo
  echo "| target | measured | limit | |"
  echo "|---|---:|---:|---|"
  m=$(fmt "$(paired list glob pattern)" %.2f)
  echo "| kolv * / kolv '*.*' | $m | 1.50 | $(verdict "$m" 1.50) |"
  echo
  echo "Machine: $(uname -srm), $(nproc) CPUs; $(stat -f -c %T "$WORK"); $(date -u '+%Y-%m-%d %H:%M UTC')."
} | tee "$OUT"
