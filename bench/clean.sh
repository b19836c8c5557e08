#!/usr/bin/env bash
# Cleaning up and checking addresses (tavro-cli --clean) against a plain syntax check with grep,
# in paired runs. The regular expression is the usual weaker check: a dot-atom user name, an
# '@', and labels of letters, digits and hyphens; no lengths, no quoted user names, no
# literals, no UTF-8, no repairs. RUNS=n sets the pairs.
#   bench/clean.sh    10M lines as generated (1% with an upper-case domain to lower-case), and
#                     the same list made dirty (blanks, wrappings, lines that are no address)
. "$(dirname "$0")/common.sh"
build_tavro
OUT="$DATA/out-clean"
mkdir -p "$OUT"
export LC_ALL=C
rmout="rm -f $OUT/ours.txt $OUT/peer.txt"
RE="$DATA/clean-re.txt"
cat > "$RE" <<'REGEX'
^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*@[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)+$
REGEX

LIST=$(gen_list list-10m.txt 10000000)
DIRTY="$DATA/list-10m-dirty.txt"
# Every 10th line with blanks around it, every 25th as "Name <addr>", every 50th upper-cased,
# every 100th no address.
[[ -s "$DIRTY" ]] || awk '{ if (NR % 100 == 0) print "no address " NR; else if (NR % 50 == 0) print toupper($0);
  else if (NR % 25 == 0) print "Name <" $0 ">"; else if (NR % 10 == 0) print "  " $0 "\t"; else print }' \
  "$LIST" > "$DIRTY"

for list in "$LIST" "$DIRTY"; do
  eval "$rmout"
  "$CLI" --clean -o "$OUT/ours.txt" "$list" | head -2 | tail -1
  grep -E -f "$RE" "$list" > "$OUT/peer.txt" || true
  echo "$(basename "$list"): kept $(wc -l < "$OUT/ours.txt") by tavro-cli --clean, matched $(wc -l < "$OUT/peer.txt") by grep -E"
done
eval "$rmout"
echo "times (median of $RUNS pairs):"
paired "clean, 10M lines" "$CLI -q --clean -o $OUT/ours.txt $LIST" \
  "grep -E -f $RE $LIST > $OUT/peer.txt" 0.5 "$rmout"
paired "clean, 10M dirty lines" "$CLI -q --clean -o $OUT/ours.txt $DIRTY" \
  "grep -E -f $RE $DIRTY > $OUT/peer.txt" 0.5 "$rmout"
eval "$rmout"
