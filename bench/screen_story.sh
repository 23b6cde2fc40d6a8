# shellcheck shell=bash source-path=SCRIPTDIR
# Sourced by the benchmarks that run the real program under Xvfb: the e2e
# helpers (Xvfb, windows, keys) and a story of photo-like 640×480 pictures.
#
# Odd pages show p1.jpg, whose middle rows are a flat band of $BENCH_BAND, so
# a column of the screen tells whether page 1 (or 3, 5...) is shown; even
# pages show p2.jpg, without the band.

BENCH_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../tests/e2e/lib.sh
source "$BENCH_DIR/../tests/e2e/lib.sh"
# shellcheck source=../tests/e2e/story.sh
source "$BENCH_DIR/../tests/e2e/story.sh"
# shellcheck source=result.sh
source "$BENCH_DIR/result.sh"

BENCH_BAND=230,20,200

# bench_story BUILD_DIR PAGES [FIRST_CUE] — writes $E2E_DIR/data: the two
# pictures and data.txt with PAGES pages (page 1's cue FIRST_CUE, default off).
bench_story() {
    local build=$1 pages=$2 cue=${3:-off} page
    "$build/bench/bench_picture" "$E2E_DIR/data/p1.jpg" 640 480 1 "$BENCH_BAND" || e2e_fail "bench_picture failed"
    "$build/bench/bench_picture" "$E2E_DIR/data/p2.jpg" 640 480 2 || e2e_fail "bench_picture failed"
    local -a lines=()
    for ((page = 1; page <= pages; page++)); do
        # The text is CP932: はるのひ, なつ, あき.
        lines+=("p$((2 - page % 2)).jpg" $'\x82\xcd\x82\xe9\x82\xcc\x82\xd0' $'\x82\xc8\x82\xc2' $'\x82\xa0\x82\xab')
        if ((page == 1)); then lines+=("$cue"); else lines+=(on); fi
        lines+=(w)
    done
    story_scenario "${lines[@]}" end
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
