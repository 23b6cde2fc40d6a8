#!/usr/bin/env bash
# T cycles the text lines' look in the real window, read back as pixels: as
# the story made it, white text on a white picture cannot be read; outlined
# and on the band it reaches a contrast of 4.5:1 against what surrounds its
# glyphs, on a white picture and on a black one, and black text too. The
# look chosen is kept for the next start, which then shows it.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/story.sh"
program=$(realpath "$1")
e2e_start_x

settings=(XDG_CONFIG_HOME="$E2E_DIR/config" XDG_STATE_HOME="$E2E_DIR/state")
line='読めますか　Readable?'
# The text line's area in the window, below the menu bar: line 1 at (20, 260).
area_w=420 area_h=34

# shot NAME — the text line's area, raw RGB, into $E2E_DIR/NAME.rgb.
shot() {
    import -silent -window root -crop "${area_w}x${area_h}+$((x + 16))+$((top + 256))" +repage -depth 8 \
        "rgb:$E2E_DIR/$1.rgb" || e2e_fail "cannot read the text's pixels"
}
contrast() { # COLOUR MASK SHOT
    /usr/bin/python3 "$E2E_ROOT/tests/e2e/glyph_contrast.py" $area_w $area_h "$1" "$E2E_DIR/$2.rgb" "$E2E_DIR/$3.rgb" ||
        e2e_fail "cannot measure the contrast of $3"
}
at_least() { # FIGURE MINIMUM WHAT
    awk -v f="$1" -v m="$2" 'BEGIN {exit !(f >= m)}' || e2e_fail "$3: a contrast of $1:1, below $2:1"
    echo "contrast: $3 $1:1" >&2
}
below() { # FIGURE MAXIMUM WHAT
    awk -v f="$1" -v m="$2" 'BEGIN {exit !(f < m)}' || e2e_fail "$3: a contrast of $1:1, not below $2:1"
    echo "contrast: $3 $1:1" >&2
}

# measure COLOUR CODE — a story of a dark page and a light page with the
# same line in that colour: every look on both pages.
measure() {
    local colour=$1 code=$2 plain_page stand_out_page
    story_picture dark.jpg 0,0,0
    story_picture light.jpg 255,255,255
    story_scenario dark.jpg "$line" 2 3 on "$code" light.jpg "$line" 2 3 on - end
    e2e_launch "$program" LANG=ja_JP.UTF-8 "${settings[@]}"
    wid=$(e2e_wait_window '^pavoLinde$')
    read -r x y < <(e2e_window_origin "$wid")
    top=$(e2e_find_row $((x + 300)) $((y + 1)) $((y + 80)) 0,0,0 4)
    e2e_focus "$wid"
    sleep 0.5
    shot as_made_dark
    e2e_key space
    e2e_wait_pixel $((x + 300)) $((top + 150)) 255,255,255 4
    sleep 0.3
    shot as_made_light
    e2e_key t
    sleep 0.5
    shot outlined_light
    e2e_key Left
    e2e_wait_pixel $((x + 300)) $((top + 150)) 0,0,0 4
    sleep 0.3
    shot outlined_dark
    e2e_key t
    sleep 0.5
    shot band_dark
    e2e_key space
    e2e_wait_pixel $((x + 300)) $((top + 150)) 255,255,255 4
    sleep 0.3
    shot band_light
    e2e_key ctrl+q
    e2e_wait_exit 10
    [[ $E2E_STATUS == 0 ]] || e2e_fail "Ctrl+Q ended with status $E2E_STATUS"
    # The glyphs are where the text stands out from the picture as made.
    if [[ $code == w ]]; then
        mask=as_made_dark plain_page=light stand_out_page=dark
    else
        mask=as_made_light plain_page=dark stand_out_page=light
    fi
    below "$(contrast "$colour" $mask as_made_$plain_page)" 1.5 "$code text as made on the $plain_page picture"
    at_least "$(contrast "$colour" $mask as_made_$stand_out_page)" 4.5 "$code text as made on the $stand_out_page picture"
    for look in outlined band; do
        for page in dark light; do
            at_least "$(contrast "$colour" $mask ${look}_$page)" 4.5 "$code text $look on the $page picture"
        done
    done
    rm -f "$E2E_DIR/config/pavolinde/view"
}

measure 255,255,255 w
measure 0,0,0 bk
[[ ! -e $E2E_DIR/config/pavolinde/view ]] || e2e_fail "the look's file was not removed"

# The look chosen is kept: band, then the next start shows the band beside
# the text on the light page, where the picture is white.
story_picture dark.jpg 255,255,255
story_scenario dark.jpg "$line" 2 3 on w end
e2e_launch "$program" LANG=ja_JP.UTF-8 "${settings[@]}"
wid=$(e2e_wait_window '^pavoLinde$')
read -r x y < <(e2e_window_origin "$wid")
top=$(e2e_find_row $((x + 300)) $((y + 1)) $((y + 80)) 255,255,255 4)
e2e_focus "$wid"
e2e_key t t
e2e_wait_pixel $((x + 600)) $((top + 270)) 51,51,51 6 3
[[ $(cat "$E2E_DIR/config/pavolinde/view") == $'text=band\nzoom=1' ]] ||
    e2e_fail "the look is not kept: $(cat "$E2E_DIR/config/pavolinde/view")"
e2e_key ctrl+q
e2e_wait_exit 10
e2e_launch "$program" LANG=ja_JP.UTF-8 "${settings[@]}"
wid=$(e2e_wait_window '^pavoLinde$')
e2e_wait_pixel $((x + 600)) $((top + 270)) 51,51,51 6
e2e_wait_pixel $((x + 300)) $((top + 150)) 255,255,255 4 # the picture beyond the band
e2e_focus "$wid"
e2e_key ctrl+q
e2e_wait_exit 10
[[ $E2E_STATUS == 0 ]] || e2e_fail "Ctrl+Q ended with status $E2E_STATUS"
e2e_pass
