#!/usr/bin/env bash
# Resident memory of the real program once page 1 is on screen (a 2-page
# story: both 640×480 panes hold a picture), against the minimal Qt window,
# for a story without sound, with a WAV and with a MIDI cue on page 1 (the
# music module is loaded only for a story with sound, the synthesizer and its
# soundfont only for one with MIDI);
# then a 3-page story whose pages 2 and 3 are 7680×4320 pictures (one
# preloaded, one read ahead) against the same story with 640×480 ones.
# VmRSS and VmHWM from /proc/PID/status, 1.5 s after the first paint; medians.
# Usage: memory_bench.sh BUILD_DIR   (PAVO_BENCH_MEMORY_RUNS, default 3)
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/screen_story.sh"
build=$(realpath "$1")
runs=${PAVO_BENCH_MEMORY_RUNS:-3}
e2e_start_x 2>/dev/null
mkdir -p "$E2E_DIR/data"
cp "$BENCH_DIR/../demo/data/bgm1.wav" "$E2E_DIR/data/music.wav"
cp "$BENCH_DIR/../demo/data/bgm2.mid" "$E2E_DIR/data/music.mid"

memory_kb() { # PROGRAM COLOUR RUN — prints "rss hwm" in kB
    local out
    out=$(cd "$E2E_DIR" && env QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy LANG=ja_JP.UTF-8 \
        "$build/bench/first_paint" --column 400 --colour "$2" --run "$3" --hold 1500 -- "$1" \
        2>"$E2E_DIR/.e2e/first_paint.err") ||
        e2e_fail "first_paint: $(cat "$E2E_DIR/.e2e/first_paint.err")"
    [[ $out =~ vmrss_kb=([0-9]+)\ vmhwm_kb=([0-9]+) ]] || e2e_fail "no memory figures: $out"
    echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
}

mib() { bench_calc "$1 / 1024"; }
min_rss=() min_hwm=()
declare -A real_rss=() real_hwm=()
cues=(off music.wav music.mid)
for ((i = 0; i < runs; i++)); do
    for cue in "${cues[@]}"; do
        bench_story "$build" 2 "$cue"
        read -r rss hwm < <(memory_kb "$build/pavolinde" "$BENCH_BAND" 40)
        real_rss[$cue]+="$rss " real_hwm[$cue]+="$hwm "
    done
    read -r rss hwm < <(memory_kb "$build/bench/minimal_window" 0,0,0 200)
    min_rss+=("$rss") min_hwm+=("$hwm")
done
mr=$(bench_median "${min_rss[@]}") mh=$(bench_median "${min_hwm[@]}")
echo "minimal window (MiB, median of $runs): VmRSS $(mib "$mr"), VmHWM $(mib "$mh")"
declare -A kind=([off]="no sound" [music.wav]="a WAV cue" [music.mid]="a MIDI cue")
declare -A limit=([off]=1.3 [music.wav]=1.6 [music.mid]="")
for cue in "${cues[@]}"; do
    # shellcheck disable=SC2206 # the sizes are numbers
    rss_runs=(${real_rss[$cue]}) hwm_runs=(${real_hwm[$cue]})
    rr=$(bench_median "${rss_runs[@]}") rh=$(bench_median "${hwm_runs[@]}")
    echo "memory after start-up, story with ${kind[$cue]} (MiB, median of $runs): VmRSS $(mib "$rr")," \
        "VmHWM $(mib "$rh")"
    bench_result "Resident memory after start-up, story with ${kind[$cue]} (VmRSS)" "$(mib "$rr") MiB" \
        "minimal Qt window $(mib "$mr") MiB" "$(bench_calc "$rr / $mr")" "${limit[$cue]}"
    bench_result "  its peak (VmHWM)" "$(mib "$rh") MiB" "minimal Qt window $(mib "$mh") MiB" \
        "$(bench_calc "$rh / $mh")"
done
# Pages 2 and 3 at 8K: the preloaded pane and the read-ahead hold them.
bench_story "$build" 3
cp "$E2E_DIR/data/p2.jpg" "$E2E_DIR/data/p3.jpg"
sed -i '13s/.*/p3.jpg\r/' "$E2E_DIR/data/data.txt" # page 3's picture
small=() large=()
for ((i = 0; i < runs; i++)); do
    read -r rss _ < <(memory_kb "$build/pavolinde" "$BENCH_BAND" 40)
    small+=("$rss")
done
for page in 2 3; do
    "$build/bench/bench_picture" "$E2E_DIR/data/p$page.jpg" 7680 4320 "$page" || e2e_fail "bench_picture failed"
done
for ((i = 0; i < runs; i++)); do
    read -r rss _ < <(memory_kb "$build/pavolinde" "$BENCH_BAND" 40)
    large+=("$rss")
done
sr=$(bench_median "${small[@]}") lr=$(bench_median "${large[@]}")
echo "memory with pages 2 and 3 at 7680×4320: VmRSS $(mib "$lr") MiB; at 640×480: $(mib "$sr") MiB"
bench_result "Resident memory, pages 2 and 3 at 7680×4320 (VmRSS)" "$(mib "$lr") MiB" \
    "the same story at 640×480 $(mib "$sr") MiB" "$(bench_calc "$lr / $sr")" 1.3
exit 0
