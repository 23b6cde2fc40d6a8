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
    bench_result "Repeat gap at the loop point, $format" "$gap ms" "budget 10 ms" \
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
