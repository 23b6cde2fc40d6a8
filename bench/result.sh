# shellcheck shell=bash
# RESULT lines for the table scripts/bench prints (the shell side of result_line.h).

# bench_result FIGURE MEASURED REFERENCE RATIO [TARGET] — TARGET is the largest
# ratio that passes; without it the figure is reported only. An empty RATIO
# (a reference of nothing) shows as "-".
bench_result() {
    local figure=$1 measured=$2 reference=$3 ratio=$4 target=${5:-}
    awk -v f="$figure" -v m="$measured" -v r="$reference" -v q="$ratio" -v t="$target" 'BEGIN {
        verdict = "-"; shown = "-"
        if (t != "") { shown = sprintf("≤ %.2f×", t); verdict = (q + 0 <= t + 0) ? "yes" : "NO" }
        if (q == "") { q = "-"; verdict = (t != "") ? "NO" : "-" } else q = sprintf("%.2f×", q)
        printf "RESULT\t%s\t%s\t%s\t%s\t%s\t%s\n", f, m, r, q, shown, verdict
    }'
}

# bench_median NUMBER... — prints the median.
bench_median() {
    printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {
        if (NR == 0) exit 1
        if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2
    }'
}

# bench_calc EXPRESSION — floating-point arithmetic (awk), printed with 4 decimals at most.
bench_calc() {
    awk "BEGIN {printf \"%.4g\n\", $1}"
}
