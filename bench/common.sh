# Shared by the benchmark scripts: builds Tavro in Release, generates data, times commands.
# Needs hyperfine and GNU time (apt-get install hyperfine time).
set -euo pipefail
BENCH_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(cd "$BENCH_DIR/.." && pwd)"
DATA="$BENCH_DIR/data"
BUILD="$ROOT/build-bench"
CLI="$BUILD/cli/tavro-cli"
GEN="$BUILD/bench/tavro-genlist"
RUNS="${RUNS:-5}"
mkdir -p "$DATA"

for tool in hyperfine /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool: apt-get install hyperfine time" >&2; exit 1; }
done

build_tavro() {
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DTAVRO_BUILD_TESTS=OFF -DTAVRO_BUILD_WIZARD=OFF >/dev/null
  cmake --build "$BUILD" -j"$(nproc)" --target tavro-cli tavro-genlist >/dev/null
}

# gen_list NAME LINES [extra generator options]: DATA/NAME, made once.
gen_list() {
  local name=$1 lines=$2; shift 2
  [[ -s "$DATA/$name" ]] || "$GEN" --lines "$lines" "$@" > "$DATA/$name"
  echo "$DATA/$name"
}

# median_of LABEL COMMAND: runs COMMAND with hyperfine, prints and returns the median seconds.
median_of() {
  local label=$1 cmd=$2 csv
  csv=$(mktemp)
  hyperfine --style none --warmup 1 --runs "$RUNS" --export-csv "$csv" "$cmd" >/dev/null 2>&1 ||
    { echo "failed: $cmd" >&2; rm -f "$csv"; return 1; }
  # The command column may hold commas; the median is the fifth field from the end.
  awk -F, 'NR==2 {print $(NF-4)}' "$csv"
  rm -f "$csv"
}

# peak_mb COMMAND: peak resident memory of one run, in MB.
peak_mb() {
  /usr/bin/time -f %M bash -c "$1" 2>&1 >/dev/null | tail -1 | awk '{printf "%.1f", $1/1024}'
}

# compare LABEL OURS_CMD PEER_CMD [TARGET_RATIO]: prints medians, ratio and our peak memory.
compare() {
  local label=$1 ours=$2 peer=$3 target=${4:-}
  local a b
  a=$(median_of ours "$ours")
  b=$(median_of peer "$peer")
  local mem
  mem=$(peak_mb "$ours")
  awk -v l="$label" -v a="$a" -v b="$b" -v t="$target" -v m="$mem" 'BEGIN {
    r = a / b; verdict = (t == "") ? "" : (r <= t ? "  (target <= " t ": met)" : "  (target <= " t ": MISSED)");
    printf "%-40s ours %8.3f s   peer %8.3f s   ratio %.3f%s   peak %s MB\n", l, a, b, r, verdict, m }'
}

# paired LABEL OURS_CMD PEER_CMD TARGET [PREP_CMD]: runs ours and the peer in turn RUNS times
# (ours, peer, ours, peer...: a drift of the machine's speed hits both alike), each after
# PREP_CMD, and prints both medians of wall time, the median of the per-pair ratios against the
# target, and both peaks of memory.
paired() {
  local label=$1 ours=$2 peer=$3 target=$4 prep=${5:-true} i t tf
  local -a a=() b=() ma=() mb=()
  tf=$(mktemp)
  for ((i = 0; i < RUNS; i++)); do
    bash -c "$prep"
    /usr/bin/time -f "%e %M" -o "$tf" bash -c "$ours" >/dev/null 2>&1
    t=$(tail -1 "$tf")
    a+=("${t% *}"); ma+=("${t#* }")
    bash -c "$prep"
    /usr/bin/time -f "%e %M" -o "$tf" bash -c "$peer" >/dev/null 2>&1
    t=$(tail -1 "$tf")
    b+=("${t% *}"); mb+=("${t#* }")
  done
  rm -f "$tf"
  python3 - "$label" "$target" "${a[*]}" "${b[*]}" "${ma[*]}" "${mb[*]}" <<'PY'
import statistics, sys
label, target = sys.argv[1], float(sys.argv[2])
a, b, ma, mb = ([float(x) for x in s.split()] for s in sys.argv[3:7])
ratio = statistics.median(x / y for x, y in zip(a, b))
verdict = "met" if ratio <= target else "MISSED"
print(f"{label:<30} ours {statistics.median(a):8.2f} s   peer {statistics.median(b):8.2f} s   "
      f"ratio {ratio:.3f} (target <= {target}: {verdict})   peak ours {max(ma)/1024:.0f} MB, peer {max(mb)/1024:.0f} MB")
PY
}

# written_mb COMMAND: the MB the command passed to write calls (temporary files and output).
written_mb() {
  "$BENCH_DIR/iobytes.py" bash -c "exec $1" 2>&1 >/dev/null | tail -1 | awk '{printf "%.0f", $1 / 1e6}'
}
