#!/usr/bin/env bash
# The page turn at 640×480 in instructions (callgrind): repeatable where the
# timed figure is not. Counts PagePresenter::TurnPage and the reference
# RawReadAndDecode over the same turns. Page faults, the kernel's share of a
# turn, do not show in an instruction count; page_turn_bench prints them.
# Usage: page_turn_callgrind.sh BUILD_DIR
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/result.sh"
build=$(realpath "$1")
command -v valgrind >/dev/null || { echo "page_turn_callgrind: valgrind is not installed" >&2; exit 0; }
out=$(mktemp -d "${TMPDIR:-/tmp}/pavo_callgrind.XXXXXX")
trap 'rm -rf "$out"' EXIT
turns=5
valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.out" \
    --toggle-collect='pavo::PagePresenter::TurnPage*' --toggle-collect='pavo::bench::RawReadAndDecode*' \
    "$build/bench/page_turn_bench" "$turns" 0 >/dev/null 2>"$out/valgrind.log" ||
    { cat "$out/valgrind.log" >&2; exit 1; }
counts=$(callgrind_annotate --inclusive=yes "$out/callgrind.out" 2>/dev/null)
count_of() { # FUNCTION — its inclusive instruction count
    awk -v f="$1(" 'index($0, f) && !n++ {gsub(",", "", $1); print $1}' <<<"$counts"
}
presenter=$(count_of 'pavo::PagePresenter::TurnPage')
raw=$(count_of 'pavo::bench::RawReadAndDecode')
[[ -n $presenter && -n $raw ]] || { echo "page_turn_callgrind: no counts" >&2; exit 1; }
# The untimed first round counts too: turns + 1 of each.
per_turn() { bench_calc "$1 / ($turns + 1) / 1e6"; }
echo "page turn 640×480 in instructions: ShowPage $(per_turn "$presenter") M, raw decode $(per_turn "$raw") M per turn"
bench_result "Page turn 640×480 in instructions (callgrind)" "$(per_turn "$presenter") M Ir" \
    "raw read+decode $(per_turn "$raw") M Ir" "$(bench_calc "$presenter / $raw")"

# The real window's page-turn handler in instructions on the window's thread
# (offscreen): TForm1::Timer1Timer against the raw read and decode, each run
# once per turn. The picture read ahead on another thread is not the
# handler's work and is not counted (callgrind counts each thread apart).
QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy valgrind --tool=callgrind \
    --callgrind-out-file="$out/window.out" \
    --toggle-collect='pavo::TForm1::Timer1Timer*' --toggle-collect='pavo::bench::RawReadAndDecode*' \
    "$build/bench/window_page_turn_bench" "$turns" window-only >/dev/null 2>"$out/window.log" ||
    { cat "$out/window.log" >&2; exit 1; }
counts=$(callgrind_annotate --inclusive=yes "$out/window.out" 2>/dev/null)
handler=$(count_of 'pavo::TForm1::Timer1Timer')
raw=$(count_of 'pavo::bench::RawReadAndDecode')
[[ -n $handler && -n $raw ]] || { echo "page_turn_callgrind: no counts for the window" >&2; exit 1; }
echo "window page-turn handler in instructions: Timer1Timer $(per_turn "$handler") M, raw decode $(per_turn "$raw") M per turn"
bench_result "Page-turn handler 640×480 in instructions, real window's thread (callgrind)" \
    "$(per_turn "$handler") M Ir" "raw read+decode $(per_turn "$raw") M Ir" "$(bench_calc "$handler / $raw")"
