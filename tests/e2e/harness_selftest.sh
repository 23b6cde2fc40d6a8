#!/usr/bin/env bash
# Checks the end-to-end helpers in lib.sh with stand-in X programs
# (ImageMagick's display, xmessage) instead of the player.
# Usage: bash harness_selftest.sh [anything]   (the argument is not used)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/lib.sh
source "$here/lib.sh"

e2e_start_x
[[ $DISPLAY =~ ^:[0-9]+$ ]] || e2e_fail "DISPLAY is '$DISPLAY'"
[[ -d $E2E_DIR ]] || e2e_fail "no work folder"

# ---- a known picture in a stand-in window: left half green, right half blue
green=30,144,90
blue=20,40,200
convert -size 150x200 "xc:rgb($green)" -size 150x200 "xc:rgb($blue)" +append \
    "$E2E_DIR/known.png"
e2e_launch "$(command -v display)" -- -title 'stand-in picture' known.png
display_pid=$E2E_PID

wid=$(e2e_wait_window '^stand-in pic')
[[ $(e2e_window_name "$wid") == 'stand-in picture' ]] || e2e_fail "wrong window $wid"
read -r width height < <(e2e_window_size "$wid")
[[ "$width $height" == "300 200" ]] || e2e_fail "window is ${width}x$height, not 300x200"
read -r x y < <(e2e_window_origin "$wid")

# Pixels are read at screen coordinates: both halves, and the black root outside.
e2e_wait_pixel $((x + 5)) $((y + 5)) "$green" 2
[[ $(e2e_pixel $((x + 149)) $((y + 199))) == "$green" ]] || e2e_fail "last green column"
[[ $(e2e_pixel $((x + 150)) $((y + 0))) == "$blue" ]] || e2e_fail "first blue column"
[[ $(e2e_pixel $((x + 299)) $((y + 199))) == "$blue" ]] || e2e_fail "bottom-right corner"
# (display draws a 2-pixel X border round its window: look past it.)
if ((x >= 10)); then
    [[ $(e2e_pixel $((x - 10)) $((y + 10))) == 0,0,0 ]] || e2e_fail "left of the window is not the root"
fi
# The picture starts right inside the window; the blue half 150 pixels in.
[[ $(e2e_find_row $((x + 5)) $((y - 10)) $((y + 50)) "$green") == "$y" ]] || e2e_fail "first green row"
[[ $(e2e_find_row $((x + 150)) $((y + 20)) $((y + 50)) "$blue") == $((y + 20)) ]] || e2e_fail "first blue row"
# Counting: a 100x20 strip across the middle is half green, half blue.
n=$(e2e_count_pixels $((x + 100)) $((y + 90)) 100 20 "$green")
[[ $n == 1000 ]] || e2e_fail "counted $n green pixels, not 1000"
n=$(e2e_count_pixels $((x + 100)) $((y + 90)) 100 20 0,0,255 54)
[[ $n == 0 ]] || e2e_fail "counted $n pixels near pure blue with a tolerance of 54, not 0"
n=$(e2e_count_pixels $((x + 100)) $((y + 90)) 100 20 0,0,255 55)
[[ $n == 1000 ]] || e2e_fail "counted $n pixels near pure blue with a tolerance of 55, not 1000"

e2e_colour_near 10,20,30 14,16,30 4 || e2e_fail "colour_near: within 4"
! e2e_colour_near 10,20,30 10,20,35 4 || e2e_fail "colour_near: 5 apart"

e2e_screenshot "$E2E_DIR/shot.png"
[[ $(identify -format '%wx%h' "$E2E_DIR/shot.png") == 1024x768 ]] || e2e_fail "screenshot size"

# ---- a message box with a Japanese title, in front of the picture window
e2e_launch "$(command -v xmessage)" -- -title '情報' -buttons 'done:7' -default 'done' \
    'the box'
box_pid=$E2E_PID
box=$(e2e_wait_other_window "$wid")
[[ $box != "$wid" ]] || e2e_fail "the second window is the first"
[[ $(e2e_wait_window '^情報$') == "$box" ]] || e2e_fail "box not found by its WM_NAME"
[[ -z $(e2e_find_windows '^情$') ]] || e2e_fail "a partial title matched"
# Qt keeps the UTF-8 title in _NET_WM_NAME; find it there too.
xprop -id "$box" -f _NET_WM_NAME 8u -set _NET_WM_NAME 'お知らせ — pavolinde'
[[ $(e2e_wait_window '^お知らせ') == "$box" ]] || e2e_fail "box not found by _NET_WM_NAME"
[[ $(e2e_wait_other_window "$wid" 'お知らせ') == "$box" ]] || e2e_fail "other window by title"

# Keys go to the focused window: Return presses the box's default button (exit 7),
# and leaves the picture window running.
e2e_focus "$box"
e2e_key Return
e2e_wait_exit 10 "$box_pid" >/dev/null
[[ $E2E_STATUS == 7 ]] || e2e_fail "xmessage ended with $E2E_STATUS, not 7"
e2e_wait_window_gone "$box"
e2e_expect_running "$display_pid"

# display closes on q with status 0.
e2e_focus "$wid"
e2e_key q
e2e_wait_exit 10 "$display_pid" >/dev/null
[[ $E2E_STATUS == 0 ]] || e2e_fail "display ended with $E2E_STATUS"
e2e_wait_window_gone "$wid" 2
[[ -z $(e2e_find_windows '') ]] || e2e_fail "windows left: $(e2e_find_windows '')"

# ---- failures: each in a child test, which must end with status 1, keep its
# folder with a screenshot, and leave no Xvfb or program behind.
child_test() { # NAME BODY — runs BODY as a test script; sets child_out, child_status
    local script=$E2E_DIR/$1.sh
    printf '%s\n' 'set -uo pipefail' "source '$here/lib.sh'" 'e2e_start_x' \
        'echo "xvfb=$_E2E_XVFB_PID dir=$E2E_DIR"' "$2" >"$script"
    child_status=0
    child_out=$(E2E_KEEP=0 bash "$script" 2>&1) || child_status=$?
}
check_failed_child() { # NAME EXPECTED-MESSAGE
    [[ $child_status == 1 ]] || e2e_fail "$1: status $child_status, not 1: $child_out"
    [[ $child_out == *"$2"* ]] || e2e_fail "$1: no '$2' in: $child_out"
    [[ $child_out != *AFTER-FAILURE* ]] || e2e_fail "$1: went on after failing: $child_out"
    local xvfb dir
    xvfb=$(sed -n 's/^xvfb=\([0-9]*\) dir=.*/\1/p' <<<"$child_out")
    dir=$(sed -n 's/^xvfb=[0-9]* dir=//p' <<<"$child_out")
    [[ -n $xvfb && -n $dir ]] || e2e_fail "$1: no pid/folder in: $child_out"
    ! _e2e_running "$xvfb" || e2e_fail "$1: Xvfb $xvfb still runs"
    [[ -s $dir/.e2e/fail.png ]] || e2e_fail "$1: no screenshot in $dir"
    [[ $child_out == *"E2E screenshot: $dir/.e2e/fail.png"* ]] || e2e_fail "$1: screenshot path not printed"
    rm -rf "$dir"
}

# A failure inside $( ) stops the whole test.
child_test in_subshell 'w=$(e2e_wait_window "no such window" 0.5); echo AFTER-FAILURE'
check_failed_child in_subshell "no window named /no such window/ within 0.5s"

# A program that does not end in time is killed; its output is shown.
child_test no_exit 'e2e_launch /bin/sh -- -c "echo child-speaks >&2; exec sleep 30"
echo "prog=$E2E_PID"; sleep 0.3; e2e_wait_exit 0.5; echo AFTER-FAILURE'
check_failed_child no_exit "did not end within 0.5s"
[[ $child_out == *child-speaks* ]] || e2e_fail "no_exit: program output not shown: $child_out"
prog=$(sed -n 's/^prog=//p' <<<"$child_out")
[[ -n $prog ]] || e2e_fail "no_exit: no program pid in: $child_out"
! _e2e_running "$prog" || e2e_fail "no_exit: program $prog still runs"

# A pixel that never turns up.
child_test no_pixel 'e2e_wait_pixel 5 5 255,255,255 0 0.5; echo AFTER-FAILURE'
check_failed_child no_pixel "pixel 5,5 is 0,0,0, not 255,255,255"

# A passing child removes its folder and its X server.
child_test passes 'e2e_pass'
[[ $child_status == 0 ]] || e2e_fail "passing child: status $child_status: $child_out"
dir=$(sed -n 's/^xvfb=[0-9]* dir=//p' <<<"$child_out")
xvfb=$(sed -n 's/^xvfb=\([0-9]*\) dir=.*/\1/p' <<<"$child_out")
[[ -n $dir && ! -e $dir ]] || e2e_fail "passing child left $dir"
! _e2e_running "$xvfb" || e2e_fail "passing child left Xvfb $xvfb"

e2e_pass
