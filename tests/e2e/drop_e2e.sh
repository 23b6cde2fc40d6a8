#!/usr/bin/env bash
# A folder dropped on the window from a file manager (XDND): a folder with a
# story opens it at page 1, a folder without one says so and keeps the story
# shown.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/story.sh"
program=$(realpath "$1")
drop=${PAVO_TEST_XDND_DROP:?the XDND source is built with the tests}
e2e_start_x

story_shelf "second story"

e2e_launch "$program" LANG=ja_JP.UTF-8 XDG_CONFIG_HOME="$E2E_DIR/config" XDG_STATE_HOME="$E2E_DIR/state" \
    -- shelf/first
wid=$(e2e_wait_window '^pavoLinde$')
read -r x y < <(e2e_window_origin "$wid")
px=$((x + 300)) py=$((y + STORY_MENU_HEIGHT + 150))
e2e_wait_pixel $px $py $red 20
e2e_focus "$wid"
e2e_key space
e2e_wait_pixel $px $py $green 20 3

# A folder with a story (its name has a space: the URI escapes it).
answer=$("$drop" "$wid" $px $py "file://$E2E_DIR/shelf/second%20story") ||
    e2e_fail "the drop of a story folder was not taken: '$answer'"
[[ $answer == accepted ]] || e2e_fail "the drop's answer: '$answer'"
e2e_wait_pixel $px $py $blue 20 5
e2e_expect_running

# A folder without a story: the information box, and the story stays.
"$drop" "$wid" $px $py "file://$E2E_DIR/shelf/empty" >"$E2E_DIR/empty-drop.out" &
dropper=$!
box=$(e2e_wait_window '^情報$')
e2e_focus "$box"
e2e_key Return
e2e_wait_window_gone "$box"
wait $dropper || e2e_fail "the drop of a folder without a story: '$(cat "$E2E_DIR/empty-drop.out")'"
e2e_expect_running
e2e_wait_pixel $px $py $blue 20 2

e2e_focus "$wid"
e2e_key ctrl+q
e2e_wait_exit 10
[[ $E2E_STATUS == 0 ]] || e2e_fail "Ctrl+Q ended with status $E2E_STATUS"
e2e_pass
