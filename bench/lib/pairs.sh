# Paired timing for the benchmark scripts (sourced, not run): two commands
# run in turn, A B A B ..., and each pair gives a ratio, so a machine whose
# speed drifts (other builds, other benchmarks) still gives a fair one. The
# medians are printed: one slow or one lucky run does not move them.

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Wall time of one run of "$@", in ms (bash's own clock: no process is
# started to read it); a failed run ends the script.
wall_ms() {
    local t0=$EPOCHREALTIME
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    local t1=$EPOCHREALTIME
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) * 1000 }'
}

# pair RUNS A B [C ...]: calls the functions A, B ... (each prints one figure
# in ms) once each to warm up, then RUNS times in turn. Sets med[i], the
# median figure of the i-th function (0 = A), and ratio[i], the median of the
# rounds' A/i-th ratios.
pair() {
    local runs=$1 dir i x a=0
    shift
    local fns=("$@")
    dir=$(mktemp -d)
    for f in "${fns[@]}"; do "$f" >/dev/null; done
    for _ in $(seq "$runs"); do
        for i in "${!fns[@]}"; do
            x=$("${fns[$i]}")
            echo "$x" >>"$dir/$i"
            [ "$i" = 0 ] && a=$x
            awk -v a="$a" -v b="$x" 'BEGIN { printf "%.4f\n", a / b }' >>"$dir/r$i"
        done
    done
    med=() ratio=()
    for i in "${!fns[@]}"; do
        med[i]=$(median <"$dir/$i")
        ratio[i]=$(median <"$dir/r$i")
    done
    rm -rf "$dir"
}

# The machine's load average over the last minute, for the report line.
load_now() { cut -d' ' -f1 /proc/loadavg; }
