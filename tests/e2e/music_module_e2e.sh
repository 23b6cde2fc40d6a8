#!/usr/bin/env bash
# The music device is a module the program loads once page 1 is painted:
# page 1's MIDI cue is heard (captured by SDL's disk audio driver); a sound
# the device refuses once it is there still ends the story with the sound
# error; a copy of the program without its module shows page 1 silently,
# says once on standard error that music is off, and quits with status 0.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/story.sh"
program=$(realpath "$1")
e2e_start_x

capture=$E2E_DIR/audio.raw
bytes_per_second=$((44100 * 2 * 2))
recent_level() { # RMS amplitude (0..1) of the last SECONDS of the capture
    tail -c $(($1 * bytes_per_second / 10 * 10)) "$capture" >"$E2E_DIR/recent.raw"
    sox -t raw -r 44100 -e signed -b 16 -c 2 "$E2E_DIR/recent.raw" -n stat 2>&1 |
        awk '/RMS +amplitude/ {print $3}'
}
audible() { awk -v level="$(recent_level "$1")" 'BEGIN {exit !(level > 0.01)}'; }

story_picture a.jpg 200,0,0
story_picture b.jpg 0,200,0
cp "$E2E_ROOT/tests/fixtures/sounds/tone_500ms.mid" "$E2E_DIR/data/tone.mid"

# Page 1's MIDI cue sounds, and keeps repeating.
story_scenario a.jpg 1 2 3 tone.mid w b.jpg 1 2 3 on - end
e2e_launch "$program" LANG=ja_JP.UTF-8 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$capture"
wid=$(e2e_wait_window '^pavoLinde$')
sleep 3
[[ -s $capture ]] || e2e_fail "no audio captured: the module did not make its device"
audible 1 || e2e_fail "page 1's MIDI music is not heard after 3 s (level $(recent_level 1))"
menu_pick "$wid" v z
e2e_wait_exit 10
[[ $E2E_STATUS == 0 ]] || e2e_fail "quit ended with status $E2E_STATUS"
! grep -q '^pavolinde: ' "$E2E_STDERR" || e2e_fail "a line on standard error: $(grep '^pavolinde: ' "$E2E_STDERR")"

# An MPEG frame header and then no sound: the check before the window lets
# it through, the decoder refuses it once the device is there.
printf '\377\373\220\000' >"$E2E_DIR/data/broken.mp3"
head -c 400 /dev/zero | tr '\0' x >>"$E2E_DIR/data/broken.mp3"
story_scenario a.jpg 1 2 3 broken.mp3 w b.jpg 1 2 3 on - end
e2e_launch "$program" LANG=ja_JP.UTF-8
close_box_and_expect_end '^pavolinde$' "the refused sound"
grep -q '^pavolinde: the story ends: sound data\\broken.mp3 ' "$E2E_STDERR" ||
    e2e_fail "no sound error on standard error: $(cat "$E2E_STDERR")"

# The program without its module (a copy alone in a folder): page 1, one
# line saying music is off, status 0.
mkdir -p "$E2E_DIR/alone"
cp "$program" "$E2E_DIR/alone/pavolinde"
story_scenario a.jpg 1 2 3 tone.mid w b.jpg 1 2 3 on - end
e2e_launch "$E2E_DIR/alone/pavolinde" LANG=ja_JP.UTF-8
wid=$(e2e_wait_window '^pavoLinde$')
read -r x y < <(e2e_window_origin "$wid")
e2e_wait_pixel $((x + 300)) $((y + STORY_MENU_HEIGHT + 150)) 200,0,0 30
deadline=$((SECONDS + 10))
until grep -q '^pavolinde: ' "$E2E_STDERR"; do
    ((SECONDS < deadline)) || e2e_fail "no line on standard error about the missing module"
    sleep 0.1
done
menu_pick "$wid" v z
e2e_wait_exit 10
[[ $E2E_STATUS == 0 ]] || e2e_fail "the program without its module ended with status $E2E_STATUS"
lines=$(grep -c '^pavolinde: ' "$E2E_STDERR" || true)
[[ $lines == 1 ]] || e2e_fail "$lines lines on standard error, not one: $(cat "$E2E_STDERR")"
grep -q '^pavolinde: music is off: .*pavolinde-audio.so' "$E2E_STDERR" ||
    e2e_fail "the line does not say music is off and why: $(cat "$E2E_STDERR")"
e2e_pass
