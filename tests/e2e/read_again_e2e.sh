#!/usr/bin/env bash
# F5 in the real window: an author rewrites the scenario while the story is
# open; F5 prints what the checker finds on standard error, then shows the
# page on screen as the scenario now has it (a page the shorter scenario
# lacks gives its last page). A story read again whose page cannot be shown
# keeps the story on screen, and the information box names the line, the
# file and the name meant; after F5 a picture that cannot be opened stops
# the story, never the program.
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

# findings_told N — waits until standard error holds N summaries.
findings_told() {
    local deadline
    deadline=$(_e2e_deadline 30)
    while (($(grep -c '; the scenario is ' "$E2E_STDERR") < $1)); do
        _e2e_before "$deadline" || e2e_fail "no findings #$1 on standard error: $(cat "$E2E_STDERR")"
        sleep 0.1
    done
}

# Page 2 now shows the blue picture, and page 3 names a sound that is missing.
story_scenario red.jpg 1 2 3 on w blue.jpg 1 2 3 on - red.jpg 1 2 3 tuki.wav - green.jpg 1 2 3 on - end
e2e_focus "$wid"
e2e_key F5
e2e_wait_pixel $px $py 0,0,200 30
findings_told 1
grep -q '^data/data.txt:17:1: error: .*tuki.wav.* \[sound-missing\]$' "$E2E_STDERR" ||
    e2e_fail "F5 did not tell the checker's finding: $(cat "$E2E_STDERR")"

# Page 3's picture is misspelt: page 2 preloads it, so the story read again
# cannot show page 2. The box says why; the story on screen stays.
story_scenario red.jpg 1 2 3 on w blue.jpg 1 2 3 on - gren.jpg 1 2 3 on - green.jpg 1 2 3 on - end
e2e_key F5
box=$(e2e_wait_window '^情報$')
findings_told 2
grep -q 'pavolinde: the story on screen stays: data/data.txt:13:1: error: picture data\\gren.jpg is missing .*did you mean "green.jpg"?' \
    "$E2E_STDERR" || e2e_fail "the box's line: $(cat "$E2E_STDERR")"
e2e_focus "$box"
e2e_key Return
e2e_wait_window_gone "$box"
e2e_expect_running
e2e_wait_pixel $px $py 0,0,200 30 2

# Fixed, and page 4's picture gone: F5 shows page 2 with green after it;
# turned to page 3, the page that preloads page 4 stops the story with the
# picture box, and the window stays.
story_scenario red.jpg 1 2 3 on w blue.jpg 1 2 3 on - green.jpg 1 2 3 on - gone.jpg 1 2 3 on - end
e2e_focus "$wid"
e2e_key F5
findings_told 3
e2e_key space
box=$(e2e_wait_window '^pavolinde$')
e2e_focus "$box"
e2e_key Return
e2e_wait_window_gone "$box"
e2e_expect_running
e2e_wait_pixel $px $py 0,200,0 30

# One page left: F5 shows it.
story_scenario red.jpg 1 2 3 on w end
e2e_focus "$wid"
e2e_key F5
e2e_wait_pixel $px $py 200,0,0 30
e2e_key ctrl+q
e2e_wait_exit 10
[[ $E2E_STATUS == 0 ]] || e2e_fail "Ctrl+Q ended with status $E2E_STATUS"
e2e_pass
