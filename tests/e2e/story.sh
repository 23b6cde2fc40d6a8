# shellcheck shell=bash
# Writes small stories for the end-to-end tests into $E2E_DIR/data.

# story_picture NAME R,G,B [WIDTHxHEIGHT] — a JPEG of one colour.
story_picture() {
    mkdir -p "$E2E_DIR/data"
    convert -size "${3:-640x480}" "xc:rgb($2)" -quality 95 "$E2E_DIR/data/$1" ||
        e2e_fail "cannot make picture $1"
}

# story_scenario LINE... — data.txt with these lines, CR LF line ends.
story_scenario() {
    mkdir -p "$E2E_DIR/data"
    printf '%s\r\n' "$@" >"$E2E_DIR/data/data.txt"
}

# story_pixel_in_pane WID X Y — the colour at (X, Y) of the page's picture, in
# the window's client area below the menu bar (the pane starts at x = 2).
story_pixel_in_pane() {
    local wid=$1 x y
    read -r x y < <(e2e_window_origin "$wid")
    e2e_pixel $((x + 2 + $2)) $((y + STORY_MENU_HEIGHT + $3))
}

# A generous menu bar height: pixels sampled below it are in the picture.
STORY_MENU_HEIGHT=40

# menu_pick WID MENU_KEY ITEM_KEY — opens a menu of the bar with Alt+MENU_KEY,
# waits for it to drop down, then picks an item by its key.
menu_pick() {
    local wid=$1 popup
    e2e_focus "$wid"
    e2e_key "alt+$2"
    popup=$(e2e_wait_other_window "$wid" '' 5)
    e2e_key "$3"
    e2e_wait_window_gone "$popup" 5
}

# close_box_and_expect_end TITLE_REGEX WHAT — waits for the program's message
# box, closes it with Return, and expects the program to end with status 0.
close_box_and_expect_end() {
    local box
    box=$(e2e_wait_window "$1")
    e2e_focus "$box"
    e2e_key Return
    e2e_wait_exit 10
    [[ $E2E_STATUS == 0 ]] || e2e_fail "$2 ended with status $E2E_STATUS"
}

# story_shelf SECOND — a folder of stories: $E2E_DIR/shelf/first (red, then
# green), shelf/SECOND (blue, then green) and shelf/empty (no story). Sets
# red, green and blue to the pictures' colours.
story_shelf() {
    red=230,20,20 blue=30,40,220 green=20,200,40
    mkdir -p "$E2E_DIR/shelf/first" "$E2E_DIR/shelf/$1/data" "$E2E_DIR/shelf/empty"
    story_picture red.jpg $red
    story_picture green.jpg $green
    story_scenario red.jpg 1 2 3 on w green.jpg 1 2 3 on w end
    mv "$E2E_DIR/data" "$E2E_DIR/shelf/first/data"
    story_picture blue.jpg $blue
    story_picture green.jpg $green
    story_scenario blue.jpg 1 2 3 on w green.jpg 1 2 3 on w end
    mv "$E2E_DIR/data"/* "$E2E_DIR/shelf/$1/data/"
}
