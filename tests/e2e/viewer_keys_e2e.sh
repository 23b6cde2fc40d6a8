#!/usr/bin/env bash
# The keys a picture viewer has, in the real program without a window
# manager: P pauses and continues the page clock, F1 opens the list of keys
# (the clock keeps running, Esc closes it), Alt+Enter and --fullscreen give
# full screen. On a locale without access keys a click that only makes the
# window active turns nothing, and the arrows move in the menu bar that Alt
# selected instead of turning pages.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/story.sh"
program=$(realpath "$1")
e2e_start_x

colours=(230,20,20 20,200,40 30,40,220 240,240,240 240,200,20 20,200,200 200,40,200 120,120,120)
scenario=()
for i in "${!colours[@]}"; do
    story_picture "p$i.jpg" "${colours[$i]}"
done
for page in $(seq 0 39); do # the colours over and over
    scenario+=("p$((page % ${#colours[@]})).jpg" 1 2 3 on w)
done
story_scenario "${scenario[@]}" end
settings=(XDG_CONFIG_HOME="$E2E_DIR/config" XDG_STATE_HOME="$E2E_DIR/state")

page_shown() { # which colour (1-based) is on screen, or 0
    local seen i
    seen=$(e2e_pixel $px $py)
    for i in "${!colours[@]}"; do
        e2e_colour_near "$seen" "${colours[$i]}" 20 && { echo $((i + 1)); return; }
    done
    echo 0
}
wait_page_change() { # COLOUR — waits until another page is shown
    local deadline=$((SECONDS + 6))
    while [[ $(page_shown) == "$1" ]]; do
        ((SECONDS < deadline)) || e2e_fail "the page clock did not turn the page"
        sleep 0.1
    done
}
expect_page_stays() { # PAGE WHY
    sleep 2
    [[ $(page_shown) == "$1" ]] || e2e_fail "$2: page $(page_shown), not $1"
}

e2e_launch "$program" LANG=ja_JP.UTF-8 "${settings[@]}"
wid=$(e2e_wait_window '^pavoLinde$')
read -r x y < <(e2e_window_origin "$wid")
read -r width height < <(e2e_window_size "$wid")
px=$((x + 300)) py=$((y + STORY_MENU_HEIGHT + 150))
e2e_wait_pixel $px $py "${colours[0]}" 20
menu_pick "$wid" w q # one second a page

# P starts the page clock as 開始 does, and pauses it as 一時停止 does.
e2e_focus "$wid"
e2e_key p
wait_page_change 1
e2e_key p
paused=$(page_shown)
expect_page_stays "$paused" "P did not pause"

# F1: the list of keys; the clock goes on as it was (running), Esc closes it.
e2e_key p
e2e_key F1
help=$(e2e_wait_other_window "$wid" '^キーの一覧$' 5)
xdotool windowmove --sync "$help" 900 0 # off the page
now=$(page_shown)
wait_page_change "$now"
e2e_focus "$help"
e2e_key Escape
e2e_wait_window_gone "$help" 5
e2e_focus "$wid"
e2e_key p
paused=$(page_shown)
expect_page_stays "$paused" "P after the key list did not pause"
# ? opens it too.
e2e_key question
help=$(e2e_wait_other_window "$wid" '^キーの一覧$' 5)
e2e_focus "$help"
e2e_key Escape
e2e_wait_window_gone "$help" 5

# Alt+Enter: full screen and back, as F11.
read -r screen_width screen_height < <(e2e_window_size "$(xwininfo -root | awk '/Window id:/ {print $4}')")
wait_size() { # W H WHY
    local deadline=$((SECONDS + 5))
    while [[ $(e2e_window_size "$wid") != "$1 $2" ]]; do
        ((SECONDS < deadline)) || e2e_fail "$3: the window is $(e2e_window_size "$wid"), not $1x$2"
        sleep 0.1
    done
}
e2e_focus "$wid"
e2e_key alt+Return
wait_size "$screen_width" "$screen_height" "Alt+Enter"
e2e_key alt+Return
wait_size "$width" "$height" "Alt+Enter again"
[[ $(page_shown) == "$paused" ]] || e2e_fail "full screen changed the page"
e2e_key ctrl+q
e2e_wait_exit 10
[[ $E2E_STATUS == 0 ]] || e2e_fail "Ctrl+Q ended with status $E2E_STATUS"

# --fullscreen starts in full screen; Esc gives the designed window.
e2e_launch "$program" LANG=ja_JP.UTF-8 "${settings[@]}" -- --fullscreen
wid=$(e2e_wait_window '^pavoLinde$')
wait_size "$screen_width" "$screen_height" "--fullscreen"
e2e_wait_pixel $((screen_width / 2)) $((screen_height / 2)) "${colours[0]}" 20 3
e2e_focus "$wid"
e2e_key Escape
wait_size "$width" "$height" "Esc after --fullscreen"
e2e_key ctrl+q
e2e_wait_exit 10

# Without access keys: the first click on a window that is not active makes
# it active (the X focus moves to it) and turns nothing; the next one turns.
e2e_launch "$program" LANG=C.UTF-8 "${settings[@]}"
wid=$(e2e_wait_window '^pavoLinde$')
read -r x y < <(e2e_window_origin "$wid")
px=$((x + 300)) py=$((y + STORY_MENU_HEIGHT + 150))
e2e_wait_pixel $px $py "${colours[0]}" 20
root=$(xwininfo -root | awk '/Window id:/ {print $4}')
xdotool windowfocus --sync "$root"
[[ $(xdotool getwindowfocus) != "$wid" ]] || e2e_fail "the window kept the focus"
e2e_click $px $py
deadline=$((SECONDS + 5))
while [[ $(xdotool getwindowfocus) != "$wid" ]]; do
    ((SECONDS < deadline)) || e2e_fail "a click did not make the window active"
    sleep 0.1
done
sleep 0.5
[[ $(page_shown) == 1 ]] || e2e_fail "the click that made the window active turned the page"
e2e_click $px $py
e2e_wait_pixel $px $py "${colours[1]}" 20 3

# Alt selects the menu bar: Right three times and Left once go from 実行 to
# ページ移動, past しおり設定 and back; Right once more and Return open しおり設定,
# Return saves the bookmark. No page turned meanwhile.
e2e_focus "$wid"
e2e_key alt
e2e_key Right Right Right Right Left
sleep 0.5
[[ $(page_shown) == 2 ]] || e2e_fail "an arrow in the menu bar turned the page (page $(page_shown))"
[[ ! -e $E2E_DIR/data/shiori.txt ]] || e2e_fail "a bookmark before the menu was picked"
e2e_key Return
popup=$(e2e_wait_other_window "$wid" '' 5)
e2e_key Return
e2e_wait_window_gone "$popup" 5
[[ $(cat "$E2E_DIR/data/shiori.txt" 2>/dev/null) == 0002002 ]] ||
    e2e_fail "the menu bar's arrows did not reach しおり設定: bookmark '$(cat "$E2E_DIR/data/shiori.txt" 2>/dev/null)'"
[[ $(page_shown) == 2 ]] || e2e_fail "page $(page_shown) after the menu"
# With the menu bar left, Right turns the page again.
e2e_key Right
e2e_wait_pixel $px $py "${colours[2]}" 20 3
e2e_key ctrl+q
e2e_wait_exit 10
[[ $E2E_STATUS == 0 ]] || e2e_fail "Ctrl+Q ended with status $E2E_STATUS"
[[ ! -e $E2E_DIR/config && ! -e $E2E_DIR/state ]] || e2e_fail "the keys wrote settings"
e2e_pass
