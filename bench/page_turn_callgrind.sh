#!/usr/bin/env bash
# The page turn at 640×480 in instructions (callgrind): repeatable where the
# timed figure is not. Counts PagePresenter::TurnPage and the reference
# RawReadAndVisibleDecode (the shown 640×480 read and decoded, integer IDCT,
# 4-byte pixels) over the same turns; then the real window's turn, on its
# thread and over all threads (the read-ahead worker included). Page faults, the kernel's share of a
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
    --toggle-collect='pavo::PagePresenter::TurnPage*' --toggle-collect='pavo::bench::RawReadAndVisibleDecode*' \
    "$build/bench/page_turn_bench" "$turns" 0 0 0 >/dev/null 2>"$out/valgrind.log" ||
    { cat "$out/valgrind.log" >&2; exit 1; }
counts=$(callgrind_annotate --inclusive=yes "$out/callgrind.out" 2>/dev/null)
count_of() { # FUNCTION — its inclusive instruction count
    awk -v f="$1(" 'index($0, f) && !n++ {gsub(",", "", $1); print $1}' <<<"$counts"
}
presenter=$(count_of 'pavo::PagePresenter::TurnPage')
raw=$(count_of 'pavo::bench::RawReadAndVisibleDecode')
[[ -n $presenter && -n $raw ]] || { echo "page_turn_callgrind: no counts" >&2; exit 1; }
# The untimed first round counts too: turns + 1 of each.
per_turn() { bench_calc "$1 / ($turns + 1) / 1e6"; }
echo "page turn 640×480 in instructions: ShowPage $(per_turn "$presenter") M, raw decode $(per_turn "$raw") M per turn"
bench_result "Page turn 640×480 in instructions (callgrind)" "$(per_turn "$presenter") M Ir" \
    "raw read + shown-part decode $(per_turn "$raw") M Ir" "$(bench_calc "$presenter / $raw")" 1.3

# The real window's page-turn handler in instructions on the window's thread
# (offscreen): TForm1::Timer1Timer against the raw read and decode, each run
# once per turn. The picture read ahead on another thread is not the
# handler's work and is not counted (callgrind counts each thread apart).
QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy valgrind --tool=callgrind \
    --callgrind-out-file="$out/window.out" \
    --toggle-collect='pavo::TForm1::Timer1Timer*' --toggle-collect='pavo::bench::RawReadAndVisibleDecode*' \
    "$build/bench/window_page_turn_bench" "$turns" window-only >/dev/null 2>"$out/window.log" ||
    { cat "$out/window.log" >&2; exit 1; }
counts=$(callgrind_annotate --inclusive=yes "$out/window.out" 2>/dev/null)
handler=$(count_of 'pavo::TForm1::Timer1Timer')
raw=$(count_of 'pavo::bench::RawReadAndVisibleDecode')
[[ -n $handler && -n $raw ]] || { echo "page_turn_callgrind: no counts for the window" >&2; exit 1; }
echo "window page-turn handler in instructions: Timer1Timer $(per_turn "$handler") M, raw decode $(per_turn "$raw") M per turn"
bench_result "Page-turn handler 640×480 in instructions, real window's thread (callgrind)" \
    "$(per_turn "$handler") M Ir" "raw read + shown-part decode $(per_turn "$raw") M Ir" \
    "$(bench_calc "$handler / $raw")"

# The whole windowed turn over all threads: the handler, the repaint and the
# read-ahead worker's read and decode. Two runs of different lengths, every
# instruction of every thread counted; their difference, less the reference
# decodes run between the turns, divided by the extra turns.
whole_run() { # TURNS OUT [MODE] — total instructions and the reference's, all threads
    QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy valgrind --tool=callgrind --callgrind-out-file="$2" \
        "$build/bench/window_page_turn_bench" "$1" "${3:-window-only}" >/dev/null 2>"$2.log" ||
        { cat "$2.log" >&2; exit 1; }
    counts=$(callgrind_annotate --inclusive=yes "$2" 2>/dev/null)
    echo "$(awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1; exit}' <<<"$counts") \
        $(count_of 'pavo::bench::RawReadAndVisibleDecode')"
}
read -r short_total short_raw < <(whole_run 3 "$out/short.out")
read -r long_total long_raw < <(whole_run 13 "$out/long.out")
turn=$(bench_calc "($long_total - $short_total - ($long_raw - $short_raw)) / 10")
raw_turn=$(bench_calc "($long_raw - $short_raw) / 10")
echo "window page turn over all threads: $(bench_calc "$turn / 1e6") M, raw $(bench_calc "$raw_turn / 1e6") M per turn"
bench_result "Page turn 640×480, real window offscreen, all threads (callgrind: handler, repaint, read-ahead)" \
    "$(bench_calc "$turn / 1e6") M Ir" "raw read + shown-part decode $(bench_calc "$raw_turn / 1e6") M Ir" \
    "$(bench_calc "$turn / $raw_turn")" 1.15

# The same in full screen (1920×1080 offscreen: the page scaled to fit, the
# scaling done on another thread), against the windowed turn.
read -r short_total short_raw < <(whole_run 3 "$out/full_short.out" full-screen-only)
read -r long_total long_raw < <(whole_run 13 "$out/full_long.out" full-screen-only)
full=$(bench_calc "($long_total - $short_total - ($long_raw - $short_raw)) / 10")
echo "full screen page turn over all threads: $(bench_calc "$full / 1e6") M per turn"
bench_result "Page turn in full screen 1920×1080 offscreen, all threads (callgrind)" \
    "$(bench_calc "$full / 1e6") M Ir" "the same turn in the window $(bench_calc "$turn / 1e6") M Ir" \
    "$(bench_calc "$full / $turn")" 1.5
