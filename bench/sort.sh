#!/usr/bin/env bash
# Sort by email, sort by domain, duplicate removal and randomize on a list of 10,000,000 lines,
# each against its GNU peer with the same 20 MB of sort memory. Prints medians, the ratio and
# our peak memory at 1M and 10M lines. RUNS=n sets the runs per median (default 5).
. "$(dirname "$0")/common.sh"
build_tavro
BIG=$(gen_list list-10m.txt 10000000)
SMALL=$(gen_list list-1m.txt 1000000)
# SORT_OUT picks another directory for the outputs (and so, by its filesystem, the temporary files).
OUT="${SORT_OUT:-$DATA/out-sort}"
mkdir -p "$OUT"
export LC_ALL=C

# Each output file is removed before every timed run, for ours and the peer alike.
median_prep() {
  local cmd=$1 out=$2 csv
  csv=$(mktemp)
  hyperfine --style none --warmup 1 --runs "$RUNS" --prepare "rm -f $out" --export-csv "$csv" "$cmd" >/dev/null 2>&1 ||
    { echo "failed: $cmd" >&2; rm -f "$csv"; return 1; }
  awk -F, 'NR==2 {print $(NF-4)}' "$csv" # median; the command itself may hold commas
  rm -f "$csv"
}

# case LABEL TAVRO_OPTIONS PEER_CMD(with LIST and OUTFILE) TARGET
run_case() {
  local label=$1 options=$2 peer=$3 target=$4
  local ours="$CLI -q $options -o $OUT/ours.txt $BIG"
  local peerCmd=${peer//LIST/$BIG}
  peerCmd=${peerCmd//OUTFILE/$OUT/peer.txt}
  local a b m1 m10
  a=$(median_prep "$ours" "$OUT/ours.txt")
  b=$(median_prep "$peerCmd" "$OUT/peer.txt")
  m10=$(peak_mb "rm -f $OUT/ours.txt; $ours")
  m1=$(peak_mb "rm -f $OUT/small.txt; $CLI -q $options -o $OUT/small.txt $SMALL")
  awk -v l="$label" -v a="$a" -v b="$b" -v t="$target" -v m1="$m1" -v m10="$m10" 'BEGIN {
    r = a / b; verdict = r <= t ? "met" : "MISSED";
    printf "%-28s ours %7.3f s   peer %7.3f s   ratio %.3f (target <= %s: %s)   peak %s MB at 1M, %s MB at 10M\n",
           l, a, b, r, t, verdict, m1, m10 }'
}

# Outputs first: identical bytes where the output is deterministic.
check() { if cmp -s "$1" "$2"; then echo "  $3: identical"; else echo "  $3: DIFFERENT"; fi; }
echo "outputs on $(wc -l < "$BIG") lines:"
"$CLI" -q --sort email -o "$OUT/ours.txt" "$BIG" >/dev/null
sort -S 20M "$BIG" -o "$OUT/peer.txt"
check "$OUT/ours.txt" "$OUT/peer.txt" "sort by email = LC_ALL=C sort"
"$CLI" -q --sort domain -o "$OUT/ours.txt" "$BIG" >/dev/null
sort -S 20M -t@ -k2 -k1,1 "$BIG" -o "$OUT/peer.txt"
if [[ $(grep -c -v '^[^@]*@[^@]*$' "$BIG") == 0 ]]; then
  check "$OUT/ours.txt" "$OUT/peer.txt" "sort by domain = sort -t@ -k2 -k1,1"
fi
# Duplicate removal folds ASCII letter case; the reference applies that rule to sort's output.
"$CLI" -q --sort email --dedupe -o "$OUT/ours.txt" "$BIG" >/dev/null
sort -S 20M "$BIG" | awk '{ k = tolower($0); if (NR == 1 || k != last) { print; last = k } }' > "$OUT/peer.txt"
check "$OUT/ours.txt" "$OUT/peer.txt" "dedupe = sort | keep first of each case-folded group"
"$CLI" -q --randomize -o "$OUT/ours.txt" "$BIG" >/dev/null
sort -S 20M "$OUT/ours.txt" -o "$OUT/ours.txt"
sort -S 20M "$BIG" -o "$OUT/peer.txt"
check "$OUT/ours.txt" "$OUT/peer.txt" "randomize is a permutation of the input"
rm -f "$OUT/ours.txt" "$OUT/peer.txt" "$OUT/small.txt"

echo "times (median of $RUNS):"
run_case "sort by email" "--sort email" "sort -S 20M LIST -o OUTFILE" 0.5
run_case "sort by domain" "--sort domain" "sort -S 20M -t@ -k2 -k1,1 LIST -o OUTFILE" 0.35
run_case "sort by email, dedupe" "--sort email --dedupe" "sort -u -S 20M LIST -o OUTFILE" 0.5
run_case "randomize" "--randomize" "shuf LIST -o OUTFILE" 0.7
rm -f "$OUT/ours.txt" "$OUT/peer.txt" "$OUT/small.txt"
