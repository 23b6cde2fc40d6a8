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
exit 0
