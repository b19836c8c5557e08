#!/usr/bin/env bash
# Merge four lists of 10M emails each (the same list four times), against cat, in paired runs.
# TAVRO_CLI / TAVRO_GENLIST use prebuilt binaries; BENCH_OUT puts the outputs elsewhere.
. "$(dirname "$0")/common.sh"
if [[ -n "${TAVRO_CLI:-}" ]]; then CLI=$TAVRO_CLI; GEN=${TAVRO_GENLIST:-$GEN}; else build_tavro; fi
LIST=$(gen_list list-10m.txt 10000000)
OUT="${BENCH_OUT:-$BENCH_DIR/out}/merge"
mkdir -p "$OUT"
FOUR="$LIST $LIST $LIST $LIST"

"$CLI" -q --merge -o "$OUT/ours.txt" $FOUR >/dev/null
cat $FOUR > "$OUT/cat.txt"
cmp "$OUT/ours.txt" "$OUT/cat.txt" && echo "merge: output identical to cat"

# Paired runs over the outputs of the runs before.
paired "merge of four 10M-line lists, over old output" \
  "$CLI -q --merge -o $OUT/ours.txt $FOUR" \
  "cat $FOUR > $OUT/cat.txt" 1.5
rm -rf "$OUT"
