#!/usr/bin/env bash
# Start-up to page 1 on screen: the real program under Xvfb, from its launch to
# the first pixel of page 1's picture on the screen, against the minimal Qt
# window (menu bar and a black 640×480 area) plus two raw decodes of the
# 640×480 pictures (the two that start-up decodes: page 1 and the preloaded
# page 2). first_paint launches each program and reads the screen every ms.
# Measured three times: a story without sound, and page 1's cue a WAV and a
# MIDI file (the demo story's music).
# The music device loads on a thread of its own while the window starts, and
# page 1's cue waits for it; SDL's disk output captures what is played, so the
# same runs give when page 1's music is first heard against its first frame.
# The same runs time the floor under a start with sound: the minimal window
# that also loads the mixer and starts the sound before it shows.
# Usage: start_up_bench.sh BUILD_DIR   (PAVO_BENCH_START_UP_RUNS, default 10)
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/screen_story.sh"
build=$(realpath "$1")
runs=${PAVO_BENCH_START_UP_RUNS:-10}
e2e_start_x 2>/dev/null
mkdir -p "$E2E_DIR/data"
cp "$BENCH_DIR/../demo/data/bgm1.wav" "$E2E_DIR/data/music.wav"
cp "$BENCH_DIR/../demo/data/bgm2.mid" "$E2E_DIR/data/music.mid"
cues=(music.wav music.mid)
cue_kind() { # CUE — WAV or MIDI
    [[ $1 == *.mid ]] && echo MIDI || echo WAV
}

capture=$E2E_DIR/.e2e/capture.raw
# paint_ms PROGRAM COLOUR RUN [ARG...] — one launch, prints ms to the first
# paint (SDL's output: $PAINT_AUDIO, default dummy; the disk output captures)
paint_ms() {
    local out program=$1 colour=$2 run=$3
    shift 3
    out=$(cd "$E2E_DIR" && env QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER="${PAINT_AUDIO:-dummy}" \
        SDL_DISKAUDIOFILE="$capture" LANG=ja_JP.UTF-8 \
        "$build/bench/first_paint" --column 400 --colour "$colour" --run "$run" -- "$program" "$@" \
        2>"$E2E_DIR/.e2e/first_paint.err") ||
        e2e_fail "first_paint: $(cat "$E2E_DIR/.e2e/first_paint.err")"
    echo "${out#first_paint_ms=}"
}
# paint_and_sound PROGRAM — one launch on SDL's disk output: prints "PAINT_MS AUDIBLE_MS"
paint_and_sound() {
    local out
    rm -f "$capture"
    out=$(cd "$E2E_DIR" && env QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$capture" \
        LANG=ja_JP.UTF-8 "$build/bench/first_paint" --column 400 --colour "$BENCH_BAND" --run 40 \
        --audio "$capture" -- "$1" 2>"$E2E_DIR/.e2e/first_paint.err") ||
        e2e_fail "first_paint: $(cat "$E2E_DIR/.e2e/first_paint.err")"
    [[ $out =~ first_paint_ms=([0-9.]+).*audible_ms=([0-9.]+) ]] || e2e_fail "first_paint printed: $out"
    echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
}

minimal=() silent=()
declare -A real=() onset=() floor=()
# The first of each warms the caches (fonts, libraries) and is not counted.
for ((i = 0; i <= runs; i++)); do
    bench_story "$build" 2
    s=$(paint_ms "$build/pavolinde" "$BENCH_BAND" 40)
    ((i > 0)) && silent+=("$s")
    for cue in "${cues[@]}"; do
        bench_story "$build" 2 "$cue"
        out=$(paint_and_sound "$build/pavolinde")
        read -r r a <<<"$out"
        ((i > 0)) && real[$cue]+="$r " && onset[$cue]+="$(bench_calc "$a - $r") "
        # On the disk output, as the player's start-ups above.
        f=$(PAINT_AUDIO=disk paint_ms "$build/bench/minimal_window" 0,0,0 200 --sound "data/$cue")
        ((i > 0)) && floor[$cue]+="$f "
    done
    m=$(paint_ms "$build/bench/minimal_window" 0,0,0 200)
    ((i > 0)) && minimal+=("$m")
done
decode1=$("$build/bench/raw_decode_bench" "$E2E_DIR/data/p1.jpg")
decode2=$("$build/bench/raw_decode_bench" "$E2E_DIR/data/p2.jpg")

minimal_ms=$(bench_median "${minimal[@]}")
reference=$(bench_calc "$minimal_ms + $decode1 + $decode2")
echo "minimal window ${minimal[*]} (median $minimal_ms ms); raw decodes $decode1 + $decode2 ms"
silent_ms=$(bench_median "${silent[@]}")
echo "start-up to page 1 on screen, no sound (ms, $runs runs): ${silent[*]} (median $silent_ms ms)"
bench_result "Start-up to page 1 on screen, no sound (Xvfb)" "$silent_ms ms" \
    "minimal Qt window $minimal_ms ms + 2 raw decodes $(bench_calc "$decode1 + $decode2") ms" \
    "$(bench_calc "$silent_ms / $reference")" 1.3
for cue in "${cues[@]}"; do
    # shellcheck disable=SC2206 # the times are numbers
    times=(${real[$cue]})
    real_ms=$(bench_median "${times[@]}")
    echo "start-up to page 1 on screen, page 1's cue $(cue_kind "$cue") (ms, $runs runs): ${times[*]}" \
        "(median $real_ms ms)"
    bench_result "Start-up to page 1 on screen, $(cue_kind "$cue") cue (Xvfb)" "$real_ms ms" \
        "minimal Qt window $minimal_ms ms + 2 raw decodes $(bench_calc "$decode1 + $decode2") ms" \
        "$(bench_calc "$real_ms / $reference")" 1.3
done
# The floor under a start with a sound cue on this stack: the minimal window
# that, like the player, loads the mixer on a thread while the window is made
# and starts the sound before the window shows; and the player against it
# (plus the two decodes that the floor does not make).
for cue in "${cues[@]}"; do
    # shellcheck disable=SC2206 # the times are numbers
    times=(${floor[$cue]})
    floor_ms=$(bench_median "${times[@]}")
    # shellcheck disable=SC2206 # the times are numbers
    ours=(${real[$cue]})
    real_ms=$(bench_median "${ours[@]}")
    echo "minimal window starting a $(cue_kind "$cue") before it shows (ms, $runs runs): ${times[*]}" \
        "(median $floor_ms ms)"
    bench_result "  floor: minimal Qt window that loads the mixer and starts the $(cue_kind "$cue") before it shows (Xvfb)" \
        "$floor_ms ms" "minimal Qt window $minimal_ms ms + 2 raw decodes $(bench_calc "$decode1 + $decode2") ms" \
        "$(bench_calc "($floor_ms + $decode1 + $decode2) / $reference")"
    bench_result "  start-up with a $(cue_kind "$cue") cue against that floor" "$real_ms ms" \
        "the floor $floor_ms ms + 2 raw decodes $(bench_calc "$decode1 + $decode2") ms" \
        "$(bench_calc "$real_ms / ($floor_ms + $decode1 + $decode2)")"
done
# Page 1's music: its first audible sample in SDL's disk capture, after page
# 1's first frame (negative: before it), against a budget of 50 ms.
for cue in "${cues[@]}"; do
    # shellcheck disable=SC2206 # the times are numbers
    times=(${onset[$cue]})
    onset_ms=$(bench_calc "$(bench_median "${times[@]}")")
    echo "page 1's $(cue_kind "$cue") music heard after the first frame (ms, $runs runs): ${times[*]}" \
        "(median $onset_ms ms)"
    bench_result "Page 1's music heard after page 1's first frame, $(cue_kind "$cue") cue (disk capture)" \
        "$onset_ms ms" "budget 50 ms" "$(bench_calc "($onset_ms > 0 ? $onset_ms : 0) / 50")" 1
done

# Peers: the first frame of page 1's picture in two small image viewers
# (Debian's feh and nsxiv), beside ours and the bare Qt window: where the
# floor of a viewer that is not a Qt program lies.
for viewer in feh nsxiv; do
    command -v "$viewer" >/dev/null || { echo "$viewer is not installed: no row for it"; continue; }
    args=("$E2E_DIR/data/p1.jpg")
    [[ $viewer == feh ]] && args=(--geometry 640x480+0+0 "${args[@]}")
    [[ $viewer == nsxiv ]] && args=(-g 640x480+0+0 "${args[@]}")
    times=()
    for ((i = 0; i <= runs; i++)); do
        t=$(paint_ms "$(command -v "$viewer")" "$BENCH_BAND" 40 "${args[@]}")
        ((i > 0)) && times+=("$t")
    done
    peer_ms=$(bench_median "${times[@]}")
    echo "first frame of p1.jpg in $viewer (ms, $runs runs): ${times[*]} (median $peer_ms ms)"
    bench_result "  peer: $viewer's first frame of the same picture (Xvfb)" "$peer_ms ms" \
        "minimal Qt window $minimal_ms ms + 2 raw decodes $(bench_calc "$decode1 + $decode2") ms" \
        "$(bench_calc "$peer_ms / $reference")"
done

# The same start-ups in instructions (callgrind), repeatable where the times
# are not; what the kernel does (mapping libraries, page faults) is not counted.
# Each is counted twice: every thread together, and the window's (main)
# thread alone (--separate-threads: the main thread's own file).
if command -v valgrind >/dev/null; then
    # The program's work after page 1 is on screen (the icon) starts in
    # AfterPageOneIsPainted: callgrind writes the counts up to there apart
    # (out.1, or out.1-01 for the main thread alone), which spares the figure
    # whatever ran between the paint and first_paint seeing it. Under
    # callgrind the program is slow: first_paint holds it 5 s after seeing
    # page 1, so that it reaches that point before it is ended; a run without
    # that file fails. The minimal window has no such work: its counts run
    # until first_paint ends it.
    start_up_ir() { # PROGRAM COLOUR RUN HOLD_MS all|main — instructions from launch to the first paint
        local out=$E2E_DIR/.e2e/callgrind.out threads=()
        [[ $5 == main ]] && threads=(--separate-threads=yes)
        rm -f "$out" "$out".* "$out"-*
        (cd "$E2E_DIR" && env QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy LANG=ja_JP.UTF-8 \
            "$build/bench/first_paint" --column 400 --colour "$2" --run "$3" --timeout 120 --hold "$4" -- \
            valgrind --tool=callgrind "${threads[@]}" --callgrind-out-file="$out" \
            --dump-before='*AfterPageOneIsPainted*' "$1" >"$out.log" 2>&1) ||
            e2e_fail "first_paint under callgrind failed for $1: $(grep -v '^==' "$out.log" | tail -n 3)"
        local counted=$out
        [[ $4 -gt 0 ]] && counted=$out.1
        [[ $5 == main ]] && counted=$counted-01
        [[ -f $counted ]] || e2e_fail "$1 did not reach AfterPageOneIsPainted under callgrind"
        callgrind_annotate "$counted" 2>/dev/null | awk '/PROGRAM TOTALS/ && !n++ {gsub(",", "", $1); print $1}'
    }
    decode_ir=$(valgrind --tool=callgrind --callgrind-out-file="$E2E_DIR/.e2e/decode.out" \
        --toggle-collect='pavo::bench::RawReadAndDecode*' "$build/bench/raw_decode_bench" "$E2E_DIR/data/p1.jpg" 1 \
        >/dev/null 2>&1 && callgrind_annotate "$E2E_DIR/.e2e/decode.out" 2>/dev/null |
        awk '/PROGRAM TOTALS/ && !n++ {gsub(",", "", $1); print $1 / 2}') # one warm-up and one timed call
    m() { bench_calc "$1 / 1e6"; }
    declare -A target=([all]="" [main]=1.25) which=([all]="every thread" [main]="the window's thread")
    for threads in main all; do
        minimal_ir=$(start_up_ir "$build/bench/minimal_window" 0,0,0 200 0 "$threads")
        [[ -n $minimal_ir && -n $decode_ir ]] || e2e_fail "no instruction counts"
        echo "start-up in instructions, ${which[$threads]}: minimal window $(m "$minimal_ir") M," \
            "raw decode $(m "$decode_ir") M"
        for cue in "${cues[@]}"; do
            bench_story "$build" 2 "$cue"
            real_ir=$(start_up_ir "$build/pavolinde" "$BENCH_BAND" 40 5000 "$threads")
            [[ -n $real_ir ]] || e2e_fail "no instruction count for the $(cue_kind "$cue") cue"
            echo "start-up in instructions, ${which[$threads]}, page 1's cue $(cue_kind "$cue"):" \
                "pavolinde $(m "$real_ir") M"
            bench_result "Start-up to page 1 in instructions, $(cue_kind "$cue") cue, ${which[$threads]} (callgrind)" \
                "$(m "$real_ir") M Ir" \
                "minimal Qt window $(m "$minimal_ir") M + 2 raw decodes $(m "2 * $decode_ir") M" \
                "$(bench_calc "$real_ir / ($minimal_ir + 2 * $decode_ir)")" "${target[$threads]}"
        done
    done
fi
exit 0
