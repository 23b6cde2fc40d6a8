#!/usr/bin/env bash
# Quitting: the real program under Xvfb, a story without sound, then music
# playing (page 1's cue a WAV, then a MIDI), from the menu's quit command (its key typed into the open
# menu) to the end of the process, against the minimal Qt window quit the
# same way from its menu in the same runs (and the older budget of 50 ms
# beside it). Then quitting
# while the next page's picture, a progressive 7000 x 7000 one (seconds of
# decoding), is being read ahead, against the minimal window's quit.
# Usage: quit_bench.sh BUILD_DIR   (PAVO_BENCH_QUIT_RUNS, default 15)
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/screen_story.sh"
build=$(realpath "$1")
runs=${PAVO_BENCH_QUIT_RUNS:-15}
sounds=$BENCH_DIR/../tests/fixtures/sounds
e2e_start_x 2>/dev/null
bench_story "$build" 3
cp "$sounds/tone_200ms.wav" "$E2E_DIR/data/tone.wav"
cp "$sounds/tone_500ms.mid" "$E2E_DIR/data/tone.mid"

quit_ms() { # PROGRAM TITLE MENU ITEM — one run: sets QUIT_MS, from the item's key to the process's end
    e2e_launch "$1" LANG=ja_JP.UTF-8
    local pid=$E2E_PID wid popup start status=0
    wid=$(e2e_wait_window "$2")
    sleep 1 # page 1 shown, its music playing (a MIDI cue's soundfont loaded)
    e2e_focus "$wid"
    e2e_key "alt+$3"
    popup=$(e2e_wait_other_window "$wid" '' 5)
    start=${EPOCHREALTIME/[.,]/}
    xdotool key --delay 0 "$4" || e2e_fail "xdotool key $4 failed"
    wait "$pid" || status=$?
    local end=${EPOCHREALTIME/[.,]/}
    ((status == 0)) || e2e_fail "$1 ended with status $status"
    [[ -n $popup ]] || e2e_fail "no menu opened"
    QUIT_MS=$(bench_calc "($end - $start) / 1000")
}

quit_both() { # runs of each program's quit, alternating: sets real and minimal
    real=() minimal=()
    # The first of each warms the caches and is not counted.
    for ((i = 0; i <= runs; i++)); do
        quit_ms "$build/pavolinde" '^pavoLinde$' v z
        ((i == 0)) || real+=("$QUIT_MS")
        quit_ms "$build/bench/minimal_window" '^minimal$' r q
        ((i == 0)) || minimal+=("$QUIT_MS")
    done
}

declare -A median
declare -A format=([off]="no sound" [tone.wav]="WAV playing" [tone.mid]="MIDI playing")
for cue in off tone.wav tone.mid; do
    bench_story "$build" 3 "$cue"
    quit_both
    median[$cue]=$(bench_median "${real[@]}")
    median[minimal]=$(bench_median "${minimal[@]}")
    echo "quit, ${format[$cue]} (ms, $runs runs): pavolinde ${real[*]}; minimal window ${minimal[*]}"
    bench_result "Quit, from the menu's command to the end of the process, ${format[$cue]}" \
        "${median[$cue]} ms" "minimal Qt window's quit ${median[minimal]} ms" \
        "$(bench_calc "${median[$cue]} / ${median[minimal]}")" 1.2
    bench_result "  the same against a budget of 50 ms" "${median[$cue]} ms" "budget 50 ms" \
        "$(bench_calc "${median[$cue]} / 50")" 1
done
# Page 3's picture is read ahead from the first paint on; a second later,
# when the quit comes, it is still being decoded.
bench_story "$build" 3
"$build/bench/bench_picture" "$E2E_DIR/big.jpg" 7000 7000 3 || e2e_fail "bench_picture failed"
jpegtran -progressive -outfile "$E2E_DIR/data/p3.jpg" "$E2E_DIR/big.jpg" || e2e_fail "jpegtran failed"
sed -i '13s/.*/p3.jpg\r/' "$E2E_DIR/data/data.txt"
quit_both
reading=$(bench_median "${real[@]}")
bare=$(bench_median "${minimal[@]}")
echo "quit while a 49-Mpixel picture is read ahead (ms, $runs runs): pavolinde ${real[*]}; minimal window ${minimal[*]}"
bench_result "Quit while the next page's 49-Mpixel progressive picture is read ahead" "$reading ms" \
    "minimal Qt window's quit $bare ms" "$(bench_calc "$reading / $bare")" 1.2
exit 0
