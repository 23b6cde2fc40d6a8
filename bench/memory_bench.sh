#!/usr/bin/env bash
# Peak memory over page turns of 8K pictures: the real program under Xvfb
# with a story whose pages take turns between two photo-like 7680×4320
# pictures, turned 100 times with Space (key_to_frame waits for each new page
# on the screen), then VmHWM from /proc; against the bare Qt window's VmHWM
# 2 s after its first frame (first_paint), in alternating rounds.
# Usage: memory_bench.sh BUILD_DIR   (PAVO_BENCH_RUNS rounds, default 15)
set -euo pipefail
BENCH_BUILD=$(realpath "$1")
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/screen_story.sh"
runs=${PAVO_BENCH_RUNS:-15}
turns=100
E2E_SCREEN=2000x600x24 e2e_start_x 2>/dev/null
story=$E2E_DIR/story_8k
bench_picture "$story/data/a.jpg" 7680 4320 1
bench_picture "$story/data/b.jpg" 7680 4320 2
bench_scenario "$story" $((turns + 2)) off a.jpg b.jpg

bare_hwm() { # the bare window's VmHWM (kB) 2 s after its first frame
    local out
    out=$(cd "$E2E_DIR" && env QT_QPA_PLATFORM=xcb "$BENCH_BUILD/bench/first_paint" --column 400 --colour 0,0,0 \
        --run 200 --hold 2000 -- "$BENCH_BUILD/bench/minimal_window" 2>"$E2E_DIR/.e2e/first_paint.err") ||
        e2e_fail "first_paint: $(cat "$E2E_DIR/.e2e/first_paint.err")"
    [[ $out =~ vmhwm_kb=([0-9]+) ]] || e2e_fail "no memory figures: $out"
    echo "${BASH_REMATCH[1]}"
}

bare=() peak=()
for ((i = 0; i < runs; i++)); do
    bare+=("$(bare_hwm)")
    e2e_launch "$BENCH_BUILD/pavolinde" LANG=ja_JP.UTF-8 -- "$story"
    pid=$E2E_PID
    wid=$(e2e_wait_window '^pavoLinde$')
    # key_to_frame's two turns that learn the pages, then the rest.
    "$BENCH_BUILD/bench/key_to_frame" --turns $((turns - 2)) --settle 0 --target "$wid" 302 100 1 200 \
        >"$E2E_DIR/.e2e/turns.txt" || e2e_fail "key_to_frame failed"
    peak+=("$(bench_status_kb "$pid" VmHWM)")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
done
bare_kb=$(bench_median "${bare[@]}") peak_kb=$(bench_median "${peak[@]}")
echo "VmHWM (kB, $runs rounds): after $turns turns of 7680×4320 ${peak[*]}; bare window ${bare[*]}"
bench_result "Peak resident memory over $turns page turns of 7680×4320 pictures (VmHWM)" \
    "$(bench_mib "$peak_kb") MiB" "bare Qt window's VmHWM 2 s after start-up $(bench_mib "$bare_kb") MiB" \
    "$(bench_calc "$peak_kb / $bare_kb")" 2.5
exit 0
