#!/usr/bin/env bash
# A bookmark saved in one run brings the page back in the next one, and the
# pages after it show their own pictures.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/story.sh"
program=$(realpath "$1")
e2e_start_x

colours=(230,20,20 20,200,40 30,40,220 240,240,240 240,200,20 20,200,200)
scenario=()
for i in "${!colours[@]}"; do
    story_picture "p$i.jpg" "${colours[$i]}"
    scenario+=("p$i.jpg" 1 2 3 on w)
done
story_scenario "${scenario[@]}" end

page_shown() { # prints the page (1-based) whose colour is on screen, or 0
    local seen i
    seen=$(e2e_pixel $px $py)
    for i in "${!colours[@]}"; do
        e2e_colour_near "$seen" "${colours[$i]}" 20 && { echo $((i + 1)); return; }
    done
    echo 0
}

e2e_launch "$program" LANG=ja_JP.UTF-8
wid=$(e2e_wait_window '^pavoLinde$')
read -r x y < <(e2e_window_origin "$wid")
px=$((x + 300)) py=$((y + STORY_MENU_HEIGHT + 150))
e2e_wait_pixel $px $py "${colours[0]}" 20

# No bookmark yet: the box says so and page 1 stays.
e2e_focus "$wid"
e2e_key alt+x
popup=$(e2e_wait_other_window "$wid" '' 5)
e2e_key y
box=$(e2e_wait_window '^情報$')
e2e_focus "$box"
e2e_key Return
e2e_wait_window_gone "$box"
[[ $(page_shown) == 1 ]] || e2e_fail "a failed load changed the page"

# Read on to page 3, where saving stops the page turns.
menu_pick "$wid" w q
menu_pick "$wid" v y
e2e_wait_pixel $px $py "${colours[2]}" 20 5
menu_pick "$wid" y z
saved=$(page_shown)
[[ $saved -ge 3 && $saved -lt ${#colours[@]} ]] || e2e_fail "page $saved on screen after saving"
bookmark=$(cat "$E2E_DIR/data/shiori.txt")
[[ $bookmark =~ ^[0-9]{7}$ ]] || e2e_fail "bookmark file holds '$bookmark'"
[[ $((10#${bookmark:0:4})) == "$saved" ]] || e2e_fail "bookmark $bookmark, but page $saved is on screen"
sleep 2
[[ $(page_shown) == "$saved" ]] || e2e_fail "the pages went on turning after the save"
menu_pick "$wid" v z
e2e_wait_exit 10
[[ $E2E_STATUS == 0 ]] || e2e_fail "quit ended with status $E2E_STATUS"

# The next run starts at page 1; the bookmark brings back the saved page, and
# the next page shows its own picture.
e2e_launch "$program" LANG=ja_JP.UTF-8
wid=$(e2e_wait_window '^pavoLinde$')
e2e_wait_pixel $px $py "${colours[0]}" 20
menu_pick "$wid" x y
e2e_wait_pixel $px $py "${colours[$((saved - 1))]}" 20 3
sleep 1.5
[[ $(page_shown) == "$saved" ]] || e2e_fail "the page clock runs after a load"
menu_pick "$wid" w q
menu_pick "$wid" v y
e2e_wait_pixel $px $py "${colours[$saved]}" 20 4
menu_pick "$wid" v z
e2e_wait_exit 10
[[ $E2E_STATUS == 0 ]] || e2e_fail "quit ended with status $E2E_STATUS"
e2e_pass
