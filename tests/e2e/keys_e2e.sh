#!/usr/bin/env bash
# The window's own keys in the real program, without a window manager (and
# its X11 class, as the desktop entry has it): Space
# turns the pages in order with the clock off and nothing after the end; F11
# covers the screen with the page fitted on black (a 16:10 screen: bars
# beside the page; the menu bar out of sight, the page reaches the top), Esc
# gives the window back; Ctrl+Q quits with status 0.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/story.sh"
e2e_need xprop
program=$(realpath "$1")
E2E_SCREEN=1280x800x24 e2e_start_x

red=230,20,20 green=20,200,40 blue=30,40,220 white=240,240,240 black=0,0,0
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
read -r width height < <(e2e_window_size "$wid")

# The window's class is the one the desktop entry names, so that docks
# group the window with its launcher.
class=$(sed -n 's/^StartupWMClass=//p' "$E2E_ROOT/share/applications/io.github.pavolinde.Pavolinde.desktop")
[[ -n $class ]] || e2e_fail "the desktop entry names no StartupWMClass"
wm_class=$(xprop -id "$wid" WM_CLASS)
[[ $wm_class == *", \"$class\"" ]] || e2e_fail "the window's class is $wm_class, the desktop entry's $class"
px=$((x + 300)) py=$((y + STORY_MENU_HEIGHT + 150))
e2e_wait_pixel $px $py $red 20

# The clock is off: only Space turns the pages, one each, in order.
e2e_focus "$wid"
for colour in $green $blue $white; do
    e2e_key space
    e2e_wait_pixel $px $py "$colour" 20 3
    sleep 0.5
    e2e_colour_near "$(e2e_pixel $px $py)" "$colour" 20 || e2e_fail "one Space turned more than one page"
done

# The end: neither Space, Right, Page Down nor a click turn any further.
e2e_key space Right Next
e2e_click $px $py
sleep 1
e2e_colour_near "$(e2e_pixel $px $py)" $white 20 || e2e_fail "a page turned after the end"

# F11: the window covers the screen, the page fitted and centred on black.
read -r screen_width screen_height < <(e2e_window_size "$(xwininfo -root | awk '/Window id:/ {print $4}')")
e2e_focus "$wid"
e2e_key F11
deadline=$((SECONDS + 5))
while [[ $(e2e_window_size "$wid") != "$screen_width $screen_height" ]]; do
    ((SECONDS < deadline)) || e2e_fail "F11: the window is $(e2e_window_size "$wid"), not the screen's ${screen_width}x$screen_height"
    sleep 0.1
done
read -r fx fy < <(e2e_window_origin "$wid")
((fx == 0 && fy == 0)) || e2e_fail "F11: the window is at $fx,$fy"
e2e_wait_pixel $((screen_width / 2)) $((screen_height / 2)) $white 20 3
e2e_wait_pixel 3 $((screen_height / 2)) $black 8 3 # the bar left of the page
e2e_wait_pixel $((screen_width - 4)) $((screen_height / 2)) $black 8 3
e2e_wait_pixel $((screen_width / 2)) 1 $white 20 3 # no menu bar above the page
# The page is wider than in the window.
top=$(e2e_find_row $((screen_width / 2)) 0 $((screen_height - 1)) $white 20)
e2e_colour_near "$(e2e_pixel $((screen_width / 2 + 420)) $((top + 20)))" $white 20 ||
    e2e_fail "F11: the page was not scaled up"

# Esc: the window as it was.
e2e_focus "$wid"
e2e_key Escape
deadline=$((SECONDS + 5))
while [[ $(e2e_window_size "$wid") != "$width $height" ]]; do
    ((SECONDS < deadline)) || e2e_fail "Esc: the window is $(e2e_window_size "$wid"), not ${width}x$height"
    sleep 0.1
done
read -r ex ey < <(e2e_window_origin "$wid")
((ex == x && ey == y)) || e2e_fail "Esc: the window moved from $x,$y to $ex,$ey"
e2e_wait_pixel $px $py $white 20 3

e2e_focus "$wid"
e2e_key ctrl+q
e2e_wait_exit 10
[[ $E2E_STATUS == 0 ]] || e2e_fail "Ctrl+Q ended with status $E2E_STATUS"
e2e_pass
