#!/usr/bin/env bash
# Carrying on where the reader stopped, across restarts of the real program:
# started with a story argument (or --choose, or --continue), it keeps the
# page on screen in $XDG_STATE_HOME/pavolinde/pages when it quits; --continue
# opens the story there with its image counter, at page 1 the first time. A
# damaged file is told on standard error and replaced. The bookmark is never
# written, and the start in the story's folder without arguments keeps
# nothing.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/story.sh"
program=$(realpath "$1")
e2e_start_x

colours=(230,20,20 20,200,40 30,40,220 240,240,240 240,200,20)
scenario=()
for i in "${!colours[@]}"; do
    story_picture "p$i.jpg" "${colours[$i]}"
    scenario+=("p$i.jpg" 1 2 3 on w)
done
story_scenario "${scenario[@]}" end
settings=(LANG=ja_JP.UTF-8 XDG_CONFIG_HOME="$E2E_DIR/config" XDG_STATE_HOME="$E2E_DIR/state")
pages=$E2E_DIR/state/pavolinde/pages
mkdir -p "$E2E_DIR/shelf"
ln -s .. "$E2E_DIR/shelf/up" # the story named through a link: kept by its real path

start() { # PAGE ARGUMENT... — starts the program, waits for page PAGE
    e2e_launch "$program" "${settings[@]}" -- "${@:2}"
    wid=$(e2e_wait_window '^pavoLinde$')
    read -r x y < <(e2e_window_origin "$wid")
    px=$((x + 300)) py=$((y + STORY_MENU_HEIGHT + 150))
    e2e_wait_pixel $px $py "${colours[$(($1 - 1))]}" 20
    e2e_focus "$wid"
}
quit() {
    e2e_key ctrl+q
    e2e_wait_exit 10
    [[ $E2E_STATUS == 0 ]] || e2e_fail "Ctrl+Q ended with status $E2E_STATUS"
}

# The first time --continue opens page 1; two pages on, Ctrl+Q keeps page 3.
start 1 --continue "$E2E_DIR"
e2e_key space space
e2e_wait_pixel $px $py "${colours[2]}" 20
quit
[[ $(cat "$pages") == "pavolinde pages 1"$'\n'"3 3 $E2E_DIR" ]] || e2e_fail "kept: $(cat "$pages")"

# --continue carries on at page 3, with its image counter: the next page
# shows its own picture. Quitting through the menu (実行, 終了) keeps page 4.
start 3 --continue "$E2E_DIR/shelf/up/data"
e2e_key space
e2e_wait_pixel $px $py "${colours[3]}" 20
menu_pick "$wid" v z
e2e_wait_exit 10
[[ $(sed -n 2p "$pages") == "4 5 $E2E_DIR" ]] || e2e_fail "kept after 終了: $(cat "$pages")"
[[ ! -e $E2E_DIR/data/shiori.txt ]] || e2e_fail "carrying on wrote the bookmark"

# A story argument without --continue opens page 1 as it always did, and
# keeps the page it leaves.
start 1 "$E2E_DIR"
e2e_key space
e2e_wait_pixel $px $py "${colours[1]}" 20
quit
[[ $(sed -n 2p "$pages") == "2 2 $E2E_DIR" ]] || e2e_fail "kept after a story argument: $(cat "$pages")"

# The start in the story's folder without arguments keeps nothing.
cp "$pages" "$E2E_DIR/pages.before"
start 1
e2e_key space space space
e2e_wait_pixel $px $py "${colours[3]}" 20
quit
cmp -s "$pages" "$E2E_DIR/pages.before" || e2e_fail "the start without arguments kept a page: $(cat "$pages")"
[[ ! -e $E2E_DIR/config ]] || e2e_fail "the start without arguments wrote settings"

# A damaged file: one line on standard error, page 1, and replaced when the
# program quits.
printf 'garbage\0\n' >"$pages"
start 1 --continue "$E2E_DIR"
grep -q "^pavolinde: .*/pages is not used" "$E2E_STDERR" || e2e_fail "standard error: $(cat "$E2E_STDERR")"
e2e_key space
e2e_wait_pixel $px $py "${colours[1]}" 20
quit
[[ $(cat "$pages") == "pavolinde pages 1"$'\n'"2 2 $E2E_DIR" ]] || e2e_fail "not replaced: $(cat "$pages")"
[[ ! -e $E2E_DIR/data/shiori.txt ]] || e2e_fail "carrying on wrote the bookmark"
e2e_pass
