#!/usr/bin/env bash
# Filter 1M emails against a 100k-line domain filter, against grep -v -i -F -f.
. "$(dirname "$0")/common.sh"
build_tavro
LIST=$(gen_list list-1m.txt 1000000)
FILTER="$DATA/filter-100k.txt"
[[ -s "$FILTER" ]] || "$GEN" --filter-domains 100000 > "$FILTER"
OUT="$DATA/out-filter"
mkdir -p "$OUT"

"$CLI" -q --filter "$FILTER" -o "$OUT/ours.txt" "$LIST" >/dev/null
LC_ALL=C grep -v -i -F -f "$FILTER" "$LIST" > "$OUT/grep.txt"
cmp "$OUT/ours.txt" "$OUT/grep.txt" && echo "filter: output identical to grep ($(wc -l < "$OUT/ours.txt") lines kept)"

compare "filter 1M vs 100k-line filter" \
  "$CLI -q --filter $FILTER -o $OUT/ours.txt $LIST" \
  "LC_ALL=C grep -v -i -F -f $FILTER $LIST > $OUT/grep.txt" 0.2
