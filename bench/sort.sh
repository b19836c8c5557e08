#!/usr/bin/env bash
# Sort by email, by domain, with duplicate removal, and randomize, each against its GNU peer,
# in paired runs (ours, peer, ours, peer...). Prints medians, the median ratio against the
# target, both peaks of memory, and the bytes we write (runs plus the merge's output: at most
# twice the list when the runs merge in one pass). RUNS=n sets the pairs (default 5).
# Both sorts ignore ASCII letter case: their peers fold it too (sort -f, -k2f -k1,1f).
#   bench/sort.sh              10M lines (247 MB) against the peers with 20 MB of sort memory
#   SIZE=100m bench/sort.sh    100M lines (2.5 GB) against sort -f -S 120M --parallel=2 and shuf
#   BASE=path/to/tavro-cli bench/sort.sh   also: the sort by email and randomize against another
#                              build of ours (before and after a change; target: no slower)
# At 100M lines much of the temporary data stays in the page cache of a machine with 24 GB.
. "$(dirname "$0")/common.sh"
build_tavro
SIZE="${SIZE:-10m}"
# SORT_OUT picks another directory for the outputs (and so, by its filesystem, the temporary files).
OUT="${SORT_OUT:-$DATA/out-sort}"
mkdir -p "$OUT"
export LC_ALL=C
rmout="rm -f $OUT/ours.txt $OUT/peer.txt"

# Identical bytes where the output is deterministic.
check() { if cmp -s "$1" "$2"; then echo "  $3: identical"; else echo "  $3: DIFFERENT"; fi; }
# The first line of each group of lines equal once letter case is folded (sort's output).
first_of_each='{ k = toupper($0); if (NR == 1 || k != last) { print; last = k } }'

if [[ "$SIZE" == 100m ]]; then
  LIST=$(gen_list list-100m.txt 100000000)
  echo "outputs on $(wc -l < "$LIST") lines ($(($(stat -c %s "$LIST") / 1000000)) MB):"
  "$CLI" -q --sort email -o "$OUT/ours.txt" "$LIST" >/dev/null
  sort -f -S 120M --parallel=2 "$LIST" -o "$OUT/peer.txt"
  check "$OUT/ours.txt" "$OUT/peer.txt" "sort by email = LC_ALL=C sort -f"
  eval "$rmout"
  echo "  bytes written by the sort: $(written_mb "$CLI -q --sort email -o $OUT/ours.txt $LIST") MB"
  echo "  bytes written by randomize: $(written_mb "$CLI -q --randomize -o $OUT/ours.txt $LIST") MB"
  eval "$rmout"
  echo "times (median of $RUNS pairs):"
  paired "sort by email" "$CLI -q --sort email -o $OUT/ours.txt $LIST" \
    "sort -f -S 120M --parallel=2 $LIST -o $OUT/peer.txt" 0.5 "$rmout"
  paired "randomize" "$CLI -q --randomize -o $OUT/ours.txt $LIST" "shuf $LIST -o $OUT/peer.txt" 0.6 "$rmout"
  eval "$rmout"
  exit 0
fi

BIG=$(gen_list list-10m.txt 10000000)
SMALL=$(gen_list list-1m.txt 1000000)
echo "outputs on $(wc -l < "$BIG") lines:"
"$CLI" -q --sort email -o "$OUT/ours.txt" "$BIG" >/dev/null
sort -f -S 20M "$BIG" -o "$OUT/peer.txt"
check "$OUT/ours.txt" "$OUT/peer.txt" "sort by email = sort -f"
"$CLI" -q --sort domain -o "$OUT/ours.txt" "$BIG" >/dev/null
sort -S 20M -t@ -k2f -k1,1f "$BIG" -o "$OUT/peer.txt"
if [[ $(grep -c -v '^[^@]*@[^@]*$' "$BIG") == 0 ]]; then
  check "$OUT/ours.txt" "$OUT/peer.txt" "sort by domain = sort -t@ -k2f -k1,1f"
fi
# Duplicate removal keeps the first of each email in sorted order: sort -f's first of each group.
"$CLI" -q --sort email --dedupe -o "$OUT/ours.txt" "$BIG" >/dev/null
sort -f -S 20M "$BIG" | awk "$first_of_each" > "$OUT/peer.txt"
check "$OUT/ours.txt" "$OUT/peer.txt" "dedupe = sort -f | keep first of each case-folded group"
"$CLI" -q --randomize -o "$OUT/ours.txt" "$BIG" >/dev/null
sort -S 20M "$OUT/ours.txt" -o "$OUT/ours.txt"
sort -S 20M "$BIG" -o "$OUT/peer.txt"
check "$OUT/ours.txt" "$OUT/peer.txt" "randomize is a permutation of the input"
eval "$rmout"
echo "  bytes written by the sort: $(written_mb "$CLI -q --sort email -o $OUT/ours.txt $BIG") MB"
echo "  peak at 1M lines: $(peak_mb "$CLI -q --sort email -o $OUT/ours.txt $SMALL") MB"
eval "$rmout"

echo "times (median of $RUNS pairs):"
paired "sort by email" "$CLI -q --sort email -o $OUT/ours.txt $BIG" "sort -f -S 20M $BIG -o $OUT/peer.txt" 0.4 "$rmout"
paired "sort by domain" "$CLI -q --sort domain -o $OUT/ours.txt $BIG" \
  "sort -S 20M -t@ -k2f -k1,1f $BIG -o $OUT/peer.txt" 0.3 "$rmout"
paired "sort by email, dedupe" "$CLI -q --sort email --dedupe -o $OUT/ours.txt $BIG" \
  "sort -f -u -S 20M $BIG -o $OUT/peer.txt" 0.4 "$rmout"
paired "randomize" "$CLI -q --randomize -o $OUT/ours.txt $BIG" "shuf $BIG -o $OUT/peer.txt" 0.6 "$rmout"
if [[ -n "${BASE:-}" ]]; then
  echo "against $BASE (ours, then it; target: no slower):"
  paired "sort by email" "$CLI -q --sort email -o $OUT/ours.txt $BIG" "$BASE -q --sort email -o $OUT/peer.txt $BIG" \
    1.0 "$rmout"
  paired "randomize" "$CLI -q --randomize -o $OUT/ours.txt $BIG" "$BASE -q --randomize -o $OUT/peer.txt $BIG" \
    1.0 "$rmout"
fi
eval "$rmout"
