#!/usr/bin/env bash
# What a screen reader is told, read through AT-SPI on a D-Bus session of the
# test's own: the page area is an image named by its page and its picture
# file in the reader's language, holding the text lines, each named by its
# text as drawn; a page turn renames them. H opens the pages read as a list,
# the newest last, each entry its page and its lines; Return on an entry goes
# back to that page. On a Japanese locale the folder dialog speaks Qt's
# Japanese.
set -euo pipefail
if [[ -z ${PAVO_E2E_OWN_SESSION_BUS:-} ]]; then
    command -v dbus-run-session >/dev/null || { echo "E2E SKIP: dbus-run-session is not installed (dbus-daemon)" >&2; exit 77; }
    PAVO_E2E_OWN_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/story.sh"
program=$(realpath "$1")
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || e2e_skip "python3-pyatspi is not installed"
e2e_start_x

# tree — the program's accessibility tree: "ROLE<tab>NAME<tab>DESCRIPTION",
# indented by depth; empty while the program is not on the bus.
tree() {
    /usr/bin/python3 "$E2E_ROOT/tests/e2e/atspi_tree.py" pavolinde 2>/dev/null || true
}
# wait_tree REGEX... — waits until each extended REGEX matches a line of the
# tree (leading blanks taken off); leaves the tree in $E2E_DIR/tree.txt.
wait_tree() {
    local deadline=$((SECONDS + 20)) re missing
    while :; do
        tree | sed 's/^ *//' >"$E2E_DIR/tree.txt"
        missing=
        for re in "$@"; do
            grep -qE "$re" "$E2E_DIR/tree.txt" || { missing=$re && break; }
        done
        [[ -z $missing ]] && return 0
        ((SECONDS < deadline)) || e2e_fail "no line '$missing' in the accessibility tree:
$(cat "$E2E_DIR/tree.txt")"
        sleep 0.3
    done
}
tab=$'\t'
# The accessibility bus starts on the first question: before the program does.
tree >/dev/null

# Line 3 of page 1 holds "&&", drawn as one '&'.
story_picture red.jpg 230,20,20
story_picture blue.jpg 30,40,220
story_scenario \
    red.jpg あかい　ページ 2 'R&&D' on w \
    blue.jpg 1 あおい　ページ 3 on w \
    end
e2e_launch "$program" LANG=ja_JP.UTF-8 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
wid=$(e2e_wait_window '^pavoLinde$')
wait_tree "^image${tab}ページ 1: red\\.jpg${tab}物語の 1 ページ目、絵 red\\.jpg\$" \
    "^label${tab}あかい　ページ${tab}テキスト 1 行目\$" \
    "^label${tab}${tab}テキスト 2 行目\$" \
    "^label${tab}R&D${tab}テキスト 3 行目\$"
# The image panes draw the page's picture: the page area alone stands for it.
[[ $(grep -c "^image${tab}" "$E2E_DIR/tree.txt") == 1 ]] ||
    e2e_fail "more than the page area is an image: $(grep "^image${tab}" "$E2E_DIR/tree.txt")"

e2e_focus "$wid"
e2e_key space
wait_tree "^image${tab}ページ 2: blue\\.jpg${tab}" \
    "^label${tab}${tab}テキスト 1 行目\$" \
    "^label${tab}あおい　ページ${tab}テキスト 2 行目\$" \
    "^label${tab}${tab}テキスト 3 行目\$"

# H: the pages read, a list a screen reader walks; Up and Return go back to
# page 1 as Left would, and the list closes.
e2e_focus "$wid"
e2e_key h
history=$(e2e_wait_other_window "$wid" '^読んだページ$' 5)
wait_tree "^list${tab}読んだページ${tab}" \
    "^list item${tab}ページ 1\\\\nあかい　ページ\\\\nR&D${tab}" \
    "^list item${tab}ページ 2\\\\nあおい　ページ${tab}"
[[ $(grep "^list item${tab}" "$E2E_DIR/tree.txt" | tail -n 1) == "list item${tab}ページ 2"* ]] ||
    e2e_fail "the newest page is not last: $(grep "^list item" "$E2E_DIR/tree.txt")"
e2e_focus "$history"
e2e_key Up Return
e2e_wait_window_gone "$history" 5
wait_tree "^image${tab}ページ 1: red\\.jpg${tab}" "^label${tab}あかい　ページ${tab}"
e2e_focus "$wid"
e2e_key ctrl+q
e2e_wait_exit 10
[[ $E2E_STATUS == 0 ]] || e2e_fail "Ctrl+Q ended with status $E2E_STATUS"

# On another locale the same in English.
e2e_launch "$program" LANG=C.UTF-8 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
wid=$(e2e_wait_window '^pavoLinde$')
wait_tree "^image${tab}Page 1: red\\.jpg${tab}Page 1 of the story, showing the picture red\\.jpg\$" \
    "^label${tab}あかい　ページ${tab}Text line 1\$"
e2e_focus "$wid"
e2e_key h
history=$(e2e_wait_other_window "$wid" '^Pages read$' 5)
wait_tree "^list item${tab}Page 1\\\\nあかい　ページ\\\\nR&D${tab}"
e2e_focus "$history"
e2e_key Escape
e2e_wait_window_gone "$history" 5
e2e_focus "$wid"
e2e_key ctrl+q
e2e_wait_exit 10
[[ $E2E_STATUS == 0 ]] || e2e_fail "Ctrl+Q ended with status $E2E_STATUS"

# The folder dialog on a Japanese locale: Qt's own buttons in Japanese.
e2e_launch "$program" LANG=ja_JP.UTF-8 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 -- --choose
dialog=$(e2e_wait_window '^物語のフォルダーを選ぶ$')
wait_tree "^push button${tab}キャンセル${tab}"
e2e_focus "$dialog"
e2e_key Escape
e2e_wait_exit 10
[[ $E2E_STATUS == 0 ]] || e2e_fail "cancelling the dialog ended with status $E2E_STATUS"
e2e_pass
