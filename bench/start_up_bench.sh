#!/usr/bin/env bash
# Start-up, page 1's music and the memory after start-up: the real program
# under Xvfb, launched by first_paint, which reads the screen every ms for the
# first pixel of page 1's picture (its band) and, on SDL's disk output, the
# capture for the first audible sample; 2 s after the first frame it reads
# VmRSS and VmHWM from /proc. Each round launches, in turn: the bare Qt window
# (minimal_window: a menu bar and a black 640×480 area), the player with a
# story of two 640×480 pages without sound, with page 1's cue a WAV (the demo's
# bgm1.wav) and a MIDI (the demo's bgm2.mid), then the story without sound with
# page 1's picture padded to 400 MB (sparse, after its end-of-image marker),
# and with a 4 MiB MIDI cue (against what FluidSynth's player alone holds for
# that song: bench/song_floor). The reference of the start-up is the bare window
# plus two raw decodes of the shown part of the story's pictures (float IDCT).
# Usage: start_up_bench.sh BUILD_DIR   (PAVO_BENCH_RUNS rounds, default 15, after one not counted)
set -euo pipefail
BENCH_BUILD=$(realpath "$1")
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/screen_story.sh"
runs=${PAVO_BENCH_RUNS:-15}
e2e_start_x 2>/dev/null
stories=$E2E_DIR/stories
demo=$BENCH_DIR/../demo/data

bench_story "$stories/silent" 2
bench_story "$stories/wav" 2 music.wav
cp "$demo/bgm1.wav" "$stories/wav/data/music.wav"
bench_story "$stories/midi" 2 music.mid
cp "$demo/bgm2.mid" "$stories/midi/data/music.mid"
bench_story "$stories/padded" 2
truncate -s 400MB "$stories/padded/data/p1.jpg"
bench_story "$stories/big_midi" 2 music.mid
"$BENCH_BUILD/bench/bench_midi" "$stories/big_midi/data/music.mid" $((4 * 1024 * 1024 - 4096)) ||
    e2e_fail "bench_midi failed"
"$BENCH_BUILD/pavolinde" --check "$stories/big_midi" >"$E2E_DIR/.e2e/check.txt" 2>&1 ||
    e2e_fail "the 4 MiB MIDI story does not pass --check: $(tail -n 3 "$E2E_DIR/.e2e/check.txt")"

capture=$E2E_DIR/.e2e/capture.raw
# launch NAME [--audio] — one launch of the bare window (minimal) or the
# player with a story; sets PAINT, AUDIBLE (or empty), RSS and HWM (kB).
launch() {
    local out program=$BENCH_BUILD/pavolinde args=("$stories/$1") watch=()
    [[ $1 == minimal ]] && program=$BENCH_BUILD/bench/minimal_window args=()
    local colour=$BENCH_BAND run=40
    [[ $1 == minimal ]] && colour=0,0,0 run=200
    rm -f "$capture"
    [[ ${2:-} == --audio ]] && watch=(--audio "$capture")
    out=$(cd "$E2E_DIR" && env QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$capture" \
        LANG=ja_JP.UTF-8 "$BENCH_BUILD/bench/first_paint" --column 400 --colour "$colour" --run "$run" \
        "${watch[@]}" --hold 2000 -- "$program" "${args[@]}" 2>"$E2E_DIR/.e2e/first_paint.err") ||
        e2e_fail "first_paint ($1): $(cat "$E2E_DIR/.e2e/first_paint.err")"
    [[ $out =~ first_paint_ms=([0-9.]+) ]] || e2e_fail "first_paint printed: $out"
    PAINT=${BASH_REMATCH[1]} AUDIBLE=
    [[ $out =~ audible_ms=(-?[0-9.]+) ]] && AUDIBLE=${BASH_REMATCH[1]}
    [[ $out =~ vmrss_kb=([0-9]+)\ vmhwm_kb=([0-9]+) ]] || e2e_fail "no memory figures: $out"
    RSS=${BASH_REMATCH[1]} HWM=${BASH_REMATCH[2]}
}

names=(minimal silent wav midi padded big_midi)
declare -A paint=() onset=() rss=() hwm=()
for ((i = 0; i <= runs; i++)); do
    for name in "${names[@]}"; do
        sound=
        [[ $name == wav || $name == midi ]] && sound=--audio
        launch "$name" $sound
        ((i > 0)) || continue # the first round warms the caches (fonts, libraries)
        paint[$name]+="$PAINT " rss[$name]+="$RSS " hwm[$name]+="$HWM "
        if [[ -n $sound ]]; then onset[$name]+="$(bench_calc "$AUDIBLE - $PAINT") "; fi
    done
done
median_of() { # ARRAY NAME — the median of the numbers kept for NAME
    local -n kept=$1
    # shellcheck disable=SC2086 # the numbers, split
    bench_median ${kept[$2]}
}
decodes=$("$BENCH_BUILD/bench/raw_decode_bench" 31 "$stories/silent/data/p1.jpg" "$stories/silent/data/p2.jpg")

for name in "${names[@]}"; do
    echo "$name: first frame (ms) ${paint[$name]}; VmRSS (kB) ${rss[$name]}; VmHWM (kB) ${hwm[$name]}"
    if [[ -n ${onset[$name]:-} ]]; then echo "$name: music heard after the first frame (ms) ${onset[$name]}"; fi
done
bare_ms=$(median_of paint minimal)
reference=$(bench_calc "$bare_ms + $decodes")
echo "bare window $bare_ms ms; two raw decodes of the shown part $decodes ms"
declare -A kind=([silent]="no sound" [wav]="WAV cue" [midi]="MIDI cue") limit=([silent]=1.5 [wav]=1.5 [midi]=2.5)
for name in silent wav midi; do
    ms=$(median_of paint "$name")
    bench_result "Start-up to page 1's first frame, ${kind[$name]} (Xvfb, median of $runs)" "$ms ms" \
        "bare Qt window $bare_ms ms + 2 raw decodes of the shown part $decodes ms" \
        "$(bench_calc "$ms / $reference")" "${limit[$name]}"
done
# Negative: the music starts before the first frame.
for name in wav midi; do
    d=$(median_of onset "$name")
    bench_result "Page 1's music heard after page 1's first frame, ${kind[$name]} (disk capture; signed)" \
        "$d ms" "budget ±50 ms" "$(bench_calc "($d < 0 ? 0 - ($d) : $d) / 50")" 1
done
bare_kb=$(median_of rss minimal)
declare -A memory_limit=([silent]=1.6 [wav]=1.6 [midi]=2)
for name in silent wav midi; do
    kb=$(median_of rss "$name")
    bench_result "Resident memory 2 s after start-up, ${kind[$name]} (VmRSS)" "$(bench_mib "$kb") MiB" \
        "bare Qt window $(bench_mib "$bare_kb") MiB" "$(bench_calc "$kb / $bare_kb")" "${memory_limit[$name]}"
done
# What a padded picture and a long song add, against their story unpadded and with a short song.
shown_kb=$((640 * 480 * 4 / 1024))
silent_kb=$(median_of rss silent) padded_kb=$(median_of rss padded)
bench_result "  page 1's picture padded to 400 MB (sparse, after its end-of-image marker): what it adds" \
    "$(bench_calc "($padded_kb - $silent_kb) / 1024") MiB" \
    "its shown part $(bench_mib "$shown_kb") MiB (unpadded $(bench_mib "$silent_kb") MiB, padded $(bench_mib "$padded_kb") MiB)" \
    "$(bench_calc "($padded_kb - $silent_kb) / $shown_kb")" 1
midi_kb=$(median_of rss midi) big_kb=$(median_of rss big_midi)
# The floor: what FluidSynth's own player holds for the same two songs, in a
# program of nothing else.
floor_short=() floor_big=()
for ((i = 0; i < 5; i++)); do
    out=$("$BENCH_BUILD/bench/song_floor" "$stories/midi/data/music.mid") && floor_short+=("${out#vmrss_kb=}")
    out=$("$BENCH_BUILD/bench/song_floor" "$stories/big_midi/data/music.mid") && floor_big+=("${out#vmrss_kb=}")
done
floor_kb=$(bench_calc "$(bench_median "${floor_big[@]}") - $(bench_median "${floor_short[@]}")")
bench_result "  page 1's cue a 4 MiB MIDI song: what it adds against the demo's short song" \
    "$(bench_calc "($big_kb - $midi_kb) / 1024") MiB" \
    "FluidSynth's player holding the same songs alone $(bench_mib "$floor_kb") MiB (the file $(bench_mib "$(($(stat -c %s "$stories/big_midi/data/music.mid") / 1024))") MiB)" \
    "$(bench_calc "($big_kb - $midi_kb) / $floor_kb")" 1
exit 0
