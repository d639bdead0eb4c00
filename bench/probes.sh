# What compare.sh finds out by running a command once, outside the timing
# (sourced).

# The most threads a command line ran at once, sampled from /proc while it
# runs (in the current directory, no input, output dropped).
peak_threads() {
  local most=0 pid key value state
  bash -c "exec $1" </dev/null >/dev/null 2>&1 &
  pid=$!
  while [[ -r /proc/$pid/status ]]; do
    state=""
    while read -r key value; do
      case $key in
        State:) state=${value%% *} ;;
        Threads:) ((value > most)) && most=$value ;;
      esac
    done </proc/$pid/status 2>/dev/null
    [[ -z "$state" || "$state" == Z ]] && break
  done
  wait "$pid" || true
  echo "$most"
}

# The host paths of the list in a record ($1, the program's standard
# error): the lines after "kolv: listed N files", each a path quoted for a
# shell, read back as the shell reads them, one a line.
record_list() {
  local line listing=0 path
  while IFS= read -r line; do
    if [[ "$line" == "kolv: listed "* ]]; then
      listing=1
    elif ((listing)); then
      [[ "$line" == \'* || "$line" == \$\'* ]] || break
      eval "path=$line"
      printf '%s\n' "$path"
    fi
  done <"$1"
}

# "5.5k entries", "55k entries" or "1.1M entries".
entries_label() {
  awk -v n="$1" 'BEGIN {
    if (n >= 1000000) printf "%.1fM entries", n / 1000000
    else printf (n >= 10000 ? "%.0fk entries" : "%.1fk entries"), n / 1000 }'
}
