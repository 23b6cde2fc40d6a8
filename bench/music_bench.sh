#!/usr/bin/env bash
# The silence at the repeat point, per sound format, from music_device_bench
# (SDL's disk output captured; the longest silence between the first and the
# last sound), against a budget of 10 ms. Its full table is printed too.
# Usage: music_bench.sh BUILD_DIR
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/result.sh"
build=$(realpath "$1")
table=$("$build/bench/music_device_bench" "$(dirname "$0")/../tests/fixtures/sounds" 2>/dev/null)
echo "$table"
# Rows: format, cue median, cue max, sounding, repeat gap (ms).
while read -r format _ _ _ gap; do
    [[ $gap =~ ^[0-9.]+$ ]] || continue
    # An MP3 file holds no seamless loop unless it carries its encoder's delay
    # and padding (LAME's Info tag); the mixer's decoder honours that tag.
    label=$format
    [[ $format == MP3 ]] && label="MP3 (no gapless tag: the encoder's delay and padding play)"
    [[ $format == MP3-tagged ]] && label="MP3 with LAME's gapless tag"
    bench_result "Repeat gap at the loop point, $label" "$gap ms" "budget 10 ms" \
        "$(bench_calc "$gap / 10")" 1
done < <(tail -n +2 <<<"$table")
# A MIDI cue against a WAV cue (Open + Play medians from the same table):
# the synthesizer and its soundfont are kept, so MIDI costs what WAV costs.
read -r wav_cue < <(awk '$1 == "WAV" {print $2}' <<<"$table")
read -r midi_cue < <(awk '$1 == "MIDI" {print $2}' <<<"$table")
bench_result "Sound cue, MIDI (Open + Play, median)" "$midi_cue ms" "WAV cue $wav_cue ms" \
    "$(bench_calc "$midi_cue / ($wav_cue > 0.01 ? $wav_cue : 0.01)")" 1.2
# What the music device adds to quitting.
"$build/bench/music_close_bench" "$(dirname "$0")/../tests/fixtures/sounds" 2>/dev/null
# A 1 MB MIDI cue and hostile sounds opened as a cue opens them.
sounds=$(dirname "$0")/../tests/fixtures/sounds
"$build/bench/sound_open_bench" "$sounds" 2>/dev/null
# The 1 MB MIDI cue in instructions: callgrind counts MeasuredCue on the
# window's (main) thread, the cue of a file read ahead (the first cue loads
# the soundfont), and the check ahead on the device's worker thread
# (CheckFileAhead), each thread apart; every thread together is their sum.
# The synthesizer's loading and SDL's audio thread are not counted.
if command -v valgrind >/dev/null; then
    out=$(mktemp -d)
    SDL_AUDIODRIVER=dummy valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file="$out/cue" \
        --toggle-collect='*MeasuredCue*' --toggle-collect='*CheckFileAhead*' \
        "$build/bench/sound_open_bench" "$sounds" --cue-only >/dev/null 2>&1 ||
        { echo "sound_open_bench failed under callgrind" >&2; exit 1; }
    total_of() { callgrind_annotate "$1" 2>/dev/null | awk '/PROGRAM TOTALS/ && !n++ {gsub(",", "", $1); print $1}'; }
    ir=$(total_of "$out/cue-01")
    all=0
    for part in "$out"/cue-*; do
        part_ir=$(total_of "$part")
        all=$((all + ${part_ir:-0}))
    done
    rm -rf "$out"
    [[ -n $ir ]] || { echo "no instruction count for the MIDI cue" >&2; exit 1; }
    echo "1 MB MIDI cue in instructions: window's thread $(bench_calc "$ir / 1e6") M, every thread (with the check ahead) $(bench_calc "$all / 1e6") M"
    bench_result "Sound cue, 1 MB MIDI read ahead, in instructions of the window's thread (callgrind)" \
        "$(bench_calc "$ir / 1e6") M Ir" "budget 5 M Ir" "$(bench_calc "$ir / 5e6")" 1
    bench_result "  the same cue over every thread: the cue and its check ahead (callgrind)" \
        "$(bench_calc "$all / 1e6") M Ir" "budget 5 M Ir" "$(bench_calc "$all / 5e6")"
fi
