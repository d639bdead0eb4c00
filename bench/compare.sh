#!/bin/bash
# Kolv side by side with find (and fd, where installed) on one generated tree
# with a warm cache: search and decline, delete, both with the screen drawn
# into an 80x25 pseudo-terminal and without a terminal, and peak memory per
# listed file. Prints one table of medians, ratios and peak memory, and keeps
# it in $WORK/last-run.md.
#
#   bench/compare.sh
#
# Settings (environment): KOLV (a built kolv; else a release build is made),
# WORK (where trees and builds go; keep it short: the tree's DOS paths must
# fit in 64 characters), RUNS, WARMUP, FILES, DIRS, DEPTH, MATCH,
# MEM_FILES, MEM_DIRS, MEM_MATCH, MEMORY=0 to leave out the memory rows.
# Needs hyperfine, jq and GNU time (apt-get install -y hyperfine jq time);
# fd-find is optional.

set -euo pipefail

REPO=$(cd "$(dirname "$0")/.." && pwd)
WORK=${WORK:-/tmp/kb}
RUNS=${RUNS:-10}
WARMUP=${WARMUP:-2}
FILES=${FILES:-200000}
DIRS=${DIRS:-20000}
DEPTH=${DEPTH:-5}
MATCH=${MATCH:-0.05}
MEM_FILES=${MEM_FILES:-1000000}
MEM_DIRS=${MEM_DIRS:-20000}
MEM_MATCH=${MEM_MATCH:-0.1}
MEMORY=${MEMORY:-1}

for tool in hyperfine jq /usr/bin/time cmake; do
  command -v "$tool" >/dev/null || { echo "compare.sh: $tool is missing" >&2; exit 2; }
done
FD=$(command -v fdfind || command -v fd || true)

mkdir -p "$WORK"
WORK=$(cd "$WORK" && pwd)

# The program (release build) and the tools.
if [[ -z "${KOLV:-}" ]]; then
  cmake -S "$REPO" -B "$WORK/build/kolv" -DCMAKE_BUILD_TYPE=Release -DKOLV_BUILD_TESTS=OFF >/dev/null
  cmake --build "$WORK/build/kolv" -j"$(nproc)" --target kolv >/dev/null
  KOLV="$WORK/build/kolv/kolv"
fi
KOLV=$(realpath "$KOLV")
cmake -S "$REPO/bench" -B "$WORK/build/tools" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$WORK/build/tools" -j"$(nproc)" >/dev/null
MAKE_TREE="$WORK/build/tools/make_tree"
IN_PTY="$WORK/build/tools/in_pty"

# A tree, made again only when its settings changed or it is not whole.
# $1 directory, then make_tree's counts; leaves the list of *.bak files in
# $1.list.
tree() {
  local dir=$1
  shift
  local stamp="$dir.stamp"
  if [[ ! -f "$stamp" || "$(cat "$stamp")" != "$*" ]] ||
     [[ "$(find "$dir" -iname '*.bak' | wc -l)" != "$(cat "$dir.count" 2>/dev/null)" ]]; then
    rm -rf "$dir" "$stamp"
    "$MAKE_TREE" "$dir" "$@" >&2
    (cd "$dir" && find . -iname '*.bak' -print0 >"$dir.list")
    tr -cd '\0' <"$dir.list" | wc -c >"$dir.count"
    echo "$*" >"$stamp"
  fi
}

TREE="$WORK/t"
tree "$TREE" "$FILES" "$DIRS" "$DEPTH" "$MATCH"
MATCHING=$(cat "$TREE.count")
ENTRIES=$(cd "$TREE" && find . -mindepth 1 | wc -l)
RESTORE="$MAKE_TREE --restore . $TREE.list"

cd "$TREE"
# The program must walk what find walks: every match deleted, nothing else.
find . >/dev/null
setsid -w "$KOLV" '*.BAK' /S /N </dev/null >/dev/null
LEFT=$(find . -iname '*.bak' | wc -l)
AFTER=$(find . -mindepth 1 | wc -l)
$RESTORE
if [[ "$LEFT" != 0 || "$AFTER" != $((ENTRIES - MATCHING)) ]]; then
  echo "compare.sh: kolv left $LEFT of $MATCHING matches ($AFTER entries after, $((ENTRIES - MATCHING)) expected);" \
       "is WORK too long for DOS paths?" >&2
  exit 1
fi

# Medians of one hyperfine run: name<TAB>seconds per line.
medians() {
  local json=$1
  shift
  hyperfine --shell=bash -w "$WARMUP" -r "$RUNS" --export-json "$json" "$@" >&2
  jq -r '.results[] | "\(.command)\t\(.median)"' "$json"
}

# Peak resident set of a command line, in kB (GNU time measures the command
# after the last pipe).
peak() {
  bash -c "$1" >/dev/null 2>"$WORK/time.err" || true
  awk -F': ' '/Maximum resident set size/ {print $2}' "$WORK/time.err"
}
T="/usr/bin/time -v"

declare -A TIME PEAK
# Stores the medians under "$1:name".
collect() {
  while IFS=$'\t' read -r name seconds; do TIME["$1:$name"]=$seconds; done
}

SEARCH=(
  -n "kolv, no terminal" "yes n | setsid -w $KOLV '*.BAK' /S >/dev/null"
  -n "kolv, 80x25 pty" "yes n | $IN_PTY $KOLV '*.BAK' /S >/dev/null"
  -n "find -iname" "find . -iname '*.bak' >/dev/null"
)
[[ -n "$FD" ]] && SEARCH+=(-n "fdfind -HI -e bak" "$FD -HI -e bak >/dev/null")
collect search < <(medians "$WORK/search.json" "${SEARCH[@]}")
PEAK["search:kolv, no terminal"]=$(peak "yes n | $T setsid -w $KOLV '*.BAK' /S")
PEAK["search:kolv, 80x25 pty"]=$(peak "yes n | $T $IN_PTY $KOLV '*.BAK' /S")
PEAK["search:find -iname"]=$(peak "$T find . -iname '*.bak'")
[[ -n "$FD" ]] && PEAK["search:fdfind -HI -e bak"]=$(peak "$T $FD -HI -e bak")

DELETE=(
  --prepare "$RESTORE"
  -n "kolv /N, no terminal" "setsid -w $KOLV '*.BAK' /S /N </dev/null >/dev/null"
  -n "kolv /N, 80x25 pty" "$IN_PTY $KOLV '*.BAK' /S /N </dev/null >/dev/null"
  -n "find -delete" "find . -iname '*.bak' -delete"
)
collect delete < <(medians "$WORK/delete.json" "${DELETE[@]}")
$RESTORE
PEAK["delete:kolv /N, no terminal"]=$(peak "$T setsid -w $KOLV '*.BAK' /S /N </dev/null")
$RESTORE
PEAK["delete:kolv /N, 80x25 pty"]=$(peak "$T $IN_PTY $KOLV '*.BAK' /S /N </dev/null")
$RESTORE
PEAK["delete:find -delete"]=$(peak "$T find . -iname '*.bak' -delete")
$RESTORE

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { awk -v s="$1" 'BEGIN { printf "%.0f", s * 1000 }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t ? "met" : "missed") }'; }

OUT="$WORK/last-run.md"
{
  echo "Tree: $FILES files in $DIRS directories (depth $DEPTH), $MATCHING matching *.bak;" \
       "warm cache; medians of $RUNS runs after $WARMUP warm-up runs."
  echo
  echo "| run | command | median ms | ratio | against | peak RSS MB |"
  echo "|---|---|---:|---:|---|---:|"
  s_find=${TIME["search:find -iname"]}
  s_kolv=${TIME["search:kolv, no terminal"]}
  for name in "kolv, no terminal" "kolv, 80x25 pty" "find -iname" "fdfind -HI -e bak"; do
    t=${TIME["search:$name"]:-}
    [[ -z "$t" ]] && continue
    against="find -iname"
    base=$s_find
    [[ "$name" == "kolv, 80x25 pty" ]] && { against="kolv, no terminal"; base=$s_kolv; }
    echo "| search and decline | $name | $(ms "$t") | $(ratio "$t" "$base") | $against | $(mb "${PEAK["search:$name"]}") |"
  done
  d_find=${TIME["delete:find -delete"]}
  d_kolv=${TIME["delete:kolv /N, no terminal"]}
  for name in "kolv /N, no terminal" "kolv /N, 80x25 pty" "find -delete"; do
    t=${TIME["delete:$name"]}
    against="find -delete"
    base=$d_find
    [[ "$name" == "kolv /N, 80x25 pty" ]] && { against="kolv /N, no terminal"; base=$d_kolv; }
    echo "| delete | $name | $(ms "$t") | $(ratio "$t" "$base") | $against | $(mb "${PEAK["delete:$name"]}") |"
  done
  echo
  r_search=$(ratio "$s_kolv" "$s_find")
  r_delete=$(ratio "$d_kolv" "$d_find")
  r_spty=$(ratio "${TIME["search:kolv, 80x25 pty"]}" "$s_kolv")
  r_dpty=$(ratio "${TIME["delete:kolv /N, 80x25 pty"]}" "$d_kolv")
  echo "| target | measured | limit | |"
  echo "|---|---:|---:|---|"
  echo "| search and decline / find -iname | $r_search | 1.20 | $(verdict "$r_search" 1.20) |"
  echo "| delete / find -delete | $r_delete | 1.10 | $(verdict "$r_delete" 1.10) |"
  echo "| search on the pty / without a terminal | $r_spty | 1.05 | $(verdict "$r_spty" 1.05) |"
  echo "| delete on the pty / without a terminal | $r_dpty | 1.05 | $(verdict "$r_dpty" 1.05) |"
} | tee "$OUT"

if [[ "$MEMORY" != 0 ]]; then
  # Peak memory against what is listed and what is only walked. The resting
  # size: the same run in an empty directory.
  MEMTREE="$WORK/m"
  tree "$MEMTREE" "$MEM_FILES" "$MEM_DIRS" "$DEPTH" "$MEM_MATCH"
  mkdir -p "$WORK/empty"
  run_peak() { (cd "$1" && peak "yes n | $T setsid -w $KOLV '$2' /S"); }
  rest=$(run_peak "$WORK/empty" '*.BAK')
  mem_entries=$(cd "$MEMTREE" && find . -mindepth 1 | wc -l)
  mem_listed=$(cat "$MEMTREE.count")
  rows=(
    "$TREE|*.NON|$ENTRIES|0"
    "$MEMTREE|*.NON|$mem_entries|0"
    "$TREE|*.BAK|$ENTRIES|$MATCHING"
    "$MEMTREE|*.BAK|$mem_entries|$mem_listed"
  )
  {
    echo
    echo "Peak memory of search and decline (no terminal); resting size $(mb "$rest") MB" \
         "(the same run in an empty directory)."
    echo
    echo "| entries walked | files listed | peak RSS MB | above rest MB | bytes per listed file |"
    echo "|---:|---:|---:|---:|---:|"
    for row in "${rows[@]}"; do
      IFS='|' read -r dir pattern walked listed <<<"$row"
      p=$(run_peak "$dir" "$pattern")
      above=$((p - rest))
      per="-"
      [[ "$listed" != 0 ]] && per=$(awk -v a="$above" -v n="$listed" 'BEGIN { printf "%.0f", a * 1024 / n }')
      echo "| $walked | $listed | $(mb "$p") | $(mb "$above") | $per |"
    done
    echo
    echo "Targets: at most 200 bytes per listed file above the resting size;" \
         "flat in the entries walked but not listed (the two rows with 0 listed)."
  } | tee -a "$OUT"
fi

{
  echo
  echo "Machine: $(uname -srm); $(awk -F': ' '/model name/ {print $2; exit}' /proc/cpuinfo)," \
       "$(nproc) CPUs, $(awk '/MemTotal/ {printf "%.0f GB", $2 / 1048576}' /proc/meminfo) RAM;" \
       "$(stat -f -c %T "$WORK") file system; $(date -u +%Y-%m-%d)."
  echo "Peers: $(find --version | head -1)${FD:+; $($FD --version)}; $(hyperfine --version)."
} | tee -a "$OUT"
