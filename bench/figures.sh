# The figures both comparison scripts make from their records ($RECORDS:
# group, round, command, microseconds, tab-separated): medians, paired
# ratios (the median of the per-round ratios), and the verdict on a target.
median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
median_ms() {  # $1 group, $2 command
  awk -F'\t' -v g="$1" -v n="$2" '$1 == g && $3 == n { print $4 / 1000 }' "$RECORDS" | median
}
paired() {  # $1 group, $2 command, $3 the command it is set against
  awk -F'\t' -v g="$1" -v a="$2" -v b="$3" '
    $1 == g && $3 == a { ta[$2] = $4 }
    $1 == g && $3 == b { tb[$2] = $4 }
    END { for (r in ta) if (r in tb) print ta[r] / tb[r] }' "$RECORDS" | median
}
fmt() { [[ -z "$1" ]] && echo "-" || awk -v x="$1" -v f="$2" 'BEGIN { printf f, x }'; }
# "met", or "missed" and by how much; the rounded figure is the one judged.
verdict() {
  awk -v m="$1" -v t="$2" 'BEGIN {
    if (m == "" || m == "-") { print "not measured"; exit }
    if (m + 0 <= t + 0) print "met"; else printf "missed: %.2fx the limit\n", m / t }'
}
