#!/usr/bin/env bash
# --resume opens the story at its bookmark as the bookmark menu would, and
# --page N at page N: the box the bookmark load shows when there is none or
# its page is not in the scenario, then page 1; a page outside the story
# says so in a box of its own.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/story.sh"
program=$(realpath "$1")
e2e_start_x

colours=(230,20,20 20,200,40 30,40,220 240,240,240)
scenario=()
for i in "${!colours[@]}"; do
    story_picture "p$i.jpg" "${colours[$i]}"
    scenario+=("p$i.jpg" 1 2 3 on w)
done
story_scenario "${scenario[@]}" end

# open_at EXPECTED_PAGE [BOX] -- ARGUMENTS — starts the program, closes the
# information box when one is expected, and checks the page shown.
open_at() {
    local page=$1 box=$2
    shift 3
    e2e_launch "$program" LANG=ja_JP.UTF-8 -- "$@"
    if [[ $box == box ]]; then
        close_box
    fi
    wid=$(e2e_wait_window '^pavoLinde$')
    read -r x y < <(e2e_window_origin "$wid")
    e2e_wait_pixel $((x + 300)) $((y + STORY_MENU_HEIGHT + 150)) "${colours[$((page - 1))]}" 20
    sleep 1
    e2e_colour_near "$(e2e_pixel $((x + 300)) $((y + STORY_MENU_HEIGHT + 150)))" "${colours[$((page - 1))]}" 20 ||
        e2e_fail "$* did not stay at page $page (the page clock runs?)"
    e2e_focus "$wid"
    e2e_key ctrl+q
    e2e_wait_exit 10
    [[ $E2E_STATUS == 0 ]] || e2e_fail "$* ended with status $E2E_STATUS"
}
close_box() {
    local box
    box=$(e2e_wait_window '^情報$')
    e2e_focus "$box"
    e2e_key Return
    e2e_wait_window_gone "$box"
}

open_at 1 box -- --resume # no bookmark yet
grep -q "^pavolinde: no bookmark" "$E2E_STDERR" || e2e_fail "standard error: $(cat "$E2E_STDERR")"
printf 0003001 >"$E2E_DIR/data/shiori.txt"
open_at 3 - -- --resume
printf 0009001 >"$E2E_DIR/data/shiori.txt"
open_at 1 box -- --resume # a page the scenario does not have
open_at 2 - -- --page 2
open_at 4 - -- --page=4 .
open_at 1 box -- --page 5
grep -qx "pavolinde: page 5 is not in the story: its pages are 1 to 4" "$E2E_STDERR" ||
    e2e_fail "--page 5: standard error: $(cat "$E2E_STDERR")"
grep -qi "bookmark" "$E2E_STDERR" && e2e_fail "--page 5 speaks of a bookmark: $(cat "$E2E_STDERR")"

# The page after an opened page shows its own picture.
e2e_launch "$program" LANG=ja_JP.UTF-8 -- --page 2
wid=$(e2e_wait_window '^pavoLinde$')
read -r x y < <(e2e_window_origin "$wid")
e2e_wait_pixel $((x + 300)) $((y + STORY_MENU_HEIGHT + 150)) "${colours[1]}" 20
e2e_focus "$wid"
e2e_key space
e2e_wait_pixel $((x + 300)) $((y + STORY_MENU_HEIGHT + 150)) "${colours[2]}" 20 3
e2e_key ctrl+q
e2e_wait_exit 10
e2e_pass
