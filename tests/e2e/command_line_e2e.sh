#!/usr/bin/env bash
# The story named on the command line is read and bookmarked in its own
# folder, whatever the working directory; every box is told on standard
# error with the file and the reason; --version and usage errors need no
# display.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/story.sh"
program=$(realpath "$1")
e2e_start_x

# No display needed for these.
version=$(env -u DISPLAY "$program" --version) || e2e_fail "--version failed"
[[ $version == "pavolinde "* ]] || e2e_fail "--version printed '$version'"
status=0
env -u DISPLAY "$program" --no-such-option 2>"$E2E_DIR/usage.err" || status=$?
[[ $status == 2 ]] || e2e_fail "an unknown option ended with status $status"
grep -q "^pavolinde: Unknown option 'no-such-option'" "$E2E_DIR/usage.err" || e2e_fail "no usage error"
# A help or a version that cannot be written is a failure.
for option in --help --version; do
    status=0
    env -u DISPLAY "$program" $option >/dev/full 2>"$E2E_DIR/full.err" || status=$?
    [[ $status == 1 ]] || e2e_fail "$option into a full disk ended with status $status"
    grep -q '^pavolinde: write error: ' "$E2E_DIR/full.err" || e2e_fail "$option into a full disk: $(cat "$E2E_DIR/full.err")"
done

# The story lives in shelf/story; the program runs in $E2E_DIR, which holds
# no data/ of its own.
story_picture red.jpg 220,30,30
story_picture green.jpg 30,200,40
story_scenario red.jpg 1 2 3 on w green.jpg 1 2 3 on w end
mkdir -p "$E2E_DIR/shelf/story"
mv "$E2E_DIR/data" "$E2E_DIR/shelf/story/data"

# --choose with a story (the desktop entry's "Open With") reads it at once.
for argument in shelf/story "$E2E_DIR/shelf/story/data/data.txt" "--choose shelf/story"; do
    # shellcheck disable=SC2086 # the last case is two arguments
    e2e_launch "$program" LANG=ja_JP.UTF-8 -- $argument
    wid=$(e2e_wait_window '^pavoLinde$')
    read -r x y < <(e2e_window_origin "$wid")
    e2e_wait_pixel $((x + 300)) $((y + STORY_MENU_HEIGHT + 150)) 220,30,30 30
    menu_pick "$wid" y z # bookmark page 1
    [[ $(cat "$E2E_DIR/shelf/story/data/shiori.txt") == 0001001 ]] ||
        e2e_fail "no bookmark in the story's folder for '$argument'"
    [[ ! -e $E2E_DIR/data ]] || e2e_fail "the working directory got a data folder"
    rm "$E2E_DIR/shelf/story/data/shiori.txt"
    menu_pick "$wid" v z
    e2e_wait_exit 10
    [[ $E2E_STATUS == 0 ]] || e2e_fail "quit ended with status $E2E_STATUS"
    ! grep -q '^pavolinde:' "$E2E_STDERR" || e2e_fail "standard error: $(cat "$E2E_STDERR")"
done

# A story argument without a scenario: the usual box, and one line.
e2e_launch "$program" LANG=ja_JP.UTF-8 -- shelf/nothing-here
close_box_and_expect_end '^情報$' "a story without a scenario"
grep -q "^pavolinde: no scenario: data\\\\data.txt ($E2E_DIR/shelf/nothing-here/data/data.txt) is missing$" \
    "$E2E_STDERR" || e2e_fail "standard error: $(cat "$E2E_STDERR")"

# A missing picture names the file as written and as looked for.
printf '%s\r\n' gone.jpg 1 2 3 on w green.jpg 1 2 3 on w end >"$E2E_DIR/shelf/story/data/data.txt"
e2e_launch "$program" LANG=ja_JP.UTF-8 -- shelf/story
close_box_and_expect_end '^pavolinde$' "a missing picture"
grep -q "^pavolinde: the story ends: picture data\\\\gone.jpg on scenario line 1: .*$E2E_DIR/shelf/story/data/gone.jpg.* is missing" \
    "$E2E_STDERR" || e2e_fail "standard error: $(cat "$E2E_STDERR")"

# A sound the device cannot decode says why.
printf 'RIFF\x24\x00\x00\x00WAVEjunk' >"$E2E_DIR/shelf/story/data/bad.wav"
printf '%s\r\n' green.jpg 1 2 3 bad.wav w red.jpg 1 2 3 on w end >"$E2E_DIR/shelf/story/data/data.txt"
e2e_launch "$program" LANG=ja_JP.UTF-8 -- shelf/story
close_box_and_expect_end '^pavolinde$' "an undecodable sound"
grep -q "^pavolinde: the story ends: sound data\\\\bad.wav ($E2E_DIR/shelf/story/data/bad.wav): not a sound the player can open: ." \
    "$E2E_STDERR" || e2e_fail "standard error: $(cat "$E2E_STDERR")"
[[ $(grep -c '^pavolinde:' "$E2E_STDERR") == 1 ]] || e2e_fail "more than one line: $(cat "$E2E_STDERR")"

e2e_pass
