#!/usr/bin/env bash
# Extract 1000 random emails of 10M, against shuf -n 1000. The picks differ by nature; both
# must be 1000 distinct lines of the list.
# TAVRO_CLI / TAVRO_GENLIST use prebuilt binaries; BENCH_OUT puts the outputs elsewhere.
. "$(dirname "$0")/common.sh"
if [[ -n "${TAVRO_CLI:-}" ]]; then CLI=$TAVRO_CLI; GEN=${TAVRO_GENLIST:-$GEN}; else build_tavro; fi
LIST=$(gen_list list-10m.txt 10000000)
OUT="${BENCH_OUT:-$BENCH_DIR/out}/extract"
mkdir -p "$OUT"

"$CLI" -q --extract 1000 -o "$OUT/ours.txt" "$LIST" >/dev/null
shuf -n 1000 "$LIST" > "$OUT/shuf.txt"
for f in ours shuf; do
  lines=$(wc -l < "$OUT/$f.txt")
  distinct=$(LC_ALL=C sort -u "$OUT/$f.txt" | wc -l)
  found=$(LC_ALL=C grep -c -x -F -f "$OUT/$f.txt" "$LIST")
  echo "extract: $f gave $lines lines, $distinct distinct, $found of the list's lines match them"
done

compare "extract 1000 of 10M lines" \
  "$CLI -q --extract 1000 -o $OUT/ours.txt $LIST" \
  "shuf -n 1000 $LIST > $OUT/shuf.txt" 1.0
rm -rf "$OUT"
