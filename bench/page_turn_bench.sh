#!/usr/bin/env bash
# Key to new page on the screen: the real program under Xvfb, a story whose
# pages take turns between two photo-like pictures, from Space (typed through
# XTEST by key_to_frame) to the first look at the screen that shows the new
# page's picture, against the floor: floor_page_turn, a bare Xlib window that
# on the same key reads the next picture, decodes the part a page shows and
# puts it on the screen with one XPutImage. Both windows are on the screen
# together and take turns key by key, at 640×480, 1920×1080 and 7680×4320
# pictures (the page shows their top-left 640×480).
# Usage: page_turn_bench.sh BUILD_DIR   (PAVO_BENCH_RUNS turns of each, default 15)
set -euo pipefail
BENCH_BUILD=$(realpath "$1")
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/screen_story.sh"
runs=${PAVO_BENCH_RUNS:-15}
# Wide enough that the player's window, centred, stands right of the floor's.
E2E_SCREEN=2000x600x24 e2e_start_x 2>/dev/null

# turn_times WIDTH HEIGHT — writes $E2E_DIR/turns.txt: a line of turn times
# for the player, one for the floor.
turn_times() {
    local story=$E2E_DIR/turn_$1x$2 wid floor_wid
    bench_picture "$story/data/a.jpg" "$1" "$2" 1
    bench_picture "$story/data/b.jpg" "$1" "$2" 2
    # The two learning turns, then the measured ones, before the last page.
    bench_scenario "$story" $((runs + 4)) off a.jpg b.jpg
    e2e_launch "$BENCH_BUILD/pavolinde" LANG=ja_JP.UTF-8 -- "$story"
    local pid=$E2E_PID
    wid=$(e2e_wait_window '^pavoLinde$')
    e2e_launch "$BENCH_BUILD/bench/floor_page_turn" -- "$story/data/a.jpg" "$story/data/b.jpg" 0 0
    local floor_pid=$E2E_PID
    floor_wid=$(e2e_wait_window '^floor$')
    # A strip of the picture, clear of the text lines (the page starts below
    # the menu bar, two pixels in).
    "$BENCH_BUILD/bench/key_to_frame" --turns "$runs" --target "$wid" 302 100 1 200 \
        --target "$floor_wid" 300 100 1 200 >"$E2E_DIR/turns.txt" || e2e_fail "key_to_frame failed at $1×$2"
    kill "$pid" "$floor_pid"
    wait "$pid" "$floor_pid" 2>/dev/null || true
}

for size in 640x480 1920x1080 7680x4320; do
    width=${size%x*} height=${size#*x}
    turn_times "$width" "$height"
    { read -ra player && read -ra floor; } <"$E2E_DIR/turns.txt"
    [[ ${player[0]} == turn_ms && ${floor[0]} == turn_ms ]] || e2e_fail "key_to_frame printed: $(<"$E2E_DIR/turns.txt")"
    player=("${player[@]:1}") floor=("${floor[@]:1}")
    ms=$(bench_median "${player[@]}") floor_ms=$(bench_median "${floor[@]}")
    echo "key to new page at $width×$height (ms, $runs turns each): pavolinde ${player[*]}; floor ${floor[*]}"
    bench_result "Key to new page on screen, $width×$height pictures (Xvfb; Space to the new page's first look)" \
        "$ms ms" "floor: Xlib window reading, decoding the shown part, one XPutImage $floor_ms ms" \
        "$(bench_calc "$ms / $floor_ms")" 3
    if [[ $size == 640x480 ]]; then
        slowest=$(printf '%s\n' "${player[@]}" | sort -g | tail -n 1)
        bench_result "  the slowest of those $runs turns at 640×480" "$slowest ms" "one 60 Hz frame 16.67 ms" \
            "$(bench_calc "$slowest / (1000 / 60)")" 1
    fi
done
exit 0
