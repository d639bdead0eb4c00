#!/bin/bash
# What it costs to read each pattern both ways (a tail name, or any name
# under a Linux user's case-exact pattern, listed only where its host name
# matches the pattern too): the warm search and decline on the default tree
# of compare.sh, by a release build and by one with the check compiled out
# (-DKOLV_BOTH_READINGS=OFF), in interleaved rounds, ratios paired, as in
# compare.sh. The table is kept in $WORK/last-readings-run.md.
#
#   bench/readings.sh
#   QUICK=1 bench/readings.sh    # a tree a tenth the size, 5 rounds
#
# Settings (environment): WORK (/tmp/kr; keep it short, as in compare.sh),
# ROUNDS (11), WARMUP (1), FILES, DIRS, DEPTH, MATCH (the default tree:
# 200000, 20000, 5, 0.05), LONG (the share of long host names make_tree
# gives: 0.2, so that tail names are among them). Needs cmake and shuf.

set -euo pipefail

REPO=$(cd "$(dirname "$0")/.." && pwd)
QUICK=${QUICK:-0}
if [[ "$QUICK" != 0 ]]; then
  ROUNDS=${ROUNDS:-5}
  FILES=${FILES:-20000}
  DIRS=${DIRS:-2000}
fi
WORK=${WORK:-/tmp/kr}
ROUNDS=${ROUNDS:-11}
WARMUP=${WARMUP:-1}
FILES=${FILES:-200000}
DIRS=${DIRS:-20000}
DEPTH=${DEPTH:-5}
MATCH=${MATCH:-0.05}
LONG=${LONG:-0.2}

mkdir -p "$WORK"
WORK=$(cd "$WORK" && pwd)
source "$REPO/bench/builds.sh"
release_kolv both -DKOLV_BOTH_READINGS=ON >/dev/null
release_kolv one -DKOLV_BOTH_READINGS=OFF >/dev/null
bench_tools make_tree
MAKE_TREE="$WORK/build/tools/make_tree"

TREE="$WORK/t"
stamp="$FILES $DIRS $DEPTH $MATCH $LONG"
if [[ ! -f "$TREE.stamp" || "$(cat "$TREE.stamp")" != "$stamp" ]]; then
  rm -rf "$TREE"
  "$MAKE_TREE" "$TREE" "$FILES" "$DIRS" "$DEPTH" "$MATCH" "$LONG" >&2
  echo "$stamp" >"$TREE.stamp"
fi
TAILS=$(find "$TREE" -name '* *' | wc -l)

declare -A CMD
for reading in both one; do
  CMD["$reading dos"]="yes n | setsid -w $WORK/build/$reading/kolv '*.BAK' /S"
  CMD["$reading linux"]="yes n | setsid -w $WORK/build/$reading/kolv '*.bak' /S"
done

RECORDS="$WORK/readings.tsv"
: >"$RECORDS"
cd "$TREE"
for ((round = 1 - WARMUP; round <= ROUNDS; round++)); do
  while IFS= read -r name; do
    start=$EPOCHREALTIME
    (set +o pipefail; eval "${CMD[$name]}") >/dev/null 2>&1 </dev/null
    end=$EPOCHREALTIME
    ((round >= 1)) && printf 'search\t%s\t%s\t%s\n' "$round" "$name" \
      $((${end//[.,]/} - ${start//[.,]/})) >>"$RECORDS"
  done < <(printf '%s\n' "${!CMD[@]}" | shuf)
done

source "$REPO/bench/figures.sh"
{
  echo "Both readings against the check compiled out: $FILES files in $DIRS directories," \
       "$TAILS names with a blank (tail names), $ROUNDS interleaved warm rounds after $WARMUP" \
       "warm-up round."
  echo
  echo "| search and decline, /S | both readings (ms) | check compiled out (ms) | paired ratio | limit | |"
  echo "|---|---:|---:|---:|---:|---|"
  for pattern in dos linux; do
    shown="'*.BAK'"
    [[ $pattern == linux ]] && shown="'*.bak' (case-exact)"
    ratio=$(paired search "both $pattern" "one $pattern")
    echo "| $shown | $(fmt "$(median_ms search "both $pattern")" %.0f) |" \
         "$(fmt "$(median_ms search "one $pattern")" %.0f) | $(fmt "$ratio" %.3f) | 1.03 |" \
         "$(verdict "$(fmt "$ratio" %.3f)" 1.03) |"
  done
} | tee "$WORK/last-readings-run.md"
