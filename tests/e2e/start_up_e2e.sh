#!/usr/bin/env bash
# The real program starts on a story and shows page 1; without a scenario,
# or with page 1's picture missing, it says so and ends with status 0.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/story.sh"
program=$(realpath "$1")
e2e_start_x

# The demo story: page 1's picture and its yellow text.
e2e_copy_story "$E2E_ROOT/demo/data"
e2e_launch "$program" LANG=ja_JP.UTF-8
wid=$(e2e_wait_window '^pavoLinde$')
read -r x y < <(e2e_window_origin "$wid")
# The sky in the picture's top-right corner is haru's pink.
e2e_wait_pixel $((x + 2 + 600)) $((y + STORY_MENU_HEIGHT + 10)) 245,182,201 16
[[ $(e2e_count_pixels $((x + 20)) $((y + 250)) 600 60 255,255,0 40) -gt 200 ]] ||
    e2e_fail "page 1's text is not drawn in yellow"
e2e_focus "$wid"
menu_pick "$wid" v z
e2e_wait_exit 10
[[ $E2E_STATUS == 0 ]] || e2e_fail "quit ended with status $E2E_STATUS"

# No data/data.txt: the information box, then status 0, no main window.
rm -rf "$E2E_DIR/data"
e2e_launch "$program" LANG=ja_JP.UTF-8
box=$(e2e_wait_window '^情報$')
e2e_find_windows '^pavoLinde$' | grep . >/dev/null && e2e_fail "the main window is shown without a scenario"
e2e_focus "$box"
e2e_key Return
e2e_wait_exit 10
[[ $E2E_STATUS == 0 ]] || e2e_fail "missing scenario ended with status $E2E_STATUS"

# Page 1's picture missing: the box titled with the program's name, status 0.
story_picture b.jpg 0,0,255
story_scenario a.jpg 1 2 3 on w b.jpg 1 2 3 on w end
e2e_launch "$program" LANG=ja_JP.UTF-8
close_box_and_expect_end '^pavolinde$' "missing picture"
e2e_pass
