#!/usr/bin/env bash
# F5 never blocks the window: the check of the story read again runs off the
# window's thread, so while it checks a slow story (pages that name 7000 x
# 7000 progressive pictures of 100 scans, each read whole by the check) a
# key still turns the page; the findings come after, then the story is read
# again at the page on screen. Quitting while a check runs ends at once.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/story.sh"
program=$(realpath "$1")
e2e_start_x

story_picture red.jpg 200,0,0
story_picture green.jpg 0,200,0
story_picture blue.jpg 0,0,200
# The slow picture: a gradient as a progressive JPEG of 100 scans.
convert -size 7000x7000 gradient:red-blue -quality 85 "$E2E_DIR/base.jpg" || e2e_fail "cannot make the slow picture"
{
    echo "0,1,2: 0-0, 0, 0;"
    for k in $(seq 1 63); do echo "0: $k-$k, 0, 0;"; done
    for c in 1 2; do for b in $(seq 0 17); do echo "$c: $((1 + b * 63 / 18))-$(((b + 1) * 63 / 18)), 0, 0;"; done; done
} >"$E2E_DIR/scans.txt"
jpegtran -scans "$E2E_DIR/scans.txt" -outfile "$E2E_DIR/data/slow.jpg" "$E2E_DIR/base.jpg" ||
    e2e_fail "cannot make the slow picture's scans"
# Pages 1 to 3 show quickly; pages 4 to 43 name the slow picture under 40
# names, each of which the check decodes.
lines=(red.jpg 1 2 3 on w green.jpg 1 2 3 on - blue.jpg 1 2 3 on -)
for i in $(seq 1 40); do
    ln "$E2E_DIR/data/slow.jpg" "$E2E_DIR/data/slow$i.jpg"
    lines+=("slow$i.jpg" 1 2 3 on -)
done
story_scenario "${lines[@]}" end

e2e_launch "$program" LANG=ja_JP.UTF-8
wid=$(e2e_wait_window '^pavoLinde$')
read -r x y < <(e2e_window_origin "$wid")
px=$((x + 300)) py=$((y + STORY_MENU_HEIGHT + 150))
e2e_wait_pixel $px $py 200,0,0 30
summaries() { grep -c '; the scenario is ' "$E2E_STDERR" || true; }

e2e_focus "$wid"
e2e_key F5
e2e_key space
e2e_wait_pixel $px $py 0,200,0 8 5
# The page turned while the check was still going.
(($(summaries) == 0)) || e2e_fail "the check was over before the page turned: $(cat "$E2E_STDERR")"
e2e_key space
e2e_wait_pixel $px $py 0,0,200 8 5
(($(summaries) == 0)) || e2e_fail "the check was over before the second turn: $(cat "$E2E_STDERR")"

# Then the findings, and the story read again at the page on screen.
deadline=$(_e2e_deadline 120)
while (($(summaries) == 0)); do
    _e2e_before "$deadline" || e2e_fail "no findings after F5: $(cat "$E2E_STDERR")"
    sleep 0.2
done
grep -q '^data/data.txt:19:1: warning: picture data\\slow1.jpg is 7000x7000' "$E2E_STDERR" ||
    e2e_fail "the findings: $(cat "$E2E_STDERR")"
e2e_wait_pixel $px $py 0,0,200 8 5
e2e_expect_running

# A quit while the check runs does not wait for it.
e2e_key F5
e2e_key ctrl+q
e2e_wait_exit 5
[[ $E2E_STATUS == 0 ]] || e2e_fail "Ctrl+Q ended with status $E2E_STATUS"
(($(summaries) == 1)) || e2e_fail "the abandoned check told something: $(cat "$E2E_STDERR")"
e2e_pass
