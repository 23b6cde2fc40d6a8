#!/usr/bin/env bash
# A bookmark file that is a symbolic link is written through only while the
# link leads to a file inside the story's data/ folder: one that leads out of
# it is refused with the write-failure box, and the file it leads to is left
# untouched.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/story.sh"
program=$(realpath "$1")
e2e_start_x

story_picture p1.jpg 230,20,20
story_picture p2.jpg 20,200,40
story_scenario p1.jpg 1 2 3 on w p2.jpg 1 2 3 on w end

save_bookmark() { # runs the program, bookmarks page 1 with しおり設定, quits
    e2e_launch "$program" LANG=ja_JP.UTF-8
    wid=$(e2e_wait_window '^pavoLinde$')
    read -r x y < <(e2e_window_origin "$wid")
    e2e_wait_pixel $((x + 300)) $((y + STORY_MENU_HEIGHT + 150)) 230,20,20 20
    menu_pick "$wid" y z
}

quit() {
    menu_pick "$wid" v z
    e2e_wait_exit 10
    [[ $E2E_STATUS == 0 ]] || e2e_fail "quit ended with status $E2E_STATUS"
}

# Out of the story: ../outside/profile, and an absolute path to it.
mkdir -p "$E2E_DIR/outside"
for target in ../outside/profile "$E2E_DIR/outside/profile"; do
    printf 'echo hello\n' >"$E2E_DIR/outside/profile"
    ln -sfn "$target" "$E2E_DIR/data/shiori.txt"
    save_bookmark
    box=$(e2e_wait_window '^情報$')
    grep -q 'cannot write the bookmark' "$E2E_STDERR" ||
        e2e_fail "no write-failure message for a link to $target"
    e2e_focus "$box"
    e2e_key Return
    e2e_wait_window_gone "$box"
    wid=$(e2e_wait_window '^pavoLinde$')
    quit
    [[ $(cat "$E2E_DIR/outside/profile") == "echo hello" ]] || e2e_fail "the file outside the story was written"
    [[ $(ls -A "$E2E_DIR/outside") == profile ]] || e2e_fail "a file was left outside the story"
    [[ -L $E2E_DIR/data/shiori.txt ]] || e2e_fail "the link was replaced"
done

# Inside data/: the file the link leads to takes the bookmark.
mkdir -p "$E2E_DIR/data/saves"
printf '0002001' >"$E2E_DIR/data/saves/mine.txt"
ln -sfn saves/mine.txt "$E2E_DIR/data/shiori.txt"
save_bookmark
quit # a box would stay open over the window, and the quit would not come
[[ $(cat "$E2E_DIR/data/saves/mine.txt") =~ ^0001[0-9]{3}$ ]] || e2e_fail "the bookmark did not reach data/saves/mine.txt"
[[ -L $E2E_DIR/data/shiori.txt ]] || e2e_fail "the link inside data/ was replaced"
e2e_pass
