#!/usr/bin/env bash
# The reader's added hands in the real program, read back as pixels: the
# wheel turns one page a notch (a fast spin stops at the end and leaves
# nothing queued), a tilt too; the added keys answer with a notice over the
# page that goes again; Ctrl+Plus enlarges the window only as far as the
# screen holds it; Alt selects the menu bar visibly and one Esc leaves it,
# also from an open menu; in full screen the menu bar shows only when
# called, and the pointer hides once it rests.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/story.sh"
program=$(realpath "$1")
e2e_start_x

colours=(230,20,20 20,200,40 30,40,220 240,200,20)
scenario=()
for i in "${!colours[@]}"; do
    story_picture "p$i.jpg" "${colours[$i]}"
    scenario+=("p$i.jpg" 1 2 3 on w)
done
story_scenario "${scenario[@]}" end
settings=(XDG_CONFIG_HOME="$E2E_DIR/config" XDG_STATE_HOME="$E2E_DIR/state")

page_shown() { # which colour (1-based) is at px,py, or 0
    local seen i
    seen=$(e2e_pixel $px $py)
    for i in "${!colours[@]}"; do
        e2e_colour_near "$seen" "${colours[$i]}" 20 && { echo $((i + 1)); return; }
    done
    echo 0
}
expect_page() { # PAGE WHY — waits for the page, then sees that it stays
    local deadline=$((SECONDS + 5))
    while [[ $(page_shown) != "$1" ]]; do
        ((SECONDS < deadline)) || e2e_fail "$2: page $(page_shown), not $1"
        sleep 0.1
    done
    sleep 0.5
    [[ $(page_shown) == "$1" ]] || e2e_fail "$2: page $(page_shown) after page $1"
}
wheel() { # BUTTON [COUNT] — wheel notches over the page (4 up, 5 down, 6 left, 7 right)
    xdotool mousemove --sync $px $py click --repeat "${2:-1}" --delay 10 "$1" || e2e_fail "wheel $1 failed"
}

e2e_launch "$program" LANG=C.UTF-8 "${settings[@]}"
wid=$(e2e_wait_window '^pavoLinde$')
read -r x y < <(e2e_window_origin "$wid")
read -r width height < <(e2e_window_size "$wid")
px=$((x + 300)) py=$((y + STORY_MENU_HEIGHT + 150))
e2e_wait_pixel $px $py "${colours[0]}" 20
e2e_focus "$wid"

# The wheel: down turns on, up goes back, one page a notch; a tilt right and
# left the same.
wheel 5
expect_page 2 "a notch down"
wheel 4
expect_page 1 "a notch up"
wheel 7
expect_page 2 "a tilt right"
wheel 6
expect_page 1 "a tilt left"
wheel 5 12
expect_page 4 "a fast spin down"
wheel 4
expect_page 3 "a notch up after the spin past the end"

# The notice: M answers over the top of the page (a dark box with white
# text), and it goes again.
top=$(e2e_find_row $px $((y + 1)) $((y + 80)) "${colours[2]}" 20)
notice() { # the notice's white text pixels
    e2e_count_pixels $((x + 222)) $((top + 12)) 200 36 255,255,255 40
}
[[ $(notice) == 0 ]] || e2e_fail "a notice before any key"
e2e_key m
deadline=$((SECONDS + 3))
while (($(notice) < 20)); do
    ((SECONDS < deadline)) || e2e_fail "M shows no notice"
    sleep 0.05
done
e2e_colour_near "$(e2e_pixel $((x + 322)) $((top + 16)))" 0,0,0 60 || e2e_fail "the notice's box is not dark"
deadline=$((SECONDS + 5))
while (($(notice) > 0)); do
    ((SECONDS < deadline)) || e2e_fail "the notice stays"
    sleep 0.1
done
e2e_key i
deadline=$((SECONDS + 3))
while (($(notice) < 20)); do
    ((SECONDS < deadline)) || e2e_fail "I shows no notice"
    sleep 0.05
done
e2e_key m # sound back on

# Zoom on a 1024x768 screen: 1.5 times fits, 2 times does not.
wait_size() { # W H WHY
    local deadline=$((SECONDS + 5))
    while [[ $(e2e_window_size "$wid") != "$1 $2" ]]; do
        ((SECONDS < deadline)) || e2e_fail "$3: the window is $(e2e_window_size "$wid"), not $1x$2"
        sleep 0.1
    done
}
menu=$((height - 490))
e2e_key ctrl+plus
wait_size 966 $((735 + menu)) "Ctrl+Plus"
e2e_key ctrl+plus
sleep 0.5
wait_size 966 $((735 + menu)) "Ctrl+Plus beyond the screen"
read -r zx zy < <(e2e_window_origin "$wid")
e2e_colour_near "$(e2e_pixel $((zx + 950)) $((zy + menu + 700)))" "${colours[2]}" 20 || e2e_fail "the page is not enlarged"
e2e_key ctrl+0
wait_size "$width" "$height" "Ctrl+0"
[[ $(cat "$E2E_DIR/config/pavolinde/view") == $'text=as-made\nzoom=1' ]] ||
    e2e_fail "the zoom is not kept: $(cat "$E2E_DIR/config/pavolinde/view")"

# Alt selects the menu bar: its first title is highlighted. One Esc leaves
# it; Alt and Return open 実行, one Esc closes it and leaves the bar, and
# Right turns the page again.
highlight() { # pixels of the menu bar that are not the bar's own colour nor text
    local bar
    bar=$(e2e_pixel $((x + 600)) $((y + 3)))
    e2e_count_pixels "$x" "$y" 120 $((top - y)) "$bar" 30 | awk -v all=$((120 * (top - y))) '{print all - $1}'
}
plain=$(highlight)
e2e_key alt
sleep 0.3
selected=$(highlight)
((selected > plain + 300)) || e2e_fail "Alt selects the menu bar invisibly ($plain pixels off the bar's colour, then $selected)"
e2e_key Escape
sleep 0.3
(($(highlight) <= plain + 20)) || e2e_fail "Esc left the menu bar highlighted"
e2e_key Right
expect_page 4 "Right after Esc left the menu bar"
e2e_key Left
expect_page 3 "Left"
e2e_key alt
e2e_key Return
popup=$(e2e_wait_other_window "$wid" '' 5)
e2e_key Escape
e2e_wait_window_gone "$popup" 5
sleep 0.3
(($(highlight) <= plain + 20)) || e2e_fail "Esc from an open menu left the menu bar selected"
e2e_key Right
expect_page 4 "Right after one Esc closed the open menu"

# Full screen: the menu bar is out of sight, the page reaches the top.
read -r screen_width screen_height < <(e2e_window_size "$(xwininfo -root | awk '/Window id:/ {print $4}')")
e2e_key F11
deadline=$((SECONDS + 5))
while [[ $(e2e_window_size "$wid") != "$screen_width $screen_height" ]]; do
    ((SECONDS < deadline)) || e2e_fail "F11 did not cover the screen"
    sleep 0.1
done
cx=$((screen_width / 2))
e2e_wait_pixel $cx 2 "${colours[3]}" 20 3
# Alt held shows it; released, the menu bar is selected and stays; Esc
# leaves it and it goes, full screen stays.
xdotool keydown alt
sleep 0.3
bar_colour=$(e2e_pixel $((screen_width - 5)) 3)
e2e_colour_near "$bar_colour" "${colours[3]}" 40 && e2e_fail "Alt held shows no menu bar"
xdotool keyup alt
sleep 0.3
e2e_colour_near "$(e2e_pixel $((screen_width - 5)) 3)" "$bar_colour" 8 || e2e_fail "the menu bar went with Alt released"
e2e_key Escape
e2e_wait_pixel $((screen_width - 5)) 3 "${colours[3]}" 20 3
[[ $(e2e_window_size "$wid") == "$screen_width $screen_height" ]] || e2e_fail "Esc in the menu bar left full screen"
# The pointer at the top edge shows the menu bar; away from it, it goes.
xdotool mousemove --sync $cx 0
e2e_wait_pixel $((screen_width - 5)) 3 "$bar_colour" 8 3
xdotool mousemove --sync $cx $((screen_height / 2))
e2e_wait_pixel $((screen_width - 5)) 3 "${colours[3]}" 20 3
# The pointer hides once it rests, and shows when it moves.
pointer() { "$PAVO_TEST_POINTER_SHOWN" || e2e_fail "cannot tell whether the pointer shows"; }
[[ $(pointer) == shown ]] || e2e_fail "the pointer is hidden while it moves"
deadline=$((SECONDS + 6))
while [[ $(pointer) != hidden ]]; do
    ((SECONDS < deadline)) || e2e_fail "the resting pointer does not hide"
    sleep 0.2
done
xdotool mousemove --sync $((cx + 40)) $((screen_height / 2))
sleep 0.2
[[ $(pointer) == shown ]] || e2e_fail "the pointer stays hidden when it moves"
e2e_key Escape
wait_size "$width" "$height" "Esc"
e2e_wait_pixel $((x + 600)) $((y + 3)) "$bar_colour" 8 3
[[ $(pointer) == shown ]] || e2e_fail "the pointer stays hidden after full screen"
e2e_key ctrl+q
e2e_wait_exit 10
[[ $E2E_STATUS == 0 ]] || e2e_fail "Ctrl+Q ended with status $E2E_STATUS"
e2e_pass
