#!/usr/bin/env bash
# Zoom on a 3840x2160 screen without desktop scaling: Ctrl+Plus gives the
# window 1.5, 2 and 3 times its designed size with the page enlarged
# smoothly, Ctrl+Minus one step back, and the zoom is kept for the next
# start, the start in the story's folder without arguments included; Ctrl+0
# gives the designed window again.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/story.sh"
program=$(realpath "$1")
E2E_SCREEN=3840x2160x24 e2e_start_x

# A picture red above row 240 and blue below it: the edge shows the scale
# and its smoothing.
mkdir -p "$E2E_DIR/data"
convert -size 640x240 xc:'rgb(230,20,20)' -size 640x240 xc:'rgb(30,40,220)' -append -quality 95 \
    "$E2E_DIR/data/edge.jpg"
story_picture green.jpg 20,200,40
story_scenario edge.jpg 1 2 3 on w green.jpg 1 2 3 on w end
settings=(LANG=ja_JP.UTF-8 XDG_CONFIG_HOME="$E2E_DIR/config" XDG_STATE_HOME="$E2E_DIR/state")

e2e_launch "$program" "${settings[@]}"
wid=$(e2e_wait_window '^pavoLinde$')
read -r width height < <(e2e_window_size "$wid")
menu=$((height - 490))
e2e_focus "$wid"

# check_zoom FACTOR — the window's size, and the page's edge at its scaled
# row, blended over a few rows.
check_zoom() {
    local w h deadline x y edge_row mixed
    w=$(awk -v z="$1" 'BEGIN {printf "%d", 644 * z + 0.5}')
    h=$(awk -v z="$1" -v m=$menu 'BEGIN {printf "%d", 490 * z + 0.5 + m}')
    deadline=$((SECONDS + 5))
    while [[ $(e2e_window_size "$wid") != "$w $h" ]]; do
        ((SECONDS < deadline)) || e2e_fail "zoom $1: the window is $(e2e_window_size "$wid"), not ${w}x$h"
        sleep 0.1
    done
    read -r x y < <(e2e_window_origin "$wid")
    sleep 0.5
    edge_row=$(e2e_find_row $((x + w / 2)) $((y + menu + 10)) $((y + h - 1)) 30,40,220 30)
    expected=$(awk -v z="$1" -v y=$((y + menu)) 'BEGIN {printf "%d", y + 240 * z}')
    ((edge_row >= expected - 3 && edge_row <= expected + 3)) ||
        e2e_fail "zoom $1: the picture's edge is at row $edge_row, not $expected"
    # The last column of the page is still the picture's.
    e2e_colour_near "$(e2e_pixel $((x + w - 10)) $((y + menu + 20)))" 230,20,20 30 ||
        e2e_fail "zoom $1: the page does not reach the window's right"
    if [[ $1 != 1 ]]; then
        mixed=$(e2e_count_pixels $((x + w / 2)) $((edge_row - 4)) 1 8 130,30,120 75)
        ((mixed >= 1)) || e2e_fail "zoom $1: the edge is not smoothed"
    fi
}
check_zoom 1
for zoom in 1.5 2 3; do
    e2e_key ctrl+plus
    check_zoom $zoom
done
e2e_key ctrl+plus # no step beyond 3
sleep 0.5
check_zoom 3
e2e_key ctrl+minus
check_zoom 2
[[ $(cat "$E2E_DIR/config/pavolinde/view") == $'text=as-made\nzoom=2' ]] ||
    e2e_fail "the zoom is not kept: $(cat "$E2E_DIR/config/pavolinde/view")"
# A page turn shows the next picture at the zoom.
e2e_key space
read -r x y < <(e2e_window_origin "$wid")
e2e_wait_pixel $((x + 1200)) $((y + menu + 900)) 20,200,40 30
e2e_key ctrl+q
e2e_wait_exit 10

# The next start opens at the kept zoom, and Ctrl+0 gives the designed size.
e2e_launch "$program" "${settings[@]}"
wid=$(e2e_wait_window '^pavoLinde$')
check_zoom 2
e2e_focus "$wid"
e2e_key ctrl+0
check_zoom 1
e2e_key ctrl+q
e2e_wait_exit 10
[[ $E2E_STATUS == 0 ]] || e2e_fail "Ctrl+Q ended with status $E2E_STATUS"
e2e_pass
