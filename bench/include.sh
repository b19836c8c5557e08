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

# The result replaces its target in one step, so while it is written the previous output still
# holds its pages, where awk truncates and rewrites in place; on a machine short of free pages
# (a VM that hands freed memory back to its host) that weighs. Both cases are shown: the
# previous outputs left in place, and removed inside each timed command on both sides.
compare "include every 1000, 10M lines, over old output" \
  "$CLI -q --include x@y.z --every 1000 -o $OUT/ours.txt $LIST" \
  "$AWK $LIST > $OUT/awk.txt" 0.3
compare "include every 1000, 10M lines, new output" \
  "rm -f $OUT/ours.txt; $CLI -q --include x@y.z --every 1000 -o $OUT/ours.txt $LIST" \
  "rm -f $OUT/awk.txt; $AWK $LIST > $OUT/awk.txt" 0.3
rm -rf "$OUT"
