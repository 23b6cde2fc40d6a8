#!/usr/bin/env bash
# Pictures at the limits: a story whose pages 1 and 2 are 7000 × 7000 pictures
# (49 million pixels, the most a picture may have) of noise at quality 100,
# progressive in 81 scans, 143 MB each. The player's start-up to page 1's
# first frame decodes both (page 1 and the preloaded page 2), and is held
# against `djpeg -dct float` of one of them run twice (a turn decodes one);
# its peak memory against djpeg's.
# Usage: limits_bench.sh BUILD_DIR   (PAVO_BENCH_LIMIT_RUNS, default 5)
set -euo pipefail
BENCH_BUILD=$(realpath "$1")
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/screen_story.sh"
runs=${PAVO_BENCH_LIMIT_RUNS:-5}
command -v cjpeg >/dev/null && command -v djpeg >/dev/null ||
    { echo "limits_bench: cjpeg and djpeg (libjpeg-turbo-progs) are not installed" >&2; exit 0; }
e2e_start_x 2>/dev/null
story=$E2E_DIR/limits
mkdir -p "$story/data"

# Noise, with the band first_paint looks for across rows 200 to 279.
python3 - "$story/noise.ppm" "$BENCH_BAND" <<'PY'
import os, sys
width = height = 7000
band = bytes(int(c) for c in sys.argv[2].split(",")) * width
with open(sys.argv[1], "wb") as out:
    out.write(b"P6\n%d %d\n255\n" % (width, height))
    for y in range(height):
        out.write(band if 200 <= y < 280 else os.urandom(width * 3))
PY
{
    echo "0,1,2: 0-0, 0, 1;"
    echo "0,1,2: 0-0, 1, 0;"
    for k in $(seq 1 63); do echo "0: $k-$k, 0, 0;"; done
    for c in 1 2; do
        for band in 1-8 9-16 17-24 25-32 33-40 41-48 49-56 57-63; do echo "$c: $band, 0, 0;"; done
    done
} >"$story/scans.txt"
cjpeg -quality 100 -sample 1x1 -scans "$story/scans.txt" "$story/noise.ppm" >"$story/data/a.jpg"
rm "$story/noise.ppm"
cp "$story/data/a.jpg" "$story/data/b.jpg"
bench_scenario "$story" 2 on a.jpg b.jpg
size=$(stat -c %s "$story/data/a.jpg")

djpeg_ms=() djpeg_kb=() start_ms=() start_kb=()
for ((i = 0; i < runs; i++)); do
    out=$("$BENCH_BUILD/bench/peak_of" djpeg -dct float -outfile /dev/null "$story/data/a.jpg")
    [[ $out =~ wall_ms=([0-9.]+)\ maxrss_kb=([0-9]+) ]] || e2e_fail "peak_of printed: $out"
    djpeg_ms+=("${BASH_REMATCH[1]}") djpeg_kb+=("${BASH_REMATCH[2]}")
    out=$(cd "$E2E_DIR" && env QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy LANG=ja_JP.UTF-8 \
        "$BENCH_BUILD/bench/first_paint" --column 400 --colour "$BENCH_BAND" --run 40 --hold 200 -- \
        "$BENCH_BUILD/pavolinde" "$story" 2>"$E2E_DIR/.e2e/first_paint.err") ||
        e2e_fail "first_paint: $(cat "$E2E_DIR/.e2e/first_paint.err")"
    [[ $out =~ first_paint_ms=([0-9.]+) ]] || e2e_fail "first_paint printed: $out"
    start_ms+=("${BASH_REMATCH[1]}")
    [[ $out =~ vmhwm_kb=([0-9]+) ]] || e2e_fail "no memory figures: $out"
    start_kb+=("${BASH_REMATCH[1]}")
done
echo "djpeg -dct float (ms) ${djpeg_ms[*]}; peak (kB) ${djpeg_kb[*]}"
echo "start-up to page 1 (ms) ${start_ms[*]}; VmHWM (kB) ${start_kb[*]}"
djpeg=$(bench_median "${djpeg_ms[@]}") djpeg_peak=$(bench_median "${djpeg_kb[@]}")
start=$(bench_median "${start_ms[@]}") start_peak=$(bench_median "${start_kb[@]}")
bench_result "Start-up at the picture limits: pages 1 and 2 of 49 Mpixels, 81 progressive scans, $((size / 1000000)) MB (Xvfb)" \
    "$start ms" "djpeg -dct float of one of them $djpeg ms (the start-up decodes two)" "$(bench_calc "$start / $djpeg")" 2
bench_result "  its peak resident memory (VmHWM)" "$(bench_mib "$start_peak") MiB" \
    "djpeg's $(bench_mib "$djpeg_peak") MiB" "$(bench_calc "$start_peak / $djpeg_peak")" 1.5
