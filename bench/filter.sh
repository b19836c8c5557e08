#!/usr/bin/env bash
# Filter benchmarks, each in paired runs (common.sh): medians, the median of the pairs' ratios
# against the target, peaks of memory.
#   1. 1M emails against a 100,000-line domain filter, against LC_ALL=C grep -v -i -F -f: the same
#      output; ratio target 0.2.
#   2. 1M emails against a 10M-address suppression list (about 250 MB), against mawk's exact-match
#      join (a yardstick of time that holds the whole filter: its output differs, as an exact match
#      is not the filter rule; ours is checked against tavro-substring-filter instead); ratio
#      target 1.0; our peak should stay within 1 GiB (1024 MB).
#   3. With --big: 1M emails against a 50M-address suppression list (about 1.25 GB), once: time
#      and peak with the default budget.
# BIG_RUNS=n pairs for the suppression comparison (default 3).
. "$(dirname "$0")/common.sh"
BIG=0
[[ "${1:-}" == --big ]] && BIG=1
if ! command -v mawk >/dev/null; then
  echo "Installing: mawk" >&2
  sudo=()
  [[ $(id -u) -ne 0 ]] && sudo=(sudo)
  "${sudo[@]}" apt-get install -y -q --no-install-recommends mawk >&2
fi
build_tavro
cmake --build "$BUILD" -j"$(nproc)" --target tavro-substring-filter >/dev/null
CHECK="$BUILD/bench/tavro-substring-filter"
LIST=$(gen_list list-1m.txt 1000000)
FILTER="$DATA/filter-100k.txt"
[[ -s "$FILTER" ]] || "$GEN" --filter-domains 100000 > "$FILTER"
SUPPRESS="$DATA/suppress-10m.txt"
[[ -s "$SUPPRESS" ]] || "$GEN" --suppression 10000000 > "$SUPPRESS"
OUT="$DATA/out-filter"
mkdir -p "$OUT"
echo "load: $(uptime | sed 's/.*load average: //')"

"$CLI" -q --filter "$FILTER" -o "$OUT/ours.txt" "$LIST" >/dev/null
LC_ALL=C grep -v -i -F -f "$FILTER" "$LIST" > "$OUT/grep.txt"
cmp "$OUT/ours.txt" "$OUT/grep.txt" && echo "domain filter: output identical to grep ($(wc -l < "$OUT/ours.txt") lines kept)"
paired "1M vs 100k-line domain filter" \
  "$CLI -q --filter $FILTER -o $OUT/ours.txt $LIST" \
  "LC_ALL=C grep -v -i -F -f $FILTER $LIST > $OUT/grep.txt" 0.2

"$CLI" -q --filter "$SUPPRESS" -o "$OUT/ours-10m.txt" "$LIST" >/dev/null
"$CHECK" "$SUPPRESS" "$LIST" > "$OUT/check-10m.txt"
cmp "$OUT/ours-10m.txt" "$OUT/check-10m.txt" &&
  echo "suppression list: output identical to the substring rule ($(wc -l < "$OUT/ours-10m.txt") lines kept)"
RUNS=${BIG_RUNS:-3} paired "1M vs 10M-address suppression" \
  "$CLI -q --filter $SUPPRESS -o $OUT/ours-10m.txt $LIST" \
  "mawk 'NR==FNR{a[tolower(\$0)];next} !(tolower(\$0) in a)' $SUPPRESS $LIST > $OUT/mawk-10m.txt" 1.0

if ((BIG)); then
  SUPPRESS50="$DATA/suppress-50m.txt"
  [[ -s "$SUPPRESS50" ]] || "$GEN" --suppression 50000000 > "$SUPPRESS50"
  /usr/bin/time -o "$OUT/time-50m" -f "%e %M" "$CLI" -q --filter "$SUPPRESS50" -o "$OUT/ours-50m.txt" "$LIST" >/dev/null
  t=$(tail -1 "$OUT/time-50m")
  awk -v t="$t" 'BEGIN { split(t, v, " "); printf "%-30s ours %8.2f s   peak %.0f MB (default budget)\n", "1M vs 50M-address suppression", v[1], v[2] / 1024 }'
  if [[ "${CHECK_BIG:-0}" == 1 ]]; then
    "$CHECK" "$SUPPRESS50" "$LIST" > "$OUT/check-50m.txt"
    cmp "$OUT/ours-50m.txt" "$OUT/check-50m.txt" && echo "50M suppression list: output identical to the substring rule"
  fi
fi
echo "load: $(uptime | sed 's/.*load average: //')"
