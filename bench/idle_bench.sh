#!/usr/bin/env bash
# Idle cost: the real program under Xvfb with music repeating (a 200 ms WAV
# cue on page 1, SDL's dummy output) and the page clock started at 10 s, set
# by the menu as a user would. CPU time (utime + stime of every thread, from
# /proc/PID/stat) over the measuring time, as a share of one core, and each
# thread's; the bare Qt window, idle beside it over the same time, is shown
# beside. These figures have no budget.
# Usage: idle_bench.sh BUILD_DIR   (PAVO_BENCH_IDLE_SECONDS, default 30)
set -euo pipefail
BENCH_BUILD=$(realpath "$1")
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/screen_story.sh"
seconds=${PAVO_BENCH_IDLE_SECONDS:-30}
e2e_start_x 2>/dev/null
# Enough pages that the clock never reaches the end while measuring.
bench_story "$E2E_DIR/story" $((seconds / 10 + 3)) tone.wav
cp "$BENCH_DIR/../tests/fixtures/sounds/tone_200ms.wav" "$E2E_DIR/story/data/tone.wav"

e2e_launch "$BENCH_BUILD/pavolinde" LANG=ja_JP.UTF-8 -- "$E2E_DIR/story"
real_pid=$E2E_PID
wid=$(e2e_wait_window '^pavoLinde$')
read -r x _ < <(e2e_window_origin "$wid")
# A column of the picture right of where the minimal window will stand.
column=$((x + 2 + 620))
deadline=$(_e2e_deadline 10)
until bench_band_in_column "$column"; do
    _e2e_before "$deadline" || e2e_fail "page 1 is not on screen (column $column)"
    sleep 0.1
done
menu_pick "$wid" w z # １０秒
menu_pick "$wid" v y # 開始

thread_ns() { # PID — "tid name ns-on-cpu" for each thread (schedstat: ns precision)
    local task name ns
    for task in /proc/"$1"/task/*; do
        name=$(cat "$task/comm" 2>/dev/null) || continue
        read -r ns _ <"$task/schedstat" || continue
        echo "${task##*/} ${name// /_} $ns"
    done
}

e2e_launch "$BENCH_BUILD/bench/minimal_window"
minimal_pid=$E2E_PID
e2e_wait_window '^minimal$' >/dev/null
sleep 1

threads0=$(thread_ns "$real_pid") minimal0=$(thread_ns "$minimal_pid")
start=$(_e2e_now_ms)
# Watch the page turns on the way: the band shows on odd pages only.
turns=0 shown=1
end=$((start + seconds * 1000))
while (($(_e2e_now_ms) < end)); do
    sleep 1
    now=0
    bench_band_in_column "$column" && now=1
    ((now != shown)) && turns=$((turns + 1))
    shown=$now
done
elapsed=$(($(_e2e_now_ms) - start))
threads1=$(thread_ns "$real_pid") minimal1=$(thread_ns "$minimal_pid")
e2e_expect_running "$real_pid"
((seconds < 10 || turns > 0)) || e2e_fail "the page clock did not turn a page"

# Each thread's share of a core over the time: "tid name ms percent".
per_thread() { # BEFORE AFTER
    awk -v s="$elapsed" 'NR == FNR {before[$1] = $3; next}
        {printf "%s %s %.1f %.4f\n", $1, $2, ($3 - before[$1]) / 1e6, ($3 - before[$1]) / 1e4 / s}' \
        <(echo "$1") <(echo "$2")
}
real_threads=$(per_thread "$threads0" "$threads1")
bare_threads=$(per_thread "$minimal0" "$minimal1")
echo "idle over $((elapsed / 1000)) s, $turns page turns seen; pavolinde's threads:"
awk '{printf "  thread %-8s %-16s %7.1f ms on a CPU (%.3f %%)\n", $1, $2, $3, $4}' <<<"$real_threads"
share() { # FIELD REGEX THREADS — the summed share of the threads whose tid (1) or name (2) matches
    awk -v f="$1" -v re="$2" '$f ~ re {pc += $4} END {printf "%.4f", pc}' <<<"$3"
}
own_pc=$(share 1 "^$real_pid\$" "$real_threads") # the main thread: the window's
audio_pc=$(share 2 '^SDLAudio' "$real_threads")
real_pc=$(share 1 . "$real_threads")
bare_pc=$(share 1 . "$bare_threads")
echo "bare window, every thread: $bare_pc % of a core"
# The bare window idles at next to nothing: no ratio when it took no time at all.
ratio() { awk -v m="$1" -v b="$bare_pc" 'BEGIN {if (b > 0) printf "%.4g\n", m / b}'; }
bench_result "Idle CPU, music repeating, page clock 10 s (over ${seconds} s): the window's thread" \
    "$own_pc % of a core" "bare Qt window idle beside it, every thread $bare_pc %" "$(ratio "$own_pc")"
bench_result "  SDL's audio thread (mixing the music)" "$audio_pc % of a core" \
    "bare Qt window, every thread $bare_pc %" "$(ratio "$audio_pc")"
bench_result "  the whole program, every thread" "$real_pc % of a core" \
    "bare Qt window, every thread $bare_pc %" "$(ratio "$real_pc")"
exit 0
