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
# The 1 MB MIDI cue in instructions, each thread apart: callgrind counts on
# the window's (main) thread the cue of a file read ahead after a short song
# (MeasuredCue) and after another 1 MB song (MeasuredCueAfterSong), on
# the read-ahead worker the two checks ahead (CheckFileAhead), and on
# SDL's audio thread the songs replaced, freed at the next song's first
# render (FreeRetiredPlayer). The synthesizer's loading and its rendering
# are not counted.
if command -v valgrind >/dev/null; then
    out=$(mktemp -d)
    SDL_AUDIODRIVER=dummy valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file="$out/cue" \
        --toggle-collect='*MeasuredCue*' --toggle-collect='*CheckFileAhead*' \
        --toggle-collect='*FreeRetiredPlayer*' \
        "$build/bench/sound_open_bench" "$sounds" --cue-only >/dev/null 2>&1 ||
        { echo "sound_open_bench failed under callgrind" >&2; exit 1; }
    total_of() { callgrind_annotate "$1" 2>/dev/null | awk '/PROGRAM TOTALS/ && !n++ {gsub(",", "", $1); print $1}'; }
    inclusive_of() { # FILE FUNCTION
        callgrind_annotate --inclusive=yes "$1" 2>/dev/null |
            awk -v f="::$2(" 'index($0, f) && !n++ {gsub(",", "", $1); print $1}'
    }
    cue=$(inclusive_of "$out/cue-01" MeasuredCue)
    after_song=$(inclusive_of "$out/cue-01" MeasuredCueAfterSong)
    ahead=0 freed=0
    for part in "$out"/cue-*; do
        [[ $part == "$out/cue-01" ]] && continue
        part_ir=$(total_of "$part")
        [[ $part_ir =~ ^[0-9]+$ ]] || part_ir=0 # a thread that ran none of it
        part_freed=$(inclusive_of "$part" FreeRetiredPlayer)
        [[ $part_freed =~ ^[0-9]+$ ]] || part_freed=0
        freed=$((freed + part_freed))
        ahead=$((ahead + part_ir - part_freed))
    done
    ahead=$((ahead / 2)) # two checks ahead, one a cue
    rm -rf "$out"
    [[ -n $cue && -n $after_song && $ahead -gt 0 ]] || { echo "no instruction count for the MIDI cue" >&2; exit 1; }
    echo "1 MB MIDI cue in instructions: window's thread $(bench_calc "$cue / 1e6") M after a short song," \
        "$(bench_calc "$after_song / 1e6") M after a 1 MB song; check ahead $(bench_calc "$ahead / 1e6") M;" \
        "songs replaced, freed on the audio thread $(bench_calc "$freed / 1e6") M"
    bench_result "Sound cue, 1 MB MIDI read ahead, in instructions of the window's thread (callgrind)" \
        "$(bench_calc "$cue / 1e6") M Ir" "budget 5 M Ir" "$(bench_calc "$cue / 5e6")" 1
    bench_result "  the same cue after another 1 MB song (callgrind)" \
        "$(bench_calc "$after_song / 1e6") M Ir" "budget 5 M Ir" "$(bench_calc "$after_song / 5e6")" 1
    bench_result "  its check ahead on the read-ahead worker (callgrind)" \
        "$(bench_calc "$ahead / 1e6") M Ir" "budget 5 M Ir" "$(bench_calc "$ahead / 5e6")"
    bench_result "  the cue over every thread: the window's and the worker's (callgrind)" \
        "$(bench_calc "($cue + $ahead) / 1e6") M Ir" "budget 5 M Ir" "$(bench_calc "($cue + $ahead) / 5e6")"
    bench_result "  the songs replaced, freed on SDL's audio thread at the next song's first render (callgrind)" \
        "$(bench_calc "$freed / 1e6") M Ir" "budget 5 M Ir" "$(bench_calc "$freed / 5e6")"
    bench_result "  the cue after another 1 MB song over every thread: window's, worker's, audio thread's (callgrind)" \
        "$(bench_calc "($after_song + $ahead + $freed) / 1e6") M Ir" "budget 5 M Ir" \
        "$(bench_calc "($after_song + $ahead + $freed) / 5e6")"
fi
