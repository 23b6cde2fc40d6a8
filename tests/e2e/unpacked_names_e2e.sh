#!/usr/bin/env bash
# A story's CP932 names as Linux unpackers write them, in the real window:
# page 1's picture and its sound as unzip, bsdtar and 7z write a Windows
# zip's names (CP932 bytes read as CP437), page 2's as `unzip -O cp932`
# writes them (UTF-8), page 3's as lha does (the raw CP932 bytes). Every page
# shows its picture, and the sound is heard (SDL's disk driver).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/story.sh"
program=$(realpath "$1")
sounds=$(cd "$(dirname "$0")/../fixtures/sounds" && pwd)
e2e_start_x

as_cp437() { printf '%b' "$1" | iconv -f CP437 -t UTF-8; } # the bytes read as CP437
as_utf8() { printf '%b' "$1" | iconv -f CP932 -t UTF-8; }  # the CP932 bytes decoded
cover='\x95\x5c\x8e\x86.jpg' # 表紙.jpg: its 5C second byte a backslash in CP437
cherry='\x8d\xf7.jpg'        # 桜.jpg
night='\x96\xe9.jpg'         # 夜.jpg
song='\x8b\xc8.wav'          # 曲.wav
red=230,20,20 green=20,200,40 blue=30,40,220
story_picture cover.jpg "$red"
story_picture cherry.jpg "$green"
story_picture night.jpg "$blue"
mv "$E2E_DIR/data/cover.jpg" "$E2E_DIR/data/$(as_cp437 "$cover")"
mv "$E2E_DIR/data/cherry.jpg" "$E2E_DIR/data/$(as_utf8 "$cherry")"
mv "$E2E_DIR/data/night.jpg" "$E2E_DIR/data/$(printf '%b' "$night")"
cp "$sounds/tone_200ms.wav" "$E2E_DIR/data/$(as_cp437 "$song")"
story_scenario "$(printf '%b' "$cover")" 1 2 3 "$(printf '%b' "$song")" w \
    "$(printf '%b' "$cherry")" 1 2 3 on - \
    "$(printf '%b' "$night")" 1 2 3 on - \
    end

"$program" --check "$E2E_DIR" >"$E2E_DIR/check.txt" 2>&1 || e2e_fail "--check: $(cat "$E2E_DIR/check.txt")"
grep -q 'names-unpacked-as-cp437' "$E2E_DIR/check.txt" || e2e_fail "--check does not tell the names: $(cat "$E2E_DIR/check.txt")"
(($(grep -c 'names-unpacked-as-cp437' "$E2E_DIR/check.txt") == 1)) || e2e_fail "--check tells the names more than once"

capture=$E2E_DIR/audio.raw
e2e_launch "$program" LANG=ja_JP.UTF-8 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$capture"
wid=$(e2e_wait_window '^pavoLinde$')
read -r x y < <(e2e_window_origin "$wid")
px=$((x + 300)) py=$((y + STORY_MENU_HEIGHT + 150))
e2e_wait_pixel $px $py $red 20
e2e_focus "$wid"
e2e_key space
e2e_wait_pixel $px $py $green 20 4
e2e_key space
e2e_wait_pixel $px $py $blue 20 4
e2e_expect_running

deadline=$(($(date +%s) + 20))
while (($(stat -c %s "$capture" 2>/dev/null || echo 0) < 2 * 176400)); do
    (($(date +%s) < deadline)) || e2e_fail "the audio output did not run for 2 s"
    sleep 0.2
done
level=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$capture" -n trim 0.5 1 stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
awk -v l="$level" 'BEGIN {exit !(l > 0.05)}' || e2e_fail "page 1's sound is not heard (level $level)"
e2e_pass
