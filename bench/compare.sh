#!/bin/bash
# Kolv side by side with find (and fd, where installed) on generated trees:
# search and decline (on the default tree and on the 1M tree), delete *.BAK,
# delete every file of a smaller tree, both delete rows against a model of a
# verified removal, the search drawn into an 80x25 pseudo-terminal whose
# prompts are answered once they are on the screen (and the time from a key
# to the next page, against a model that only pauses), a real tree (/usr
# '*.PYC' /S, its list checked against find's), the cost per entry on trees
# of 55k, 220k and 1.1M entries against fd, the search with a cold cache
# (when asked for), at each read-ahead setting the program knows, and peak
# memory per listed file. Commands run in interleaved rounds (each once per round, in a new
# shuffled order every round), so the machine's drift hits all alike; the
# table gives medians and paired ratios (the median of the per-round ratios),
# and is kept in $WORK/last-run.md.
#
#   bench/compare.sh             # the full run
#   QUICK=1 bench/compare.sh     # fewer rounds, smaller trees: a check in minutes
#
# Settings (environment): KOLV (a built kolv; else a release build is made),
# WORK (where trees and builds go; keep it short: the trees' DOS paths must
# fit in 255 characters), ROUNDS, WARMUP (rounds not counted), COLD_ROUNDS,
# FILES, DIRS, DEPTH, MATCH (the default tree), ALL_FILES, ALL_DIRS (the tree
# whose every file is deleted), MEM_FILES, MEM_DIRS, MEM_MATCH (the large
# memory tree, also timed), SMALL_FILES, SMALL_DIRS, HUGE_FILES, HUGE_DIRS
# (the trees of the cost per entry beside the default one), REAL (the real
# tree searched for *.PYC; REAL= leaves it out), MODEL_THREADS (the removal
# model's reading threads; else as many as the program's pool ran),
# COLD=1 for the cold rows, MEMORY=0 to leave out the memory rows.
#
# Needs cmake, GNU time and libvterm (Debian: cmake, time, libvterm-dev); fd-find is optional. The cold rows need root and a writable
# /proc/sys/vm/drop_caches, and drop the whole machine's page cache before
# every cold run, so they run only when asked for (COLD=1).

set -euo pipefail

REPO=$(cd "$(dirname "$0")/.." && pwd)
QUICK=${QUICK:-0}
if [[ "$QUICK" != 0 ]]; then
  WORK=${WORK:-/tmp/kq}
  ROUNDS=${ROUNDS:-5}
  COLD_ROUNDS=${COLD_ROUNDS:-2}
  FILES=${FILES:-20000}
  DIRS=${DIRS:-2000}
  ALL_FILES=${ALL_FILES:-4000}
  ALL_DIRS=${ALL_DIRS:-400}
  MEM_FILES=${MEM_FILES:-100000}
  MEM_DIRS=${MEM_DIRS:-2000}
  SMALL_FILES=${SMALL_FILES:-5000}
  SMALL_DIRS=${SMALL_DIRS:-500}
  HUGE_FILES=${HUGE_FILES:-100000}
  HUGE_DIRS=${HUGE_DIRS:-10000}
fi
WORK=${WORK:-/tmp/kb}
ROUNDS=${ROUNDS:-11}
WARMUP=${WARMUP:-1}
COLD_ROUNDS=${COLD_ROUNDS:-5}
FILES=${FILES:-200000}
DIRS=${DIRS:-20000}
DEPTH=${DEPTH:-5}
MATCH=${MATCH:-0.05}
ALL_FILES=${ALL_FILES:-40000}
ALL_DIRS=${ALL_DIRS:-4000}
MEM_FILES=${MEM_FILES:-1000000}
MEM_DIRS=${MEM_DIRS:-20000}
MEM_MATCH=${MEM_MATCH:-0.1}
SMALL_FILES=${SMALL_FILES:-50000}
SMALL_DIRS=${SMALL_DIRS:-5000}
HUGE_FILES=${HUGE_FILES:-1000000}
HUGE_DIRS=${HUGE_DIRS:-100000}
REAL=${REAL-/usr}
COLD=${COLD:-0}
MEMORY=${MEMORY:-1}

for tool in /usr/bin/time shuf cmake pkg-config; do
  command -v "$tool" >/dev/null || { echo "compare.sh: $tool is missing" >&2; exit 2; }
done
FD=$(command -v fdfind || command -v fd || true)

mkdir -p "$WORK"
WORK=$(cd "$WORK" && pwd)
started=$SECONDS

# The program (release build) and the tools.
source "$REPO/bench/builds.sh"
source "$REPO/bench/probes.sh"
kolv_under_test
bench_tools
MAKE_TREE="$WORK/build/tools/make_tree"
IN_PTY="$WORK/build/tools/in_pty"
DELETE_MODEL="$WORK/build/tools/delete_model"
EMPTY="$WORK/empty"
mkdir -p "$EMPTY"

# Read-ahead: the hidden word --read-ahead=N sets the number of threads. A
# program that knows it takes it out of the command line, so with it the
# version line comes alone and the screen of a search is the one without it;
# a program that does not know it searches for it as one more filespec.
screen_of() {
  (cd "$EMPTY" && "$IN_PTY" --show --answer 'No files found ... Press any key' n -- "$@" 2>/dev/null) || true
}
knows_word() {
  [[ "$("$KOLV" "$1" --version 2>&1)" == "$("$KOLV" --version 2>&1)" ]] || return 1
  local plain try
  for try in 1 2 3; do  # the frames of a run may be drawn in other steps
    plain=$(screen_of "$KOLV" NOSUCH.XYZ)
    [[ -n "$plain" ]] || return 1
    [[ "$(screen_of "$KOLV" "$1" NOSUCH.XYZ)" == "$plain" ]] && return 0
  done
  return 1
}
# Columns: a label and the word it runs with.
if knows_word --read-ahead=0 && knows_word --read-ahead=8; then
  COLS=(adaptive off 2 4 8)
  declare -A WORD=([adaptive]="" [off]="--read-ahead=0" [2]="--read-ahead=2"
                   [4]="--read-ahead=4" [8]="--read-ahead=8")
  READ_AHEAD=yes
else
  COLS=(n/a)
  declare -A WORD=([n/a]="")
  READ_AHEAD=no
fi
# The column the targets are judged on: the program as it is run (no word:
# its own, adaptive, choice), and the one with read-ahead off.
DEFAULT_COL=${COLS[0]}
OFF_COL=${COLS[1]:-${COLS[0]}}
kolv() { echo "$KOLV${WORD[$1]:+ ${WORD[$1]}}"; }

# A tree, made again only when its settings changed or it is not whole.
# $1 directory, then make_tree's counts; leaves the NUL-separated lists of
# its *.bak files and of all its files in $1.bak and $1.files, and their
# counts in $1.bak.count and $1.files.count.
tree() {
  local dir=$1
  shift
  local stamp="$dir.stamp"
  if [[ ! -f "$stamp" || "$(cat "$stamp")" != "$*" ]] ||
     [[ "$(find "$dir" -iname '*.bak' | wc -l)" != "$(cat "$dir.bak.count" 2>/dev/null)" ]] ||
     [[ "$(find "$dir" -type f | wc -l)" != "$(cat "$dir.files.count" 2>/dev/null)" ]]; then
    rm -rf "$dir" "$stamp"
    "$MAKE_TREE" "$dir" "$@" >&2
    (cd "$dir" && find . -iname '*.bak' -print0 >"$dir.bak" && find . -type f -print0 >"$dir.files")
    tr -cd '\0' <"$dir.bak" | wc -c >"$dir.bak.count"
    tr -cd '\0' <"$dir.files" | wc -c >"$dir.files.count"
    echo "$*" >"$stamp"
  fi
}

TREE="$WORK/t"
ALLTREE="$WORK/a"
MEMTREE="$WORK/m"
tree "$TREE" "$FILES" "$DIRS" "$DEPTH" "$MATCH"
tree "$ALLTREE" "$ALL_FILES" "$ALL_DIRS" "$DEPTH" "$MATCH"
tree "$MEMTREE" "$MEM_FILES" "$MEM_DIRS" "$DEPTH" "$MEM_MATCH"
# The cost per entry: a quarter of the default tree and five times it, with
# as many files a directory.
SMALLTREE="$WORK/s"
HUGETREE="$WORK/h"
tree "$SMALLTREE" "$SMALL_FILES" "$SMALL_DIRS" "$DEPTH" "$MATCH"
tree "$HUGETREE" "$HUGE_FILES" "$HUGE_DIRS" "$DEPTH" "$MATCH"
declare -A ENTRIES_OF
for dir in "$SMALLTREE" "$HUGETREE"; do ENTRIES_OF[$dir]=$(cd "$dir" && find . -mindepth 1 | wc -l); done
MEM_LABEL="$((MEM_FILES / 1000))k-file tree"
((MEM_FILES % 1000000 == 0)) && MEM_LABEL="$((MEM_FILES / 1000000))M-file tree"
MATCHING=$(cat "$TREE.bak.count")
ALL_COUNT=$(cat "$ALLTREE.files.count")
RESTORE_BAK="$MAKE_TREE --restore $TREE $TREE.bak"
RESTORE_ALL="$MAKE_TREE --restore $ALLTREE $ALLTREE.files"

# Every deleting command must delete what find finds and nothing else: a tree
# whose DOS paths do not fit in 255 characters would be walked only in part.
# $1 tree, $2 restore command, $3 the command, $4 what find must count after
# it, $5 what is left of the tree's entries, $6 a name for the message.
check_delete() {
  local dir=$1 restore=$2 command=$3 find_left=$4 expected=$5 name=$6 left after
  cd "$dir"
  bash -c "$command" </dev/null >/dev/null 2>&1 || { echo "compare.sh: $name failed" >&2; exit 1; }
  left=$(eval "find . $find_left" | wc -l)
  after=$(find . -mindepth 1 | wc -l)
  $restore
  if [[ "$left" != 0 || "$after" != "$expected" ]]; then
    echo "compare.sh: $name left $left files it should have deleted ($after entries after," \
         "$expected expected); is WORK too long for DOS paths?" >&2
    exit 1
  fi
}
cd "$TREE" && $RESTORE_BAK
ENTRIES=$(find . -mindepth 1 | wc -l)
ENTRIES_OF[$TREE]=$ENTRIES
cd "$ALLTREE" && $RESTORE_ALL
ALL_ENTRIES=$(find . -mindepth 1 | wc -l)
for col in "${COLS[@]}"; do
  check_delete "$TREE" "$RESTORE_BAK" "setsid -w $(kolv "$col") '*.BAK' /S /N" "-iname '*.bak'" \
               $((ENTRIES - MATCHING)) "kolv *.BAK /S /N (read-ahead $col)"
  check_delete "$ALLTREE" "$RESTORE_ALL" "setsid -w $(kolv "$col") '*.*' /S /N" "-type f" \
               $((ALL_ENTRIES - ALL_COUNT)) "kolv *.* /S /N (read-ahead $col)"
done
# The model reads on as many threads as the program's pool ran on both
# trees (the most of three runs each, above the threads of a run in an empty
# directory, which reads nothing ahead).
if [[ -z "${MODEL_THREADS:-}" ]]; then
  rest=$(cd "$EMPTY" && peak_threads "setsid $(kolv "$DEFAULT_COL") '*.BAK' /S /N")
  most=$rest
  for try in 1 2 3; do
    for pair in "$TREE|*.BAK|$RESTORE_BAK" "$ALLTREE|*.*|$RESTORE_ALL"; do
      IFS='|' read -r dir pattern restore <<<"$pair"
      cd "$dir"
      threads=$(peak_threads "setsid $(kolv "$DEFAULT_COL") '$pattern' /S /N")
      $restore
      ((threads > most)) && most=$threads
    done
  done
  MODEL_THREADS=$((most - rest > 1 ? most - rest : 1))
fi
check_delete "$ALLTREE" "$RESTORE_ALL" "$DELETE_MODEL . $MODEL_THREADS" "-type f" \
             $((ALL_ENTRIES - ALL_COUNT)) "delete_model"
check_delete "$TREE" "$RESTORE_BAK" "$DELETE_MODEL . $MODEL_THREADS .bak" "-iname '*.bak'" \
             $((ENTRIES - MATCHING)) "delete_model .bak"
if [[ -n "$FD" ]]; then
  check_delete "$TREE" "$RESTORE_BAK" "$FD -HI -e bak -X rm" "-iname '*.bak'" \
               $((ENTRIES - MATCHING)) "fdfind -HI -e bak -X rm"
  check_delete "$ALLTREE" "$RESTORE_ALL" "$FD -HI -t f -X rm" "-type f" \
               $((ALL_ENTRIES - ALL_COUNT)) "fdfind -HI -t f -X rm"
fi

# The real tree: the program's list (the record on standard error) must be
# find's, path for path.
if [[ -n "$REAL" ]]; then
  REAL=$(cd "$REAL" && pwd)
  find "$REAL" -iname '*.pyc' | LC_ALL=C sort >"$WORK/real.find"
  REAL_COUNT=$(wc -l <"$WORK/real.find")
  for col in "${COLS[@]}"; do
    (cd "$REAL" && yes n | setsid -w $(kolv "$col") '*.PYC' /S >/dev/null 2>"$WORK/real.record") || true
    record_list "$WORK/real.record" | LC_ALL=C sort >"$WORK/real.kolv"
    if ! cmp -s "$WORK/real.find" "$WORK/real.kolv"; then
      echo "compare.sh: kolv '*.PYC' /S in $REAL (read-ahead $col) listed $(wc -l <"$WORK/real.kolv")" \
           "files, find -iname '*.pyc' $REAL_COUNT; the first apart (< find only, > kolv only):" >&2
      diff "$WORK/real.find" "$WORK/real.kolv" | grep '^[<>]' | head -20 >&2
      exit 1
    fi
  done
fi

# The cold cache: the whole machine's page cache dropped before each run,
# so only when asked for.
drop_caches() { sync && { echo 3 >/proc/sys/vm/drop_caches; } 2>/dev/null; }
COLD_SKIP=""
if [[ "$COLD" == 0 ]]; then
  COLD_SKIP="skipped: not asked for (COLD=1 drops the whole machine's page cache)"
elif [[ "$EUID" != 0 ]]; then
  COLD_SKIP="skipped: dropping the caches needs root"
elif ! drop_caches; then
  COLD_SKIP="skipped: /proc/sys/vm/drop_caches cannot be written here"
fi

# One timed run of a command line, in microseconds; a command that fails
# ends the benchmark rather than giving a time.
time_one() {
  local start end
  start=$EPOCHREALTIME
  if ! (set +o pipefail; eval "$1") >/dev/null 2>&1 </dev/null; then
    echo "compare.sh: failed: $1" >&2
    exit 1
  fi
  end=$EPOCHREALTIME
  echo $((${end//[.,]/} - ${start//[.,]/}))
}

RECORDS="$WORK/rounds.tsv"  # group, round, command, microseconds
: >"$RECORDS"
declare -A CMD
# Interleaved rounds of the commands of one group: $1 group, $2 its tree,
# $3 rounds, $4 what runs before each command (untimed), then the names of
# its commands (in CMD as "group:name"). The first $WARMUP rounds are not
# kept. A command run under in_pty leaves its line in $PTY_LAST: kept in
# its log, and its time from a key to the next prompt recorded in group
# "keys" (in nanoseconds, so that the medians in "ms" read microseconds).
rounds() {
  local group=$1 dir=$2 count=$3 prepare=$4 round name us
  shift 4
  cd "$dir"
  for ((round = 1 - WARMUP; round <= count; round++)); do
    while IFS= read -r name; do
      [[ -n "$prepare" ]] && eval "$prepare"
      us=$(time_one "${CMD[$group:$name]}")
      ((round >= 1)) && printf '%s\t%s\t%s\t%s\n' "$group" "$round" "$name" "$us" >>"$RECORDS"
      if [[ -f "$PTY_LAST" ]]; then
        cat "$PTY_LAST" >>"$(pty_log "${name#pty }")"
        awk -v r="$round" -v n="$name" '/us from a key/ && r >= 1 {
              for (i = 1; i < NF; i++) if ($(i + 1) == "us") printf "keys\t%s\t%s\t%d\n", r, n, $i * 1000 }' \
            "$PTY_LAST" >>"$RECORDS"
        rm -f "$PTY_LAST"
      fi
    done < <(printf '%s\n' "$@" | shuf)
  done
  echo "compare.sh: $group done ($((SECONDS - started)) s)" >&2
}

# The pty's driver answers each prompt once it is on the screen (n passes
# a pause and declines) and says on its standard error how many it answered
# and how many keys it had to send again; those lines are summed per column.
PTY_ANSWERS="--answer 'More ... Press any key' n --answer 'Delete these files? [Y/N] ' n"
PTY_ANSWERS+=" --answer 'No files found ... Press any key' n"
pty_log() { echo "$WORK/pty-$1.log"; }
PTY_LAST="$WORK/pty.last"
rm -f "$PTY_LAST"
names=()
for col in "${COLS[@]}"; do
  CMD["search:kolv $col"]="yes n | setsid -w $(kolv "$col") '*.BAK' /S"
  CMD["search:pty $col"]="$IN_PTY $PTY_ANSWERS -- $(kolv "$col") '*.BAK' /S 2>'$PTY_LAST'"
  : >"$(pty_log "$col")"
  CMD["real:kolv $col"]="yes n | setsid -w $(kolv "$col") '*.PYC' /S"
  CMD["small:kolv $col"]="yes n | setsid -w $(kolv "$col") '*.BAK' /S"
  CMD["huge:kolv $col"]="yes n | setsid -w $(kolv "$col") '*.BAK' /S"
  CMD["big:kolv $col"]="yes n | setsid -w $(kolv "$col") '*.BAK' /S"
  CMD["bak:kolv $col"]="setsid -w $(kolv "$col") '*.BAK' /S /N"
  CMD["all:kolv $col"]="setsid -w $(kolv "$col") '*.*' /S /N"
  CMD["cold:kolv $col"]="yes n | setsid -w $(kolv "$col") '*.BAK' /S"
  names+=("kolv $col")
done
kolvs=("${names[@]}")
CMD["search:find"]="find . -iname '*.bak'"
CMD["big:find"]="find . -iname '*.bak'"
CMD["bak:find"]="find . -iname '*.bak' -delete"
CMD["all:find"]="find . -type f -delete"
CMD["cold:find"]="find . -iname '*.bak'"
CMD["real:find"]="find $REAL -iname '*.pyc'"
# The floor of a verified delete: exactly the calls each listed file costs.
CMD["all:model"]="$DELETE_MODEL . $MODEL_THREADS"
CMD["bak:model"]="$DELETE_MODEL . $MODEL_THREADS .bak"
# The floor of a search: its listing alone, on as many threads.
CMD["search:model"]="$DELETE_MODEL . $MODEL_THREADS .bak list"
CMD["real:model"]="$DELETE_MODEL $REAL $MODEL_THREADS .pyc list"
names+=(find)
if [[ -n "$FD" ]]; then
  CMD["search:fdfind"]="$FD -HI -e bak"
  CMD["big:fdfind"]="$FD -HI -e bak"
  CMD["bak:fdfind"]="$FD -HI -e bak -X rm"
  CMD["all:fdfind"]="$FD -HI -t f -X rm"
  CMD["cold:fdfind"]="$FD -HI -e bak"
  CMD["real:fdfind"]="$FD -HI -e pyc"
  CMD["small:fdfind"]="$FD -HI -e bak"
  CMD["huge:fdfind"]="$FD -HI -e bak"
  names+=(fdfind)
fi
ptys=()
for col in "${COLS[@]}"; do ptys+=("pty $col"); done
# The floor of the pty row: as many pauses as the list makes, each only
# writing a page and waiting for its key (pause_model), under the same
# driver, on as many threads as the program ran at its pauses.
probe=$(cd "$TREE" && eval "$IN_PTY --threads $PTY_ANSWERS -- $(kolv "$DEFAULT_COL") '*.BAK' /S" 2>&1 >/dev/null |
        grep '^in_pty: answered')
PAUSES=$(awk '{ print $3 - 1 }' <<<"$probe")
PTY_THREADS=$(sed -n 's/.*at most \([0-9]*\) threads.*/\1/p' <<<"$probe")
CMD["search:pauses"]="$IN_PTY $PTY_ANSWERS -- $WORK/build/tools/pause_model ${PAUSES:-0} 1100 ${PTY_THREADS:-1}"
CMD["search:pauses"]+=" 2>'$PTY_LAST'"
: >"$(pty_log pauses)"
ptys+=(pauses)

rounds search "$TREE" "$ROUNDS" "" "${names[@]}" "${ptys[@]}" model
rounds big "$MEMTREE" "$ROUNDS" "" "${names[@]}"
[[ -n "$REAL" ]] && rounds real "$REAL" "$ROUNDS" "" "${names[@]}" model
rounds small "$SMALLTREE" "$ROUNDS" "" "${kolvs[@]}" ${FD:+fdfind}
rounds huge "$HUGETREE" "$ROUNDS" "" "${kolvs[@]}" ${FD:+fdfind}
rounds bak "$TREE" "$ROUNDS" "$RESTORE_BAK" "${names[@]}" model
$RESTORE_BAK
rounds all "$ALLTREE" "$ROUNDS" "$RESTORE_ALL" "${names[@]}" model
$RESTORE_ALL
[[ -z "$COLD_SKIP" ]] && rounds cold "$TREE" "$COLD_ROUNDS" "drop_caches" "${names[@]}"

# Figures from the records.
source "$REPO/bench/figures.sh"

OUT="$WORK/last-run.md"
# Kolv's columns, one per read-ahead setting.
cols_head=""
cols_rule=""
for col in "${COLS[@]}"; do cols_head+=" kolv $col |"; cols_rule+="---:|"; done
[[ -n "$FD" ]] && peers=("find" "fdfind") || peers=("find")
{
  echo "Trees: default $FILES files in $DIRS directories (depth $DEPTH), $MATCHING matching *.bak;" \
       "every-file tree $ALL_COUNT files in $ALL_DIRS directories; $MEM_LABEL $MEM_FILES files in" \
       "$MEM_DIRS directories, $(cat "$MEMTREE.bak.count") matching. Warm cache, $ROUNDS interleaved" \
       "rounds after $WARMUP warm-up round; cold cache: ${COLD_SKIP:-$COLD_ROUNDS rounds}." \
       "Read-ahead: $([[ $READ_AHEAD == yes ]] && echo "adaptive (no word), off, 2, 4 and 8 threads" ||
                      echo "n/a (the program has none)")."
  echo
  echo "Medians, ms:"
  echo
  echo "| run |$(printf ' %s |' "${peers[@]}")$cols_head"
  echo "|---|$(printf -- '---:|%.0s' "${peers[@]}")$cols_rule"
  row() {  # $1 label, $2 group, $3 Kolv's command prefix, $4 "-" for no peers
    local line="| $1 |" name col
    for name in "${peers[@]}"; do
      [[ -z "${4:-}" ]] && line+=" $(fmt "$(median_ms "$2" "$name")" %.0f) |" || line+=" - |"
    done
    for col in "${COLS[@]}"; do line+=" $(fmt "$(median_ms "$2" "$3 $col")" %.0f) |"; done
    echo "$line"
  }
  row "search and decline" search kolv
  row "search and decline, 80x25 pty" search pty -
  row "search and decline, $MEM_LABEL" big kolv
  row "delete *.BAK" bak kolv
  row "delete every file" all kolv
  [[ -n "$REAL" ]] && row "search and decline, $REAL *.PYC ($REAL_COUNT files)" real kolv
  row "search and decline, $(entries_label "${ENTRIES_OF[$SMALLTREE]}")" small kolv
  row "search and decline, $(entries_label "${ENTRIES_OF[$HUGETREE]}")" huge kolv
  [[ -z "$COLD_SKIP" ]] && row "cold search and decline" cold kolv
  echo
  echo "Paired ratios (median of the per-round ratios):"
  echo
  echo "| ratio |$cols_head"
  echo "|---|$cols_rule"
  ratios() {  # $1 label, $2 group, $3 Kolv's command prefix, $4 against (or a prefix + column)
    local line="| $1 |" col against
    for col in "${COLS[@]}"; do
      against=$4
      [[ "$against" == pty || "$against" == kolv ]] && against="kolv $col"
      line+=" $(fmt "$(paired "$2" "$3 $col" "$against")" %.2f) |"
    done
    echo "$line"
  }
  ratios "search and decline / find -iname" search kolv find
  [[ -n "$FD" ]] && ratios "search and decline / fdfind" search kolv fdfind
  ratios "search and decline, $MEM_LABEL / find -iname" big kolv find
  [[ -n "$FD" ]] && ratios "search and decline, $MEM_LABEL / fdfind" big kolv fdfind
  ratios "search on the 80x25 pty / no terminal" search pty kolv
  ratios "delete *.BAK / find -delete" bak kolv find
  ratios "delete *.BAK / the verified removal alone (delete_model)" bak kolv model
  [[ -n "$FD" ]] && ratios "delete *.BAK / fdfind -X rm" bak kolv fdfind
  ratios "delete every file / find -type f -delete" all kolv find
  [[ -n "$FD" ]] && ratios "delete every file / fdfind -X rm" all kolv fdfind
  ratios "delete every file / the verified removal alone (delete_model)" all kolv model
  if [[ -n "$REAL" ]]; then
    ratios "$REAL *.PYC / find -iname" real kolv find
    [[ -n "$FD" ]] && ratios "$REAL *.PYC / fdfind" real kolv fdfind
  fi
  [[ -n "$FD" ]] && ratios "search and decline, $(entries_label "${ENTRIES_OF[$HUGETREE]}") / fdfind" huge kolv fdfind
  ratios "from a key to the next page, 80x25 pty / pause_model" keys pty pauses
  if [[ -z "$COLD_SKIP" ]]; then
    ratios "cold search / cold find -iname" cold kolv find
    [[ -n "$FD" ]] && ratios "cold search / cold fdfind" cold kolv fdfind
  fi
  echo
  echo "The pty's driver, over all its runs (warm-up included): prompts answered, and keys sent" \
       "again because the program had not taken them within 200 ms."
  echo
  echo "| in_pty |$cols_head"
  echo "|---|$cols_rule"
  line="| prompts answered / keys re-sent |"
  for col in "${COLS[@]}"; do
    line+=" $(awk '/^in_pty: answered/ { a += $3; r += $6 } END { printf "%d / %d", a, r }' "$(pty_log "$col")") |"
  done
  echo "$line"
  echo
  echo "From a key to the next page on the 80x25 pty, microseconds per key (medians): in_pty's time" \
       "from each answer to the next prompt on the screen with the command waiting for its key, over" \
       "the ${PAUSES:-0} pauses of the default tree's list; pause_model runs ${PTY_THREADS:-1} threads," \
       "as many as the program ran at its pauses, all but one idle."
  echo
  echo "| run | pause_model |$cols_head"
  echo "|---|---:|$cols_rule"
  line="| a key to the next page, us | $(fmt "$(median_ms keys pauses)" %.0f) |"
  for col in "${COLS[@]}"; do line+=" $(fmt "$(median_ms keys "pty $col")" %.0f) |"; done
  echo "$line"
  echo
  echo "Cost per entry of search and decline with no terminal (median ms over the tree's entries," \
       "files and directories), nanoseconds per entry; ${SMALL_FILES}, $FILES and $HUGE_FILES files," \
       "ten a directory:"
  echo
  echo "| tree | entries |${FD:+ fdfind |}$cols_head"
  echo "|---|---:|${FD:+---:|}$cols_rule"
  for pair in "small|$SMALLTREE" "search|$TREE" "huge|$HUGETREE"; do
    IFS='|' read -r group dir <<<"$pair"
    entries=${ENTRIES_OF[$dir]}
    line="| $(entries_label "$entries") | $entries |"
    for name in ${FD:+fdfind} "${kolvs[@]}"; do
      line+=" $(fmt "$(awk -v ms="$(median_ms "$group" "$name")" -v n="$entries" \
                    'BEGIN { if (ms != "") print ms * 1e6 / n }')" %.0f) |"
    done
    echo "$line"
  done
} | tee "$OUT"

declare -A BYTES
rm -f "$WORK/bytes.txt"
if [[ "$MEMORY" != 0 ]]; then
  # Peak memory (GNU time's maximum resident set) of search and decline with
  # no terminal, above the resting size: the same run in an empty directory.
  peak() {  # $1 directory, $2 column, $3 pattern: kB
    (cd "$1" && yes n | /usr/bin/time -v -o "$WORK/time.err" setsid -w $(kolv "$2") "$3" /S >/dev/null 2>&1) || true
    awk -F': ' '/Maximum resident set size/ { print $2 }' "$WORK/time.err"
  }
  mem_rows=(
    "default|default tree, *.BAK|$TREE|*.BAK|$MATCHING"
    "1m|$MEM_LABEL, *.BAK|$MEMTREE|*.BAK|$(cat "$MEMTREE.bak.count")"
    "all|default tree, *.* (every file listed)|$TREE|*.*|$(cat "$TREE.files.count")"
    "walk|$MEM_LABEL, *.NON (nothing listed)|$MEMTREE|*.NON|0"
  )
  {
    echo
    echo "Peak memory above the resting size (the same run in an empty directory) of search" \
         "and decline with no terminal: bytes per listed file (MB above rest where nothing is listed)."
    echo
    echo "| tree | files listed |$cols_head"
    echo "|---|---:|$cols_rule"
    declare -A REST
    for col in "${COLS[@]}"; do REST[$col]=$(peak "$EMPTY" "$col" '*.BAK'); done
    for entry in "${mem_rows[@]}"; do
      IFS='|' read -r key label dir pattern listed <<<"$entry"
      line="| $label | $listed |"
      for col in "${COLS[@]}"; do
        above=$(($(peak "$dir" "$col" "$pattern") - REST[$col]))
        if [[ "$listed" == 0 ]]; then
          line+=" $(awk -v k="$above" 'BEGIN { printf "%.1f MB", k / 1024 }') |"
        else
          per=$(awk -v a="$above" -v n="$listed" 'BEGIN { printf "%.0f", a * 1024 / n }')
          line+=" $per |"
          [[ "$col" == "$DEFAULT_COL" ]] && echo "$key $per" >>"$WORK/bytes.txt"
        fi
      done
      echo "$line"
    done
    line="| resting size, MB | - |"
    for col in "${COLS[@]}"; do line+=" $(awk -v k="${REST[$col]}" 'BEGIN { printf "%.1f", k / 1024 }') |"; done
    echo "$line"
  } | tee -a "$OUT"
fi
if [[ -f "$WORK/bytes.txt" ]]; then
  while read -r key per; do BYTES[$key]=$per; done <"$WORK/bytes.txt"
  rm -f "$WORK/bytes.txt"
fi

{
  echo
  echo "Targets (on the program's own read-ahead choice, column $DEFAULT_COL):"
  echo
  echo "| target | measured | limit | |"
  echo "|---|---:|---:|---|"
  target() {  # $1 label, $2 measured, $3 limit
    echo "| $1 | ${2:--} | $3 | $(verdict "$2" "$3") |"
  }
  target "search and decline / find -iname" "$(fmt "$(paired search "kolv $DEFAULT_COL" find)" %.2f)" 0.25
  fd_target() {  # $1 label, $2 group, $3 limit
    if [[ -n "$FD" ]]; then
      target "$1" "$(fmt "$(paired "$2" "kolv $DEFAULT_COL" fdfind)" %.2f)" "$3"
    else
      echo "| $1 | - | $3 | not measured: fdfind is not installed |"
    fi
  }
  fd_target "search and decline / fdfind -HI -e bak" search 0.30
  if [[ -z "$COLD_SKIP" ]]; then
    target "cold search / cold find -iname" "$(fmt "$(paired cold "kolv $DEFAULT_COL" find)" %.2f)" 0.20
    fd_target "cold search / cold fdfind -HI -e bak" cold 0.50
  else
    echo "| cold search / cold find -iname | - | 0.20 | $COLD_SKIP |"
    echo "| cold search / cold fdfind -HI -e bak | - | 0.50 | $COLD_SKIP |"
  fi
  target "delete *.BAK / find -iname -delete" "$(fmt "$(paired bak "kolv $DEFAULT_COL" find)" %.2f)" 0.80
  target "delete every file / the verified removal alone (delete_model)" \
         "$(fmt "$(paired all "kolv $DEFAULT_COL" model)" %.2f)" 1.10
  echo "| delete every file / find -type f -delete" \
       "| $(fmt "$(paired all "kolv $DEFAULT_COL" find)" %.2f) | - | a figure, no target |"
  target "bytes per listed file, default tree" "${BYTES[default]:-}" 480
  target "bytes per listed file, $MEM_LABEL ($MEM_DIRS directories)" "${BYTES[1m]:-}" 220
  target "bytes per listed file, every file listed" "${BYTES[all]:-}" 160
  echo "| search on the 80x25 pty / no terminal" \
       "| $(fmt "$(paired search "pty $DEFAULT_COL" "kolv $DEFAULT_COL")" %.2f) | - | a figure: the pauses' keys are in it |"
  echo "| search and decline, read-ahead off ($OFF_COL) / find -iname" \
       "| $(fmt "$(paired search "kolv $OFF_COL" find)" %.2f) | - | a figure, no target |"
  pauses_ratio=$(paired search pauses "kolv $DEFAULT_COL")
  echo "| the pauses alone on the 80x25 pty ($PAUSES, pause_model): 1 + their time / no terminal" \
       "| $(fmt "${pauses_ratio:+$(awk -v r="$pauses_ratio" 'BEGIN { print r + 1 }')}" %.2f) | - |" \
       "the floor under its target |"
  echo "| the search's listing alone (delete_model, no removal) / find -iname" \
       "| $(fmt "$(paired search model find)" %.2f) | - | the floor under its target |"
  if [[ -n "$REAL" ]]; then
    echo "| the listing alone of $REAL *.PYC (delete_model, no removal) / find -iname" \
         "| $(fmt "$(paired real model find)" %.2f) | - | the floor under its target |"
  fi
  echo "| the verified removal of every file alone (delete_model) / find -type f -delete" \
       "| $(fmt "$(paired all model find)" %.2f) | - | the floor a removal that keeps the promise stands on |"
  echo "| the verified removal of *.bak alone (delete_model) / find -iname -delete" \
       "| $(fmt "$(paired bak model find)" %.2f) | - | the floor under its target |"
  target "from a key to the next page / the pauses alone (pause_model, ${PTY_THREADS:-1} threads)" \
         "$(fmt "$(paired keys "pty $DEFAULT_COL" pauses)" %.2f)" 1.20
  if [[ -n "$REAL" ]]; then
    target "$REAL *.PYC ($REAL_COUNT files) / find -iname" "$(fmt "$(paired real "kolv $DEFAULT_COL" find)" %.2f)" 0.35
    fd_target "$REAL *.PYC ($REAL_COUNT files) / fdfind -HI -e pyc" real 0.45
  fi
  if [[ -n "$FD" ]]; then
    target "search and decline, $(entries_label "${ENTRIES_OF[$HUGETREE]}") / fdfind" \
           "$(fmt "$(paired huge "kolv $DEFAULT_COL" fdfind)" %.2f)" 0.35
  fi
  # The cost per entry at 1.1M entries against the default tree's (220k).
  per_entry=$(awk -v h="$(median_ms huge "kolv $DEFAULT_COL")" -v d="$(median_ms search "kolv $DEFAULT_COL")" \
                  -v nh="${ENTRIES_OF[$HUGETREE]}" -v nd="${ENTRIES_OF[$TREE]}" \
                  'BEGIN { if (h != "" && d != "") print (h / nh) / (d / nd) }')
  target "cost per entry, $(entries_label "${ENTRIES_OF[$HUGETREE]}") / $(entries_label "${ENTRIES_OF[$TREE]}")" \
         "$(fmt "$per_entry" %.2f)" 1.10
  echo "| delete_model's reading threads | $MODEL_THREADS | - | as many as the program's pool ran |"
  echo
  echo "Machine: $(uname -srm); $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)," \
       "$(nproc) CPUs for the process, $(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo) RAM;" \
       "$(stat -f -c %T "$WORK") file system; $(date -u '+%Y-%m-%d %H:%M UTC'); the run took" \
       "$(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s."
  echo "Peers: $(find --version | head -1)${FD:+; $($FD --version)}."
} | tee -a "$OUT"
