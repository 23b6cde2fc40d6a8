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
