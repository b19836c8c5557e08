#!/usr/bin/env bash
# Include an email after every 1000 of 10M emails, against awk. Outputs must be identical.
# TAVRO_CLI / TAVRO_GENLIST use prebuilt binaries; BENCH_OUT puts the outputs elsewhere.
. "$(dirname "$0")/common.sh"
if [[ -n "${TAVRO_CLI:-}" ]]; then CLI=$TAVRO_CLI; GEN=${TAVRO_GENLIST:-$GEN}; else build_tavro; fi
LIST=$(gen_list list-10m.txt 10000000)
OUT="${BENCH_OUT:-$BENCH_DIR/out}/include"
mkdir -p "$OUT"
AWK="awk '{print} NR%1000==0{print \"x@y.z\"}'"

"$CLI" -q --include x@y.z --every 1000 -o "$OUT/ours.txt" "$LIST" >/dev/null
eval "$AWK $LIST" > "$OUT/awk.txt"
cmp "$OUT/ours.txt" "$OUT/awk.txt" && echo "include: output identical to awk"

# Paired runs (ours, awk, ours, awk...) with the previous outputs left in place, as a weekly
# rerun finds them: the result replaces its target once, awk truncates and rewrites in place.
paired "include every 1000, 10M lines, over old output" \
  "$CLI -q --include x@y.z --every 1000 -o $OUT/ours.txt $LIST" \
  "$AWK $LIST > $OUT/awk.txt" 0.3
rm -rf "$OUT"
