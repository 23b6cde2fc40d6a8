#!/usr/bin/env bash
# --watch in the real window: the story is read again, as F5 reads it,
# whenever its scenario or a file it names changes: written in place, saved
# by writing a new file and renaming it over the old (as editors do), a
# picture replaced. Changes within 300 ms are read once; a file of the
# folder that is not the story's (the bookmark) reads nothing. With --page
# the page being edited is the one shown; a picture named before it is made
# is read once it is there.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/story.sh"
program=$(realpath "$1")
e2e_start_x

red=200,0,0 green=0,200,0 blue=0,0,200 yellow=200,200,0
story_picture red.jpg $red
story_picture green.jpg $green
story_picture blue.jpg $blue
story_scenario red.jpg 1 2 3 on w green.jpg 1 2 3 on - blue.jpg 1 2 3 on - end

summaries() { grep -c '; the scenario is ' "$E2E_STDERR" || true; }
# told N — waits until standard error holds N summaries, one a reading.
told() {
    local deadline
    deadline=$(_e2e_deadline 30)
    while (($(summaries) < $1)); do
        _e2e_before "$deadline" || e2e_fail "not read $1 times: $(cat "$E2E_STDERR")"
        sleep 0.1
    done
}
# saved_as_editors_do LINE... — the scenario written to a new file, then
# renamed over the old one.
saved_as_editors_do() {
    printf '%s\r\n' "$@" >"$E2E_DIR/data/.data.txt.new"
    mv "$E2E_DIR/data/.data.txt.new" "$E2E_DIR/data/data.txt"
}

e2e_launch "$program" LANG=ja_JP.UTF-8 -- --watch
wid=$(e2e_wait_window '^pavoLinde$')
read -r x y < <(e2e_window_origin "$wid")
px=$((x + 300)) py=$((y + STORY_MENU_HEIGHT + 150))
e2e_wait_pixel $px $py $red 30
told 1 # the first look, which learns the files to watch

# Written in place.
story_scenario blue.jpg 1 2 3 on w green.jpg 1 2 3 on - blue.jpg 1 2 3 on - end
e2e_wait_pixel $px $py $blue 30
told 2
# Saved through a new file renamed over it.
saved_as_editors_do green.jpg 1 2 3 on w red.jpg 1 2 3 on - blue.jpg 1 2 3 on - end
e2e_wait_pixel $px $py $green 30
told 3
# A picture the page shows, replaced the same way.
convert -size 640x480 "xc:rgb($yellow)" -quality 95 "jpg:$E2E_DIR/data/.green.jpg.new"
mv "$E2E_DIR/data/.green.jpg.new" "$E2E_DIR/data/green.jpg"
e2e_wait_pixel $px $py $yellow 30
told 4

# Three saves in a row, within a few milliseconds: read once, as the last.
saved_as_editors_do red.jpg 1 2 3 on w green.jpg 1 2 3 on - blue.jpg 1 2 3 on - end
saved_as_editors_do blue.jpg 1 2 3 on w green.jpg 1 2 3 on - blue.jpg 1 2 3 on - end
saved_as_editors_do red.jpg 1 2 3 on w blue.jpg 1 2 3 on - green.jpg 1 2 3 on - end
told 5
e2e_wait_pixel $px $py $red 30
sleep 1 # three times the 300 ms a burst is given: no second reading comes
(($(summaries) == 5)) || e2e_fail "a burst of saves was read $(($(summaries) - 4)) times"

# The bookmark, written beside the scenario, is no change of the story.
menu_pick "$wid" y z
[[ -s $E2E_DIR/data/shiori.txt ]] || e2e_fail "no bookmark written"
sleep 1
(($(summaries) == 5)) || e2e_fail "the bookmark read the story again: $(cat "$E2E_STDERR")"
e2e_focus "$wid"
e2e_key ctrl+q
e2e_wait_exit 10
[[ $E2E_STATUS == 0 ]] || e2e_fail "Ctrl+Q ended with status $E2E_STATUS"

# With --page: page 2 is shown, and stays shown as it is edited.
e2e_launch "$program" LANG=ja_JP.UTF-8 -- --watch --page 2
wid=$(e2e_wait_window '^pavoLinde$')
e2e_wait_pixel $px $py $blue 30
told 1
cp "$E2E_DIR/data/green.jpg" "$E2E_DIR/data/yellow.jpg" # yellow: no file of the story yet
saved_as_editors_do red.jpg 1 2 3 on w yellow.jpg 1 2 3 on - green.jpg 1 2 3 on - end
e2e_wait_pixel $px $py $yellow 30
told 2
# A picture named before it is made: the box says so and the page stays;
# once the file is there, it is read.
saved_as_editors_do red.jpg 1 2 3 on w orange.jpg 1 2 3 on - green.jpg 1 2 3 on - end
box=$(e2e_wait_window '^情報$')
e2e_focus "$box"
e2e_key Return
e2e_wait_window_gone "$box"
e2e_wait_pixel $px $py $yellow 30 1
convert -size 640x480 "xc:rgb(200,100,0)" -quality 95 "jpg:$E2E_DIR/data/.orange.jpg.new"
mv "$E2E_DIR/data/.orange.jpg.new" "$E2E_DIR/data/orange.jpg"
e2e_wait_pixel $px $py 200,100,0 30
e2e_focus "$wid"
e2e_key ctrl+q
e2e_wait_exit 10
[[ $E2E_STATUS == 0 ]] || e2e_fail "Ctrl+Q ended with status $E2E_STATUS"
e2e_pass
