#!/usr/bin/env bash
# Duplicate removal that keeps the list's order (tavro-cli --dedupe) against the usual awk
# answer, which holds every address in memory, in paired runs. RUNS=n sets the pairs.
#   bench/dedupe.sh              10M lines: time and peak against mawk, identical output
#   SIZE=100m bench/dedupe.sh    100M lines: our time and peak, next to the sort's (mawk would
#                                need about 9 GB there)
. "$(dirname "$0")/common.sh"
build_tavro
command -v mawk >/dev/null || { echo "missing mawk: apt-get install mawk" >&2; exit 1; }
SIZE="${SIZE:-10m}"
OUT="$DATA/out-dedupe"
mkdir -p "$OUT"
export LC_ALL=C
rmout="rm -f $OUT/ours.txt $OUT/peer.txt"

if [[ "$SIZE" == 100m ]]; then
  LIST=$(gen_list list-100m.txt 100000000)
  for options in "--dedupe" "--sort email"; do
    eval "$rmout"
    t=$(median_of ours "$CLI -q $options -o $OUT/ours.txt $LIST")
    echo "$options on 100M lines: $t s, peak $(peak_mb "rm -f $OUT/ours.txt; $CLI -q $options -o $OUT/ours.txt $LIST") MB"
  done
  eval "$rmout"
  exit 0
fi

LIST=$(gen_list list-10m.txt 10000000)
"$CLI" -q --dedupe -o "$OUT/ours.txt" "$LIST" >/dev/null
mawk '!seen[tolower($0)]++' "$LIST" > "$OUT/peer.txt"
if cmp -s "$OUT/ours.txt" "$OUT/peer.txt"; then echo "dedupe = mawk '!seen[tolower(\$0)]++': identical"; else echo "dedupe: DIFFERENT from mawk"; fi
eval "$rmout"
echo "times (median of $RUNS pairs):"
paired "dedupe, order kept" "$CLI -q --dedupe -o $OUT/ours.txt $LIST" \
  "mawk '!seen[tolower(\$0)]++' $LIST > $OUT/peer.txt" 0.3 "$rmout"
eval "$rmout"
