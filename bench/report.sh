#!/usr/bin/env bash
# The list's report (tavro-cli --report), in paired runs (ours, peer, ours, peer...).
# RUNS=n sets the pairs (default 5).
#   bench/report.sh              10M lines: the report alone against
#                                cut | sort | uniq -c | sort -rn | head (target: 0.2 of its
#                                time), and a sort with the report against the same sort without
#                                it (target: 5% more at most); the counts checked against the
#                                pipeline's; peaks of memory with and without the report
#   SIZE=100m bench/report.sh    100M lines: the sort with and without the report (time and
#                                peak memory), the report alone
. "$(dirname "$0")/common.sh"
build_tavro
SIZE="${SIZE:-10m}"
OUT="$DATA/out-report"
mkdir -p "$OUT"
export LC_ALL=C
rmout="rm -f $OUT/ours.txt $OUT/peer.txt"

# Peak memory of each, the same run with and without --report.
peaks() {
  local list=$1 with without
  without=$(peak_mb "$CLI -q --sort email -o $OUT/ours.txt $list")
  with=$(peak_mb "$CLI -q --report --sort email -o $OUT/ours.txt $list")
  echo "  peak of the sort: $without MB, with the report: $with MB"
  echo "  peak of the report alone: $(peak_mb "$CLI -q --report $list") MB"
}

if [[ "$SIZE" == 100m ]]; then
  LIST=$(gen_list list-100m.txt 100000000)
  peaks "$LIST"
  eval "$rmout"
  echo "times (median of $RUNS pairs):"
  paired "sort, report / sort" "$CLI -q --report --sort email -o $OUT/ours.txt $LIST" \
    "$CLI -q --sort email -o $OUT/peer.txt $LIST" 1.05 "$rmout"
  echo "  the report alone: $(median_of ours "$CLI -q --report $LIST") s"
  eval "$rmout"
  exit 0
fi

LIST=$(gen_list list-10m.txt 10000000)
# The largest domains and their counts, as the pipeline finds them once letter case is folded
# (every line of the generated list has one '@').
"$CLI" --report "$LIST" | sed -n '3,12p' | awk '{print $2, $1}' > "$OUT/ours.txt"
cut -d@ -f2 "$LIST" | tr A-Z a-z | sort | uniq -c | sort -k1,1rn -k2,2 | awk 'NR <= 10 {print $1, $2}' > "$OUT/peer.txt"
if cmp -s "$OUT/ours.txt" "$OUT/peer.txt"; then echo "ten largest domains = cut | sort | uniq -c: identical"; else echo "ten largest domains: DIFFERENT"; fi
peaks "$LIST"
eval "$rmout"
echo "times (median of $RUNS pairs):"
paired "report alone / pipeline" "$CLI -q --report $LIST" \
  "cut -d@ -f2 $LIST | LC_ALL=C sort | uniq -c | sort -rn | head > $OUT/peer.txt" 0.2 "$rmout"
paired "sort, report / sort" "$CLI -q --report --sort email -o $OUT/ours.txt $LIST" \
  "$CLI -q --sort email -o $OUT/peer.txt $LIST" 1.05 "$rmout"
eval "$rmout"
