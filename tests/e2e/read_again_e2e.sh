#!/usr/bin/env bash
# F5 in the real window: an author rewrites the scenario while the story is
# open; F5 shows the page on screen as the scenario now has it, a page the
# shorter scenario lacks gives its last page, and the checker's findings go
# to standard error.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/story.sh"
program=$(realpath "$1")
e2e_start_x

story_picture red.jpg 200,0,0
story_picture green.jpg 0,200,0
story_picture blue.jpg 0,0,200
story_scenario red.jpg 1 2 3 on w green.jpg 1 2 3 on - red.jpg 1 2 3 on - end
e2e_launch "$program" LANG=ja_JP.UTF-8 -- --page 2
wid=$(e2e_wait_window '^pavoLinde$')
read -r x y < <(e2e_window_origin "$wid")
px=$((x + 300)) py=$((y + STORY_MENU_HEIGHT + 150))
e2e_wait_pixel $px $py 0,200,0 30

# Page 2 now shows the blue picture, and page 3 names a sound that is missing.
story_scenario red.jpg 1 2 3 on w blue.jpg 1 2 3 on - red.jpg 1 2 3 tuki.wav - green.jpg 1 2 3 on - end
e2e_focus "$wid"
e2e_key F5
e2e_wait_pixel $px $py 0,0,200 30
grep -q "data.txt:17: error: .*tuki.wav" "$E2E_STDERR" ||
    e2e_fail "F5 did not tell the checker's finding: $(cat "$E2E_STDERR")"

# One page left: F5 shows it.
story_scenario red.jpg 1 2 3 on w end
e2e_key F5
e2e_wait_pixel $px $py 200,0,0 30
e2e_key ctrl+q
e2e_wait_exit 10
[[ $E2E_STATUS == 0 ]] || e2e_fail "Ctrl+Q ended with status $E2E_STATUS"
e2e_pass
