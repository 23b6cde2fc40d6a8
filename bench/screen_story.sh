# shellcheck shell=bash source-path=SCRIPTDIR
# Sourced by the benchmarks that run the real program under Xvfb: the e2e
# helpers (Xvfb, windows, keys), the result lines, and stories of photo-like
# pictures. Set BENCH_BUILD (the build folder) before calling them.
#
# Odd pages show p1.jpg, whose middle rows are a flat band of $BENCH_BAND
# (640×480: first_paint finds page 1 on the screen by it); even pages show
# p2.jpg, without the band.

BENCH_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../tests/e2e/lib.sh
source "$BENCH_DIR/../tests/e2e/lib.sh"
# shellcheck source=../tests/e2e/story.sh
source "$BENCH_DIR/../tests/e2e/story.sh"
# shellcheck source=result.sh
source "$BENCH_DIR/result.sh"

BENCH_BAND=230,20,200
BENCH_BUILD=${BENCH_BUILD:-}

# bench_scenario DIR PAGES FIRST_CUE ODD_PICTURE EVEN_PICTURE — DIR/data/data.txt:
# PAGES pages of three lines of CP932 text, page 1's cue FIRST_CUE, "on" after.
bench_scenario() {
    local dir=$1 pages=$2 cue=$3 odd=$4 even=$5 page picture
    local -a lines=()
    for ((page = 1; page <= pages; page++)); do
        picture=$even
        ((page % 2 == 0)) || picture=$odd
        # はるのひ, なつ, あき
        lines+=("$picture" $'\x82\xcd\x82\xe9\x82\xcc\x82\xd0' \
            $'\x82\xc8\x82\xc2' $'\x82\xa0\x82\xab')
        if ((page == 1)); then lines+=("$cue"); else lines+=(on); fi
        lines+=(w)
    done
    mkdir -p "$dir/data"
    printf '%s\r\n' "${lines[@]}" end >"$dir/data/data.txt"
}

# bench_picture FILE WIDTH HEIGHT SEED [R,G,B] — a photo-like JPEG (a band of R,G,B across its middle).
bench_picture() {
    mkdir -p "$(dirname "$1")"
    "$BENCH_BUILD/bench/bench_picture" "$@" || e2e_fail "bench_picture $* failed"
}

# bench_story DIR PAGES [FIRST_CUE] — a story in DIR: p1.jpg (with the band) and
# p2.jpg at 640×480 taking turns, page 1's cue FIRST_CUE (default off).
bench_story() {
    bench_picture "$1/data/p1.jpg" 640 480 1 "$BENCH_BAND"
    bench_picture "$1/data/p2.jpg" 640 480 2
    bench_scenario "$1" "$2" "${3:-off}" p1.jpg p2.jpg
}

# bench_band_in_column X — true when screen column X shows the band (page 1's picture).
# (awk reads to the end: an early exit would fail the pipeline under pipefail.)
bench_band_in_column() {
    import -silent -window root -crop "1x768+$1+0" +repage -depth 8 rgb:- 2>/dev/null |
        od -An -v -tu1 -w3 |
        awk -v want="$BENCH_BAND" 'BEGIN {split(want, c, ",")}
            function near(v, t) {return (v - t <= 24 && t - v <= 24)}
            near($1, c[1]) && near($2, c[2]) && near($3, c[3]) {if (++run >= 40) found = 1; next}
            {run = 0}
            END {exit !found}'
}

# bench_status_kb PID FIELD — a memory figure of /proc/PID/status (VmRSS, VmHWM) in kB.
bench_status_kb() {
    awk -v f="$2:" '$1 == f {print $2; found = 1} END {exit !found}' "/proc/$1/status" ||
        e2e_fail "no $2 for process $1"
}

# bench_mib KB — the size in MiB.
bench_mib() { bench_calc "$1 / 1024"; }
