#!/usr/bin/env bash
# Filter benchmarks. Each comparison runs ours and the peer in pairs (one after the other, RUNS
# times) and prints the medians, the median of the pairs' ratios against the target, and the
# peak memory of our runs (GNU time).
#   1. 1M emails against a 100,000-line domain filter, against LC_ALL=C grep -v -i -F -f: the same
#      output; ratio target 0.2.
#   2. 1M emails against a 10M-address suppression list (about 250 MB), against mawk's exact-match
#      join (a yardstick of time that holds the whole filter: its output differs, as an exact match
#      is not the filter rule; ours is checked against tavro-substring-filter instead); ratio
#      target 1.0, peak within 1 GiB.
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

# run_once COMMAND: prints "seconds peak_kib" of one run.
run_once() {
  local mem start end
  mem=$(mktemp)
  start=$EPOCHREALTIME
  /usr/bin/time -f %M -o "$mem" bash -c "$1" >/dev/null 2>&1 || { echo "failed: $1" >&2; rm -f "$mem"; return 1; }
  end=$EPOCHREALTIME
  echo "$(awk -v s="$start" -v e="$end" 'BEGIN {printf "%.3f", e - s}') $(tail -1 "$mem")"
  rm -f "$mem"
}

# paired LABEL RUNS OURS PEER TARGET_RATIO [PEAK_LIMIT_MB]
paired() {
  local label=$1 runs=$2 ours=$3 peer=$4 target=$5 limit=${6:-} rows="" a b
  for ((i = 0; i < runs; ++i)); do
    a=$(run_once "$ours")
    b=$(run_once "$peer")
    rows+="$a $b"$'\n'
  done
  printf '%s' "$rows" | awk -v l="$label" -v t="$target" -v lim="$limit" '
    function median(v, n,   i, j, x) {
      for (i = 2; i <= n; ++i) { x = v[i]; for (j = i - 1; j >= 1 && v[j] > x; --j) v[j + 1] = v[j]; v[j + 1] = x }
      return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    { ++n; ours[n] = $1; peak[n] = $2 / 1024; peer[n] = $3; ratio[n] = $1 / $3 }
    END {
      r = median(ratio, n); m = median(peak, n)
      printf "%-44s ours %8.3f s   peer %8.3f s   ratio %.3f (target <= %s: %s)   peak %.0f MB",
             l, median(ours, n), median(peer, n), r, t, r <= t ? "met" : "MISSED", m
      if (lim != "") printf " (limit %s MB: %s)", lim, m <= lim ? "met" : "MISSED"
      printf "   pairs %d\n", n
    }'
}

"$CLI" -q --filter "$FILTER" -o "$OUT/ours.txt" "$LIST" >/dev/null
LC_ALL=C grep -v -i -F -f "$FILTER" "$LIST" > "$OUT/grep.txt"
cmp "$OUT/ours.txt" "$OUT/grep.txt" && echo "domain filter: output identical to grep ($(wc -l < "$OUT/ours.txt") lines kept)"
paired "filter 1M vs 100k-line domain filter" "$RUNS" \
  "$CLI -q --filter $FILTER -o $OUT/ours.txt $LIST" \
  "LC_ALL=C grep -v -i -F -f $FILTER $LIST > $OUT/grep.txt" 0.2

"$CLI" -q --filter "$SUPPRESS" -o "$OUT/ours-10m.txt" "$LIST" >/dev/null
"$CHECK" "$SUPPRESS" "$LIST" > "$OUT/check-10m.txt"
cmp "$OUT/ours-10m.txt" "$OUT/check-10m.txt" &&
  echo "suppression list: output identical to the substring rule ($(wc -l < "$OUT/ours-10m.txt") lines kept)"
paired "filter 1M vs 10M-address suppression list" "${BIG_RUNS:-3}" \
  "$CLI -q --filter $SUPPRESS -o $OUT/ours-10m.txt $LIST" \
  "mawk 'NR==FNR{a[tolower(\$0)];next} !(tolower(\$0) in a)' $SUPPRESS $LIST > $OUT/mawk-10m.txt" 1.0 1024

if ((BIG)); then
  SUPPRESS50="$DATA/suppress-50m.txt"
  [[ -s "$SUPPRESS50" ]] || "$GEN" --suppression 50000000 > "$SUPPRESS50"
  read -r seconds peak < <(run_once "$CLI -q --filter $SUPPRESS50 -o $OUT/ours-50m.txt $LIST")
  printf '%-44s ours %8.3f s   peak %.0f MB (default budget)\n' "filter 1M vs 50M-address suppression list" \
    "$seconds" "$(awk -v k="$peak" 'BEGIN {print k / 1024}')"
  if [[ "${CHECK_BIG:-0}" == 1 ]]; then
    "$CHECK" "$SUPPRESS50" "$LIST" > "$OUT/check-50m.txt"
    cmp "$OUT/ours-50m.txt" "$OUT/check-50m.txt" && echo "50M suppression list: output identical to the substring rule"
  fi
fi
echo "load: $(uptime | sed 's/.*load average: //')"
