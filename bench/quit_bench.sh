#!/usr/bin/env bash
# Quitting: the real program under Xvfb with a story without sound, then with
# music playing (page 1's cue a WAV, a MIDI), from the menu's quit command
# (its key typed into the open menu, a second after the window showed) to
# the end of the process, against the bare Qt window quit the same way from
# its menu; one quit of each in every round.
# Usage: quit_bench.sh BUILD_DIR   (PAVO_BENCH_RUNS rounds, default 15, after one not counted)
set -euo pipefail
BENCH_BUILD=$(realpath "$1")
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/screen_story.sh"
runs=${PAVO_BENCH_RUNS:-15}
sounds=$BENCH_DIR/../tests/fixtures/sounds
e2e_start_x 2>/dev/null
stories=$E2E_DIR/stories
bench_story "$stories/silent" 3
bench_story "$stories/wav" 3 tone.wav
cp "$sounds/tone_200ms.wav" "$stories/wav/data/tone.wav"
bench_story "$stories/midi" 3 tone.mid
cp "$sounds/tone_500ms.mid" "$stories/midi/data/tone.mid"

quit_ms() { # NAME — one run: sets QUIT_MS, from the item's key to the process's end
    if [[ $1 == minimal ]]; then
        e2e_launch "$BENCH_BUILD/bench/minimal_window" LANG=ja_JP.UTF-8
    else
        e2e_launch "$BENCH_BUILD/pavolinde" LANG=ja_JP.UTF-8 -- "$stories/$1"
    fi
    local pid=$E2E_PID wid popup start status=0 title='^pavoLinde$' menu=v item=z
    [[ $1 == minimal ]] && title='^minimal$' menu=r item=q
    wid=$(e2e_wait_window "$title")
    sleep 1 # page 1 shown, its music playing
    e2e_focus "$wid"
    e2e_key "alt+$menu"
    popup=$(e2e_wait_other_window "$wid" '' 5)
    start=${EPOCHREALTIME/[.,]/}
    xdotool key --delay 0 "$item" || e2e_fail "xdotool key $item failed"
    wait "$pid" || status=$?
    local end=${EPOCHREALTIME/[.,]/}
    ((status == 0)) || e2e_fail "$1 ended with status $status"
    [[ -n $popup ]] || e2e_fail "no menu opened"
    QUIT_MS=$(bench_calc "($end - $start) / 1000")
}

names=(minimal silent wav midi)
declare -A times=()
for ((i = 0; i <= runs; i++)); do
    for name in "${names[@]}"; do
        quit_ms "$name"
        ((i > 0)) || continue # the first round warms the caches
        times[$name]+="$QUIT_MS "
    done
done
median_of() { # shellcheck disable=SC2086 # the numbers, split
    bench_median ${times[$1]}
}
for name in "${names[@]}"; do echo "quit, $name (ms, $runs runs): ${times[$name]}"; done
bare=$(median_of minimal)
declare -A kind=([silent]="no sound" [wav]="WAV playing" [midi]="MIDI playing")
for name in silent wav midi; do
    ms=$(median_of "$name")
    bench_result "Quit, from the menu's command to the end of the process, ${kind[$name]}" "$ms ms" \
        "bare Qt window's quit the same way $bare ms" "$(bench_calc "$ms / $bare")" 2
done
exit 0
