#!/usr/bin/env bash
# Another story from the window: Ctrl+O opens the folder dialog; cancelling
# keeps the story, a folder with a story opens it at page 1, a folder without
# one says so and keeps the story. --choose starts at the folder chosen last
# and asks again after a folder without a story.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/story.sh"
program=$(realpath "$1")
e2e_start_x

story_shelf "second"
settings=(XDG_CONFIG_HOME="$E2E_DIR/config" XDG_STATE_HOME="$E2E_DIR/state")
dialog_title='^物語のフォルダーを選ぶ$'

# choose_in DIALOG FOLDER — types the folder's name into the dialog and takes it.
choose_in() {
    e2e_focus "$1"
    xdotool type --delay 20 "$2"
    sleep 0.3
    e2e_key Escape # the name completion's list, if it shows
    e2e_wait_window "$dialog_title" 3 >/dev/null
    e2e_key Return
    e2e_wait_window_gone "$1" 5
}

e2e_launch "$program" LANG=ja_JP.UTF-8 "${settings[@]}" -- shelf/first
wid=$(e2e_wait_window '^pavoLinde$')
read -r x y < <(e2e_window_origin "$wid")
px=$((x + 300)) py=$((y + STORY_MENU_HEIGHT + 150))
e2e_wait_pixel $px $py $red 20

# Cancelled: the story stays, and nothing is kept.
e2e_focus "$wid"
e2e_key ctrl+o
dialog=$(e2e_wait_other_window "$wid" "$dialog_title" 5)
e2e_focus "$dialog"
e2e_key Escape
e2e_wait_window_gone "$dialog" 5
e2e_expect_running
e2e_wait_pixel $px $py $red 20 2
[[ ! -e $E2E_DIR/state ]] || e2e_fail "a cancelled dialog kept a folder"

# A folder with a story: its page 1, kept as the last folder.
e2e_focus "$wid"
e2e_key space
e2e_wait_pixel $px $py $green 20 3
e2e_key ctrl+o
dialog=$(e2e_wait_other_window "$wid" "$dialog_title" 5)
choose_in "$dialog" "$E2E_DIR/shelf/second"
e2e_wait_pixel $px $py $blue 20 5
[[ $(cat "$E2E_DIR/state/pavolinde/last-folder") == "$E2E_DIR/shelf/second" ]] ||
    e2e_fail "last folder kept: '$(cat "$E2E_DIR/state/pavolinde/last-folder")'"
# Its bookmark is its own.
menu_pick "$wid" y z
[[ $(cat "$E2E_DIR/shelf/second/data/shiori.txt") == 0001001 ]] || e2e_fail "no bookmark in the new story"

# A folder without a story: the information box, and the story stays.
e2e_focus "$wid"
e2e_key ctrl+o
dialog=$(e2e_wait_other_window "$wid" "$dialog_title" 5)
choose_in "$dialog" "$E2E_DIR/shelf/empty"
box=$(e2e_wait_window '^情報$')
e2e_focus "$box"
e2e_key Return
e2e_wait_window_gone "$box"
e2e_expect_running
e2e_wait_pixel $px $py $blue 20 2
e2e_focus "$wid"
e2e_key ctrl+q
e2e_wait_exit 10
[[ $E2E_STATUS == 0 ]] || e2e_fail "Ctrl+Q ended with status $E2E_STATUS"

# --choose starts where the last choice was made (the empty folder): a name
# relative to it finds the first story after the box about the empty one.
e2e_launch "$program" LANG=ja_JP.UTF-8 "${settings[@]}" -- --choose
dialog=$(e2e_wait_window "$dialog_title")
choose_in "$dialog" "$E2E_DIR/shelf/empty"
box=$(e2e_wait_window '^情報$')
e2e_focus "$box"
e2e_key Return
e2e_wait_window_gone "$box"
dialog=$(e2e_wait_window "$dialog_title")
choose_in "$dialog" "../first"
wid=$(e2e_wait_window '^pavoLinde$')
read -r x y < <(e2e_window_origin "$wid")
px=$((x + 300)) py=$((y + STORY_MENU_HEIGHT + 150))
e2e_wait_pixel $px $py $red 20
e2e_focus "$wid"
e2e_key ctrl+q
e2e_wait_exit 10
[[ $E2E_STATUS == 0 ]] || e2e_fail "Ctrl+Q ended with status $E2E_STATUS"
e2e_pass
