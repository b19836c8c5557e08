#!/usr/bin/env bash
# The filter's exact match modes, each in paired runs (common.sh): medians, the median of the
# pairs' ratios against the target, peaks of memory.
#   1. Address mode: 1M emails against a 10M-address suppression list, against DuckDB's exact
#      anti-join (COPY (SELECT l.line FROM list l ANTI JOIN sup s ON lower(l.line) =
#      lower(s.line)) TO ...), driven by duckdb-antijoin.mjs through node; the same lines kept
#      (compared sorted: DuckDB's order is its own); ratio target 0.5; our peak within 1 GiB.
#   2. Domain mode against substring mode: 10M emails against a 100,000-line domain filter; ratio
#      target 1.0 (no slower).
# Needs node and npm (apt-get install nodejs npm); DuckDB's npm package is installed into
# bench/node (ignored by git) when missing.
. "$(dirname "$0")/common.sh"
NODE_DIR="$BENCH_DIR/node"
if [[ ! -d "$NODE_DIR/node_modules/@duckdb/node-api" ]]; then
  echo "Installing: @duckdb/node-api into $NODE_DIR" >&2
  mkdir -p "$NODE_DIR"
  npm install --prefix "$NODE_DIR" --no-audit --no-fund @duckdb/node-api >&2
fi
build_tavro
LIST=$(gen_list list-1m.txt 1000000)
LIST10=$(gen_list list-10m.txt 10000000)
SUPPRESS="$DATA/suppress-10m.txt"
[[ -s "$SUPPRESS" ]] || "$GEN" --suppression 10000000 > "$SUPPRESS"
DOMAINS="$DATA/filter-100k.txt"
[[ -s "$DOMAINS" ]] || "$GEN" --filter-domains 100000 > "$DOMAINS"
OUT="$DATA/out-filter-modes"
mkdir -p "$OUT"
DUCK="node $BENCH_DIR/duckdb-antijoin.mjs"
echo "load: $(uptime | sed 's/.*load average: //')"

"$CLI" -q --filter "$SUPPRESS" --filter-match address -o "$OUT/ours.txt" "$LIST" >/dev/null
$DUCK "$LIST" "$SUPPRESS" "$OUT/duck.txt"
if cmp -s <(LC_ALL=C sort "$OUT/ours.txt") <(LC_ALL=C sort "$OUT/duck.txt"); then
  echo "address mode: the lines DuckDB keeps ($(wc -l < "$OUT/ours.txt") of $(wc -l < "$LIST"))"
else
  echo "address mode: OUTPUT DIFFERS from DuckDB's" >&2
fi
paired "1M vs 10M, address vs DuckDB" \
  "$CLI -q --filter $SUPPRESS --filter-match address -o $OUT/ours.txt $LIST" \
  "$DUCK $LIST $SUPPRESS $OUT/duck.txt" 0.5

paired "10M vs 100k, domain vs substring" \
  "$CLI -q --filter $DOMAINS --filter-match domain -o $OUT/domain.txt $LIST10" \
  "$CLI -q --filter $DOMAINS -o $OUT/substring.txt $LIST10" 1.0
echo "load: $(uptime | sed 's/.*load average: //')"
