#!/usr/bin/env bash
# Every kind of sound file the player plays, as page 1's cue of a story in
# the real window, captured by SDL's disk audio driver: each is heard, and
# still heard seconds after its 0.3 s have passed (it repeats). The stories
# play side by side on one X server, each program with its own capture.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
program=$(realpath "$1")
table_tool=${PAVO_TEST_SOUND_TABLE:?the sound_table tool (PAVO_TEST_SOUND_TABLE)}
e2e_start_x

convert -size 640x480 "xc:rgb(40,90,160)" -quality 95 "$E2E_DIR/page.jpg"
mapfile -t sounds < <("$table_tool" "$E2E_DIR/table")
((${#sounds[@]} > 20)) || e2e_fail "the sound table lists only ${#sounds[@]} files"

# level CAPTURE SKIP_SECONDS SECONDS — RMS amplitude (0..1) of that stretch.
level() {
    sox -t raw -r 44100 -e signed -b 16 -c 2 "$1" -n trim "$2" "$3" stat 2>&1 |
        awk '/RMS +amplitude/ {print $3}'
}

for sound in "${sounds[@]}"; do
    story=$E2E_DIR/stories/${sound//./_}
    mkdir -p "$story/data"
    cp "$E2E_DIR/table/$sound" "$story/data/"
    cp "$E2E_DIR/page.jpg" "$story/data/a.jpg"
    printf '%s\r\n' a.jpg 1 2 3 "$sound" w a.jpg 1 2 3 on w end >"$story/data/data.txt"
    e2e_launch "$program" LANG=ja_JP.UTF-8 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$story/audio.raw" -- "$story"
done

# Each capture grows at the sound card's pace: wait until every one holds
# 4 s, then listen to its first second and to its fourth.
deadline=$(( $(date +%s) + 60 ))
for sound in "${sounds[@]}"; do
    capture=$E2E_DIR/stories/${sound//./_}/audio.raw
    while (( $(stat -c %s "$capture" 2>/dev/null || echo 0) < 4 * 176400 )); do
        (( $(date +%s) < deadline )) || e2e_fail "$sound: the audio output did not run for 4 s"
        sleep 0.2
    done
done
failed=()
for sound in "${sounds[@]}"; do
    capture=$E2E_DIR/stories/${sound//./_}/audio.raw
    first=$(level "$capture" 0 1.5)
    later=$(level "$capture" 3 1)
    _e2e_note "$sound: level $first at first, $later after 3 s"
    awk -v a="$first" -v b="$later" 'BEGIN {exit !(a > 0.05 && b > 0.05)}' ||
        failed+=("$sound (level $first, then $later)")
done
((${#failed[@]} == 0)) || e2e_fail "not heard, or not repeating: ${failed[*]}"
e2e_pass
