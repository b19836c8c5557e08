#!/usr/bin/env bash
# Split 10M emails into parts of 100,000 emails (against split -l 100000) and into parts of at
# most 10,240 KB (against split -C 10M), in paired runs. Parts must be identical, in order.
# TAVRO_CLI / TAVRO_GENLIST use prebuilt binaries; BENCH_OUT puts the outputs elsewhere.
. "$(dirname "$0")/common.sh"
if [[ -n "${TAVRO_CLI:-}" ]]; then CLI=$TAVRO_CLI; GEN=${TAVRO_GENLIST:-$GEN}; else build_tavro; fi
LIST=$(gen_list list-10m.txt 10000000)
OUT="${BENCH_OUT:-$BENCH_DIR/out}/split"
mkdir -p "$OUT/ours" "$OUT/gnu"

# same_parts: our parts p.1, p.2, ... against split's xaa, xab, ... in order.
same_parts() {
  local n ours gnu
  n=$(ls "$OUT/gnu" | wc -l)
  [[ $(ls "$OUT/ours" | wc -l) == "$n" ]] || { echo "split: part counts differ"; return 1; }
  ours=$(for i in $(seq 1 "$n"); do md5sum < "$OUT/ours/p.$i"; done)
  gnu=$(for f in $(ls "$OUT/gnu" | LC_ALL=C sort); do md5sum < "$OUT/gnu/$f"; done)
  [[ "$ours" == "$gnu" ]] && echo "split: $n parts identical to GNU split's"
}

"$CLI" -q --split-count 100000 -o "$OUT/ours/p" "$LIST" >/dev/null
split -l 100000 "$LIST" "$OUT/gnu/x"
same_parts
paired "split by 100,000 emails, 10M lines" \
  "rm -f $OUT/ours/*; $CLI -q --split-count 100000 -o $OUT/ours/p $LIST" \
  "rm -f $OUT/gnu/*; split -l 100000 $LIST $OUT/gnu/x" 1.0
# Again over the parts of the run before, each replaced by a complete one.
paired "split by 100,000 emails, over existing parts" \
  "$CLI -q --split-count 100000 -o $OUT/ours/p $LIST" \
  "split -l 100000 $LIST $OUT/gnu/x" 1.0

rm -f "$OUT"/ours/* "$OUT"/gnu/*
"$CLI" -q --split-size 10240 -o "$OUT/ours/p" "$LIST" >/dev/null
split -C 10M "$LIST" "$OUT/gnu/x"
same_parts
paired "split by 10,240 KB, 10M lines" \
  "rm -f $OUT/ours/*; $CLI -q --split-size 10240 -o $OUT/ours/p $LIST" \
  "rm -f $OUT/gnu/*; split -C 10M $LIST $OUT/gnu/x" 1.0
rm -rf "$OUT"
