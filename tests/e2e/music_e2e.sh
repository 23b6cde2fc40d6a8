#!/usr/bin/env bash
# The real program's music, captured by SDL's disk audio driver: page 1's cue
# makes a sound that keeps repeating, a later "off" silences it.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/story.sh"
program=$(realpath "$1")
e2e_start_x

source "$(dirname "$0")/capture.sh"

mkdir -p "$E2E_DIR/data"
sox -n -r 22050 -c 1 -b 16 "$E2E_DIR/data/Tone.wav" synth 0.3 sine 440 vol 0.5
story_picture a.jpg 200,0,0
story_picture b.jpg 0,200,0
story_picture c.jpg 0,0,200
story_scenario \
    a.jpg 1 2 3 TONE.WAV w \
    b.jpg 1 2 3 on - \
    c.jpg 1 2 3 off - \
    a.jpg 1 2 3 on - \
    end
e2e_launch "$program" LANG=ja_JP.UTF-8 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$capture"
wid=$(e2e_wait_window '^pavoLinde$')

# The 0.3 s tone is still sounding seconds later: it repeats.
sleep 2.5
[[ -s $capture ]] || e2e_fail "no audio captured"
audible 1 || e2e_fail "page 1's music is not heard after 2.5 s (level $(recent_level 1))"
sleep 1
audible 1 || e2e_fail "page 1's music stopped repeating (level $(recent_level 1))"

# Page 2 ("on") keeps it; page 3 ("off") silences it, page 4 ("on") keeps the silence.
read -r x y < <(e2e_window_origin "$wid")
px=$((x + 300)) py=$((y + STORY_MENU_HEIGHT + 150))
menu_pick "$wid" w q
menu_pick "$wid" v y
e2e_wait_pixel $px $py 0,200,0 30 4
audible 1 || e2e_fail "the music stopped on an 'on' page"
e2e_wait_pixel $px $py 200,0,0 30 6 # page 4, after page 3's "off"
sleep 1
audible 1 && e2e_fail "the music goes on after 'off' (level $(recent_level 1))"
size=$(stat -c %s "$capture")
sleep 1
[[ $(stat -c %s "$capture") -gt $size ]] || e2e_fail "the audio output stopped running"

menu_pick "$wid" v z
e2e_wait_exit 10
[[ $E2E_STATUS == 0 ]] || e2e_fail "quit ended with status $E2E_STATUS"

# A cue naming a sound that cannot be opened ends the story with its box.
story_scenario a.jpg 1 2 3 missing.wav w b.jpg 1 2 3 on - end
e2e_launch "$program" LANG=ja_JP.UTF-8
close_box_and_expect_end '^pavolinde$' "the sound error"
e2e_pass
