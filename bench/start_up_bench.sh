#!/usr/bin/env bash
# Start-up to page 1 on screen: the real program under Xvfb, from its launch to
# the first pixel of page 1's picture on the screen, against the minimal Qt
# window (menu bar and a black 640×480 area) plus two raw decodes of the
# 640×480 pictures (the two that start-up decodes: page 1 and the preloaded
# page 2). first_paint launches each program and reads the screen every ms.
# Usage: start_up_bench.sh BUILD_DIR   (PAVO_BENCH_START_UP_RUNS, default 10)
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/screen_story.sh"
build=$(realpath "$1")
runs=${PAVO_BENCH_START_UP_RUNS:-10}
e2e_start_x 2>/dev/null
bench_story "$build" 2

paint_ms() { # PROGRAM COLOUR RUN — one launch, prints ms to the first paint
    local out
    out=$(cd "$E2E_DIR" && env QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy LANG=ja_JP.UTF-8 \
        "$build/bench/first_paint" --column 400 --colour "$2" --run "$3" -- "$1" 2>"$E2E_DIR/.e2e/first_paint.err") ||
        e2e_fail "first_paint: $(cat "$E2E_DIR/.e2e/first_paint.err")"
    echo "${out#first_paint_ms=}"
}

real=() minimal=()
# The first of each warms the caches (fonts, libraries) and is not counted.
for ((i = 0; i <= runs; i++)); do
    r=$(paint_ms "$build/pavolinde" "$BENCH_BAND" 40)
    m=$(paint_ms "$build/bench/minimal_window" 0,0,0 200)
    if ((i > 0)); then
        real+=("$r")
        minimal+=("$m")
    fi
done
decode1=$("$build/bench/raw_decode_bench" "$E2E_DIR/data/p1.jpg")
decode2=$("$build/bench/raw_decode_bench" "$E2E_DIR/data/p2.jpg")

real_ms=$(bench_median "${real[@]}")
minimal_ms=$(bench_median "${minimal[@]}")
reference=$(bench_calc "$minimal_ms + $decode1 + $decode2")
echo "start-up to page 1 on screen (ms, $runs runs): pavolinde ${real[*]}; minimal window ${minimal[*]}"
echo "median: pavolinde $real_ms ms, minimal window $minimal_ms ms, raw decodes $decode1 + $decode2 ms"
bench_result "Start-up to page 1 on screen (Xvfb)" "$real_ms ms" \
    "minimal Qt window $minimal_ms ms + 2 raw decodes $(bench_calc "$decode1 + $decode2") ms" \
    "$(bench_calc "$real_ms / $reference")" 1.3

# The same start-ups in instructions (callgrind), repeatable where the times
# are not; what the kernel does (mapping libraries, page faults) is not counted.
if command -v valgrind >/dev/null; then
    start_up_ir() { # PROGRAM COLOUR RUN — instructions from launch to the first paint
        local out=$E2E_DIR/.e2e/callgrind.out
        rm -f "$out"
        (cd "$E2E_DIR" && env QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy LANG=ja_JP.UTF-8 \
            "$build/bench/first_paint" --column 400 --colour "$2" --run "$3" --timeout 120 -- \
            valgrind --tool=callgrind --callgrind-out-file="$out" "$1" >"$out.log" 2>&1) ||
            e2e_fail "first_paint under callgrind failed for $1: $(grep -v '^==' "$out.log" | tail -n 3)"
        callgrind_annotate "$out" 2>/dev/null | awk '/PROGRAM TOTALS/ && !n++ {gsub(",", "", $1); print $1}'
    }
    real_ir=$(start_up_ir "$build/pavolinde" "$BENCH_BAND" 40)
    minimal_ir=$(start_up_ir "$build/bench/minimal_window" 0,0,0 200)
    decode_ir=$(valgrind --tool=callgrind --callgrind-out-file="$E2E_DIR/.e2e/decode.out" \
        --toggle-collect='pavo::bench::RawReadAndDecode*' "$build/bench/raw_decode_bench" "$E2E_DIR/data/p1.jpg" 1 \
        >/dev/null 2>&1 && callgrind_annotate "$E2E_DIR/.e2e/decode.out" 2>/dev/null |
        awk '/PROGRAM TOTALS/ && !n++ {gsub(",", "", $1); print $1 / 2}') # one warm-up and one timed call
    [[ -n $real_ir && -n $minimal_ir && -n $decode_ir ]] || e2e_fail "no instruction counts"
    m() { bench_calc "$1 / 1e6"; }
    echo "start-up in instructions: pavolinde $(m "$real_ir") M, minimal window $(m "$minimal_ir") M," \
        "raw decode $(m "$decode_ir") M"
    bench_result "Start-up to page 1 in instructions (callgrind)" "$(m "$real_ir") M Ir" \
        "minimal Qt window $(m "$minimal_ir") M + 2 raw decodes $(m "2 * $decode_ir") M" \
        "$(bench_calc "$real_ir / ($minimal_ir + 2 * $decode_ir)")" 1.3
fi
exit 0
