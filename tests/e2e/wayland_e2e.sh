#!/usr/bin/env bash
# The program as a native Wayland client of weston: its app id is the desktop
# entry's, F11 covers weston's output with the page fitted on black, and Esc
# gives the window back, decorated, at its size, with weston's desktop
# around it again.
#
# weston runs on its X11 back end inside the test's Xvfb, with the pixman
# renderer: its output is an X window that the test reads pixels off, and the
# keys typed into it reach the focused Wayland window (weston's headless back
# end has no keyboard to type into).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/story.sh"
program=$(realpath "$1")
e2e_need weston
E2E_SCREEN=1400x900x24 e2e_start_x

# The desktop: one colour, no panel, no animations.
output_width=1280 output_height=720 desktop=32,80,160
runtime=$E2E_DIR/.e2e/runtime
mkdir -m 700 "$runtime"
cat >"$E2E_DIR/.e2e/weston.ini" <<INI
[core]
idle-time=0
[shell]
background-color=0xff$(printf '%02x%02x%02x' ${desktop//,/ })
panel-position=none
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
INI
socket=pavolinde-e2e
XDG_RUNTIME_DIR=$runtime weston --backend=x11-backend.so --use-pixman --output-count=1 \
    --width=$output_width --height=$output_height --socket=$socket --idle-time=0 \
    --config="$E2E_DIR/.e2e/weston.ini" </dev/null >"$E2E_DIR/.e2e/weston.log" 2>&1 &
weston_pid=$!
echo "$weston_pid" >>"$E2E_DIR/.e2e/pids"
e2e_on_exit "kill -TERM $weston_pid 2>/dev/null; wait $weston_pid 2>/dev/null"
output=$(e2e_wait_window '^Weston Compositor')
read -r ox oy < <(e2e_window_origin "$output")
e2e_wait_pixel $((ox + output_width - 5)) $((oy + output_height - 5)) $desktop 8

green=20,200,40 blue=30,40,220 black=0,0,0
story_picture green.jpg "$green"
story_picture blue.jpg "$blue"
story_scenario green.jpg 1 2 3 on w blue.jpg 1 2 3 on - end
# WAYLAND_DEBUG: the client's requests on standard error (its app id).
e2e_launch "$program" LANG=ja_JP.UTF-8 QT_QPA_PLATFORM=wayland XDG_RUNTIME_DIR="$runtime" \
    WAYLAND_DISPLAY=$socket DISPLAY= WAYLAND_DEBUG=client

# desktop_pixels — how many of the output's pixels show the desktop.
desktop_pixels() {
    e2e_count_pixels "$ox" "$oy" $output_width $output_height $desktop 8
}
# page_row [R,G,B] — how many pixels of the output's middle row show the
# page's colour (green: page 1).
page_row() {
    e2e_count_pixels "$ox" $((oy + output_height / 2)) $output_width 1 "${1:-$green}" 24
}
wait_for() { # SECONDS DESCRIPTION COMMAND... — until COMMAND succeeds
    local deadline=$((SECONDS + $1)) what=$2
    shift 2
    until "$@"; do
        ((SECONDS < deadline)) || e2e_fail "$what"
        sleep 0.2
    done
}
windowed() { # the page at its own width, the desktop around the window
    local row
    row=$(page_row)
    ((row >= 630 && row <= 650)) && (($(desktop_pixels) > output_width * output_height / 3))
}
full_screen() { # no desktop left; the page scaled up to the output's height (the menu bar out of sight)
    local row
    row=$(page_row)
    ((row >= 900 && row <= 960)) && (($(desktop_pixels) == 0))
}
wait_for 20 "the window did not show page 1 at its size: a row of $(page_row) green pixels" windowed
grep -q 'set_app_id("io.github.pavolinde.Pavolinde")' "$E2E_STDERR" ||
    e2e_fail "the window's app id is not io.github.pavolinde.Pavolinde: $(grep -o 'set_app_id([^)]*)' "$E2E_STDERR")"

# Keys reach weston while the pointer is over its output (X's focus follows
# the pointer without a window manager).
xdotool mousemove --sync $((ox + output_width - 20)) $((oy + output_height - 20)) || e2e_fail "cannot move the pointer"
e2e_key F11
wait_for 10 "F11: the page does not fill the output (a row of $(page_row) green pixels, $(desktop_pixels) desktop pixels)" full_screen
# The bars beside the page are black.
e2e_wait_pixel $((ox + 40)) $((oy + output_height / 2)) $black 8 3
e2e_wait_pixel $((ox + output_width - 40)) $((oy + output_height / 2)) $black 8 3

e2e_key Escape
wait_for 10 "Esc: the window did not come back (a row of $(page_row) green pixels, $(desktop_pixels) desktop pixels)" windowed

# Once more, with F11 both ways.
e2e_key F11
wait_for 10 "F11 again: the page does not fill the output" full_screen
e2e_key F11
wait_for 10 "F11 to leave: the window did not come back" windowed

# The story goes on in the window; Ctrl+Q quits.
e2e_key space
page_two() { (($(page_row $blue) >= 630)); }
wait_for 10 "Space: page 2 is not shown" page_two
e2e_key ctrl+q
e2e_wait_exit 10
[[ $E2E_STATUS == 0 ]] || e2e_fail "Ctrl+Q ended with status $E2E_STATUS"
e2e_pass
