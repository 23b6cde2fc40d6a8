#!/usr/bin/env bash
# The music device is a module the program loads while it starts: page 1's
# MIDI cue is heard (captured by SDL's disk audio driver); a page-1 sound that
# only the mixer's decoder refuses ends the story with the sound error before
# any window shows; a copy of the program without its module, with a damaged
# module or with one in a folder others can write shows page 1 silently, says
# once on standard error that music is off and why, and quits with status 0.
# A MIDI story that plays well leaves standard error empty.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/story.sh"
program=$(realpath "$1")
e2e_start_x

source "$(dirname "$0")/capture.sh"

story_picture a.jpg 200,0,0
story_picture b.jpg 0,200,0
cp "$E2E_ROOT/tests/fixtures/sounds/tone_500ms.mid" "$E2E_DIR/data/tone.mid"

# Page 1's MIDI cue sounds, and keeps repeating.
story_scenario a.jpg 1 2 3 tone.mid w b.jpg 1 2 3 on - end
mkdir -m 700 "$E2E_DIR/runtime" # as a desktop session gives one
e2e_launch "$program" LANG=ja_JP.UTF-8 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$capture" \
    XDG_RUNTIME_DIR="$E2E_DIR/runtime"
wid=$(e2e_wait_window '^pavoLinde$')
sleep 3
[[ -s $capture ]] || e2e_fail "no audio captured: the module did not make its device"
audible 1 0.01 || e2e_fail "page 1's MIDI music is not heard after 3 s (level $(recent_level 1))"
menu_pick "$wid" v z
e2e_wait_exit 10
[[ $E2E_STATUS == 0 ]] || e2e_fail "quit ended with status $E2E_STATUS"
# Nothing on standard error: no line of the program's own, and none of the
# synthesizer's or SDL's notes about loading and playing the song (only the
# lines of SDL's disk driver, which the test uses in place of a sound card).
others=$(grep -v -e 'You are using the SDL disk i/o audio driver' -e 'Writing to file \[' "$E2E_STDERR" || true)
[[ -z $others ]] || e2e_fail "standard error is not empty: $(head -c 2000 <<<"$others")"

# Sounds whose headers the content check passes and the mixer's decoder
# refuses (an MPEG frame header and then no sound; an Ogg of its first page
# only), and a FLAC whose frames disagree with its header (which would crash
# the decoder): the box, and no window, as for any page-1 sound refused.
printf '\377\373\220\000' >"$E2E_DIR/data/broken.mp3"
head -c 400 /dev/zero | tr '\0' x >>"$E2E_DIR/data/broken.mp3"
cp "$E2E_ROOT/tests/fixtures/sounds/first_page_only.ogg" "$E2E_DIR/data/broken.ogg"
cp "$E2E_ROOT/tests/fixtures/sounds/stereo_header_mono_frames.flac" "$E2E_DIR/data/broken.flac"
for broken in broken.mp3 broken.ogg broken.flac; do
    story_scenario a.jpg 1 2 3 "$broken" w b.jpg 1 2 3 on - end
    e2e_launch "$program" LANG=ja_JP.UTF-8
    e2e_wait_window '^pavolinde$' >/dev/null
    # Titles match without case: the window's is "pavoLinde", the box's "pavolinde".
    for shown in $(e2e_find_windows '^pavolinde$'); do
        [[ $(e2e_window_name "$shown") == pavoLinde ]] && e2e_fail "the window shows behind the box for $broken"
    done
    close_box_and_expect_end '^pavolinde$' "the refused $broken"
    grep -q "^pavolinde: the story ends: sound data\\\\$broken " "$E2E_STDERR" ||
        e2e_fail "no sound error for $broken on standard error: $(cat "$E2E_STDERR")"
done

# A copy of the program in an installed layout: page 1 silently, one line
# saying music is off and why (WHY, a pattern), status 0.
expect_silent_story() { # WHY
    story_scenario a.jpg 1 2 3 tone.mid w b.jpg 1 2 3 on - end
    e2e_launch "$E2E_DIR/inst/bin/pavolinde" LANG=ja_JP.UTF-8
    local wid x y lines
    wid=$(e2e_wait_window '^pavoLinde$')
    read -r x y < <(e2e_window_origin "$wid")
    e2e_wait_pixel $((x + 300)) $((y + STORY_MENU_HEIGHT + 150)) 200,0,0 30
    menu_pick "$wid" v z
    e2e_wait_exit 10
    [[ $E2E_STATUS == 0 ]] || e2e_fail "the program ($1) ended with status $E2E_STATUS"
    lines=$(grep -c '^pavolinde: ' "$E2E_STDERR" || true)
    [[ $lines == 1 ]] || e2e_fail "$lines lines on standard error, not one: $(cat "$E2E_STDERR")"
    grep '^pavolinde: music is off: ' "$E2E_STDERR" | grep 'pavolinde-audio.so' | grep -- "$1" >/dev/null ||
        e2e_fail "the line does not say music is off because $1: $(cat "$E2E_STDERR")"
}
module_dir=$E2E_DIR/inst/bin/${PAVO_TEST_AUDIO_MODULE_DIR:?the installed module folder, from the build}
mkdir -p "$E2E_DIR/inst/bin" "$module_dir"
chmod 755 "$E2E_DIR/inst" "$E2E_DIR/inst/bin" "$module_dir"
cp "$program" "$E2E_DIR/inst/bin/pavolinde"
# Beside a program outside the build tree a module is never looked for.
cp "$(dirname "$program")/pavolinde-audio.so" "$E2E_DIR/inst/bin/"
expect_silent_story "there is no"
# Cut short, it would crash the loader.
head -c 100000 "$(dirname "$program")/pavolinde-audio.so" >"$module_dir/pavolinde-audio.so"
expect_silent_story "is damaged"
# Whole, in a folder that anyone may write.
cp "$(dirname "$program")/pavolinde-audio.so" "$module_dir/pavolinde-audio.so"
chmod 777 "$module_dir"
expect_silent_story "can be written by others"
# And with a folder of its owner only, it plays.
chmod 755 "$module_dir"
story_scenario a.jpg 1 2 3 tone.mid w b.jpg 1 2 3 on - end
rm -f "$capture"
e2e_launch "$E2E_DIR/inst/bin/pavolinde" LANG=ja_JP.UTF-8 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$capture"
wid=$(e2e_wait_window '^pavoLinde$')
sleep 2
audible 1 0.01 || e2e_fail "the installed module's MIDI is not heard (level $(recent_level 1))"
menu_pick "$wid" v z
e2e_wait_exit 10
[[ $E2E_STATUS == 0 ]] || e2e_fail "the installed layout ended with status $E2E_STATUS"
e2e_pass
