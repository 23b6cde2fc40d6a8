#!/usr/bin/env bash
# The reader's hands on the real program, heard through SDL's disk audio
# driver: M mutes and unmutes the music, - makes it quieter and the volume is
# kept for the next start; Left goes back a page and the music that plays
# there goes on.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/story.sh"
program=$(realpath "$1")
e2e_start_x

source "$(dirname "$0")/capture.sh"

level_between() { # LOW HIGH — the last second's level
    awk -v level="$(recent_level 1)" -v low="$1" -v high="$2" 'BEGIN {exit !(level >= low && level <= high)}'
}

mkdir -p "$E2E_DIR/data"
sox -n -r 22050 -c 1 -b 16 "$E2E_DIR/data/tone.wav" synth 0.3 sine 440 vol 0.5
story_picture a.jpg 200,0,0
story_picture b.jpg 0,200,0
story_scenario \
    a.jpg 1 2 3 tone.wav w \
    b.jpg 1 2 3 on - \
    a.jpg 1 2 3 on - \
    end
settings=(XDG_CONFIG_HOME="$E2E_DIR/config" XDG_STATE_HOME="$E2E_DIR/state")
e2e_launch "$program" LANG=ja_JP.UTF-8 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$capture" "${settings[@]}"
wid=$(e2e_wait_window '^pavoLinde$')
read -r x y < <(e2e_window_origin "$wid")
px=$((x + 300)) py=$((y + STORY_MENU_HEIGHT + 150))
e2e_wait_pixel $px $py 200,0,0 30
sleep 2
full=$(recent_level 1)
level_between 0.1 1 || e2e_fail "page 1's music is not heard (level $full)"

# M: silence, the sound still running; M again: as loud as before.
e2e_focus "$wid"
e2e_key m
sleep 1.5
level_between 0 0.001 || e2e_fail "M did not mute the music (level $(recent_level 1))"
e2e_key m
sleep 1.5
level_between "$(awk -v l="$full" 'BEGIN {print l * 0.9}')" 1 ||
    e2e_fail "M again did not bring the music back (level $(recent_level 1), before $full)"

# Five steps down: half the volume, kept in the settings.
for _ in 1 2 3 4 5; do e2e_key minus; done
sleep 1.5
half=$(recent_level 1)
level_between "$(awk -v l="$full" 'BEGIN {print l * 0.4}')" "$(awk -v l="$full" 'BEGIN {print l * 0.6}')" ||
    e2e_fail "five steps down do not halve the level ($half, before $full)"
[[ $(cat "$E2E_DIR/config/pavolinde/sound") == "volume=50" ]] ||
    e2e_fail "the volume is not kept: $(cat "$E2E_DIR/config/pavolinde/sound" 2>&1)"

# Space turns to page 2 ("on"), Left goes back to page 1: its sound, the one
# that plays, goes on.
e2e_key space
e2e_wait_pixel $px $py 0,200,0 30
e2e_key Left
e2e_wait_pixel $px $py 200,0,0 30
sleep 1
level_between "$(awk -v l="$half" 'BEGIN {print l * 0.8}')" 1 || e2e_fail "the music stopped after going back"
e2e_key ctrl+q
e2e_wait_exit 10
[[ $E2E_STATUS == 0 ]] || e2e_fail "Ctrl+Q ended with status $E2E_STATUS"

# The next start plays at the kept volume.
rm -f "$capture"
e2e_launch "$program" LANG=ja_JP.UTF-8 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$capture" "${settings[@]}"
wid=$(e2e_wait_window '^pavoLinde$')
sleep 2.5
level_between "$(awk -v l="$full" 'BEGIN {print l * 0.4}')" "$(awk -v l="$full" 'BEGIN {print l * 0.6}')" ||
    e2e_fail "the next start does not play at the kept volume ($(recent_level 1), full $full)"
e2e_focus "$wid"
e2e_key ctrl+q
e2e_wait_exit 10
[[ $E2E_STATUS == 0 ]] || e2e_fail "Ctrl+Q ended with status $E2E_STATUS"
e2e_pass
