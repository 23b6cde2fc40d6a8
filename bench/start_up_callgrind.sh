#!/usr/bin/env bash
# Start-up in instructions: callgrind counts every instruction of every thread
# of a whole run of the real program under Xvfb, launched with a story of two
# 640×480 pages (without sound, page 1's cue a WAV, a MIDI) and quit with
# Ctrl+Q as soon as page 1's picture is on the screen (first_paint sees it,
# gives the window the focus and types the key), to the end of the process.
# The reference: the bare Qt window run and quit the same way, plus two raw
# decodes of the shown part of the story's pictures, counted by callgrind too.
# SDL's disk output writes one buffer every PAVO_BENCH_AUDIO_PACE ms (default
# 2000) instead of every 46 ms: under callgrind the run lasts some fifty times
# its real length, and the audio thread would otherwise mix fifty times the
# music that a real start-up mixes before its first frame.
# Usage: start_up_callgrind.sh BUILD_DIR   (PAVO_BENCH_IR_RUNS runs of each, default 3)
set -euo pipefail
BENCH_BUILD=$(realpath "$1")
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/screen_story.sh"
command -v valgrind >/dev/null || { echo "start_up_callgrind: valgrind is not installed" >&2; exit 0; }
runs=${PAVO_BENCH_IR_RUNS:-3}
pace=${PAVO_BENCH_AUDIO_PACE:-2000}
e2e_start_x 2>/dev/null
stories=$E2E_DIR/stories
demo=$BENCH_DIR/../demo/data
bench_story "$stories/silent" 2
bench_story "$stories/wav" 2 music.wav
cp "$demo/bgm1.wav" "$stories/wav/data/music.wav"
bench_story "$stories/midi" 2 music.mid
cp "$demo/bgm2.mid" "$stories/midi/data/music.mid"

# totals FILE — the instructions a callgrind output file counts (every thread).
totals() {
    awk '/^(summary|totals):/ {print $2; exit}' "$1"
}

# instructions NAME — one run of the bare window (minimal) or of the player
# with a story, under callgrind; prints its instruction count.
instructions() {
    local out=$E2E_DIR/.e2e/$1.callgrind program=$BENCH_BUILD/pavolinde args=("$stories/$1")
    local colour=$BENCH_BAND run=40
    [[ $1 == minimal ]] && program=$BENCH_BUILD/bench/minimal_window args=() colour=0,0,0 run=200
    rm -f "$out"
    (cd "$E2E_DIR" && env QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
        SDL_DISKAUDIODELAY="$pace" LANG=ja_JP.UTF-8 \
        "$BENCH_BUILD/bench/first_paint" --column 400 --colour "$colour" --run "$run" --timeout 300 \
        --quit-key ctrl+q -- valgrind --tool=callgrind --trace-children=no --callgrind-out-file="$out" \
        "$program" "${args[@]}" >"$out.log" 2>&1) || e2e_fail "$1 under callgrind: $(grep -v '^==' "$out.log" | tail -n 3)"
    grep -q '^exit_status=0$' "$out.log" || e2e_fail "$1 did not end well: $(grep -v '^==' "$out.log" | tail -n 3)"
    totals "$out"
}

names=(minimal silent wav midi)
declare -A counts=()
for ((i = 0; i < runs; i++)); do
    for name in "${names[@]}"; do
        counts[$name]+="$(instructions "$name") "
    done
done
valgrind --tool=callgrind --callgrind-out-file="$E2E_DIR/.e2e/decode.callgrind" \
    --toggle-collect='pavo::bench::RawReadAndShownDecode*' \
    "$BENCH_BUILD/bench/raw_decode_bench" 0 "$stories/silent/data/p1.jpg" "$stories/silent/data/p2.jpg" \
    >/dev/null 2>&1 || e2e_fail "raw_decode_bench failed under callgrind"
decodes=$(totals "$E2E_DIR/.e2e/decode.callgrind")

m() { bench_calc "$1 / 1e6"; }
median_of() { # shellcheck disable=SC2086 # the numbers, split
    bench_median ${counts[$1]}
}
for name in "${names[@]}"; do echo "$name: instructions ${counts[$name]}"; done
echo "two raw decodes of the shown part: $decodes instructions"
bare=$(median_of minimal)
declare -A kind=([silent]="no sound" [wav]="WAV cue" [midi]="MIDI cue") limit=([silent]=1.5 [wav]=1.5 [midi]=2.5)
for name in silent wav midi; do
    ir=$(median_of "$name")
    bench_result "Start-up in instructions, ${kind[$name]}: launch to page 1 on screen, Ctrl+Q then, to the end (callgrind, every thread)" \
        "$(m "$ir") M Ir" "bare Qt window run the same way $(m "$bare") M + 2 raw decodes $(m "$decodes") M" \
        "$(bench_calc "$ir / ($bare + $decodes)")" "${limit[$name]}"
done
exit 0
