#!/usr/bin/env bash
# scripts/run-demo plays a copy of the demo story in the build folder: a
# bookmark made there stays there, and the clone is left as git has it.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/story.sh"
program=$(realpath "$1")
build=$(dirname "$program")
e2e_start_x
status_before=$(git -C "$E2E_ROOT" status --porcelain --untracked-files=all)

# The copy's bookmark from earlier runs is put back afterwards.
bookmark=$build/demo/data/shiori.txt
if [[ -e $bookmark ]]; then
    mv "$bookmark" "$E2E_DIR/earlier-bookmark"
    e2e_on_exit "mv '$E2E_DIR/earlier-bookmark' '$bookmark'"
else
    e2e_on_exit "rm -f '$bookmark'"
fi

e2e_launch "$E2E_ROOT/scripts/run-demo" BUILD_DIR="$build" LANG=ja_JP.UTF-8
wid=$(E2E_TIMEOUT=60 e2e_wait_window '^pavoLinde$')
read -r x y < <(e2e_window_origin "$wid")
# Page 1 (haru.jpg): its pink sky in the picture's top-right corner.
e2e_wait_pixel $((x + 2 + 600)) $((y + STORY_MENU_HEIGHT + 10)) 245,182,201 16
menu_pick "$wid" y z
[[ $(cat "$bookmark" 2>/dev/null) == 0001001 ]] || e2e_fail "no bookmark in the copy at $bookmark"
menu_pick "$wid" v z
e2e_wait_exit 10
[[ $E2E_STATUS == 0 ]] || e2e_fail "quitting ended with status $E2E_STATUS"

status_after=$(git -C "$E2E_ROOT" status --porcelain --untracked-files=all)
[[ $status_after == "$status_before" ]] || e2e_fail "the clone changed: git status was
$status_before
and is
$status_after"
e2e_pass
