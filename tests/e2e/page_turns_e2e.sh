#!/usr/bin/env bash
# The menu drives the page clock of the real program: interval, start, the
# end of the story, the beginning, pause and quit, all by access keys.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/story.sh"
program=$(realpath "$1")
e2e_start_x

red=230,20,20 green=20,200,40 blue=30,40,220 white=240,240,240
story_picture red.jpg "$red"
story_picture green.jpg "$green"
story_picture blue.jpg "$blue"
story_picture white.jpg "$white"
story_scenario \
    red.jpg 1 2 3 on w \
    green.jpg 1 2 3 on - \
    blue.jpg 1 2 3 on - \
    white.jpg 1 2 3 on - \
    end
e2e_launch "$program" LANG=ja_JP.UTF-8
wid=$(e2e_wait_window '^pavoLinde$')
read -r x y < <(e2e_window_origin "$wid")
px=$((x + 300)) py=$((y + STORY_MENU_HEIGHT + 150))
e2e_wait_pixel $px $py $red 20

# Page 1 stays until the clock is started.
sleep 1.5
e2e_colour_near "$(e2e_pixel $px $py)" $red 20 || e2e_fail "a page turned before the start"

menu_pick "$wid" w q # １秒
menu_pick "$wid" v y # 開始
for colour in $green $blue $white; do
    e2e_wait_pixel $px $py "$colour" 20 4
done

# The end: the clock has stopped, and 開始 is greyed and starts nothing.
sleep 2
e2e_colour_near "$(e2e_pixel $px $py)" $white 20 || e2e_fail "the clock ran past the end"
e2e_focus "$wid"
e2e_key alt+v
popup=$(e2e_wait_other_window "$wid" '' 5)
e2e_key y Escape
e2e_wait_window_gone "$popup" 5
sleep 2
e2e_colour_near "$(e2e_pixel $px $py)" $white 20 || e2e_fail "the greyed start command started the clock"

# 文頭 shows page 1 again; 開始 turns on from there; 一時停止 stops it.
menu_pick "$wid" x z
e2e_wait_pixel $px $py $red 20 3
menu_pick "$wid" v y
e2e_wait_pixel $px $py $green 20 4
e2e_focus "$wid"
e2e_key alt+z
paused=$(e2e_pixel $px $py) # page 2, or page 3 if a tick came first
sleep 2.5
e2e_colour_near "$(e2e_pixel $px $py)" "$paused" 20 || e2e_fail "pause did not stop the page turns"

menu_pick "$wid" v z # 終了
e2e_wait_exit 10
[[ $E2E_STATUS == 0 ]] || e2e_fail "quit ended with status $E2E_STATUS"
e2e_pass
