#!/usr/bin/env bash
# Idle cost: the real program under Xvfb with music repeating (a 200 ms WAV
# cue on page 1, SDL's dummy output) and the page clock started at 10 s, set
# by the menu as a user would. CPU time (utime + stime of every thread, from
# /proc/PID/stat) over the measuring time, as a share of one core; the
# minimal Qt window, idle beside it over the same time, is the reference.
# Usage: idle_bench.sh BUILD_DIR   (PAVO_BENCH_IDLE_SECONDS, default 60)
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/screen_story.sh"
build=$(realpath "$1")
seconds=${PAVO_BENCH_IDLE_SECONDS:-60}
e2e_start_x 2>/dev/null
# Enough pages that the clock never reaches the end while measuring.
bench_story "$build" $((seconds / 10 + 3)) tone.wav
cp "$BENCH_DIR/../tests/fixtures/sounds/tone_200ms.wav" "$E2E_DIR/data/tone.wav"

cpu_ticks() { # PID — utime + stime in clock ticks
    local stat
    stat=$(cat "/proc/$1/stat") || e2e_fail "process $1 is gone"
    stat=${stat##*) }
    local -a f
    read -ra f <<<"$stat"
    # After "(comm) ": state is field 3 of stat, utime 14 and stime 15.
    echo $((f[11] + f[12]))
}

e2e_launch "$build/pavolinde" LANG=ja_JP.UTF-8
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

e2e_launch "$build/bench/minimal_window"
minimal_pid=$E2E_PID
e2e_wait_window '^minimal$' >/dev/null
sleep 1

hz=$(getconf CLK_TCK)
real0=$(cpu_ticks "$real_pid") minimal0=$(cpu_ticks "$minimal_pid")
threads0=$(thread_ns "$real_pid")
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
real1=$(cpu_ticks "$real_pid") minimal1=$(cpu_ticks "$minimal_pid")
threads1=$(thread_ns "$real_pid")
e2e_expect_running "$real_pid"

percent() { bench_calc "100 * ($1) / $hz / ($elapsed / 1000)"; }
real_pc=$(percent "$real1 - $real0")
minimal_pc=$(percent "$minimal1 - $minimal0")
echo "idle over $((elapsed / 1000)) s: pavolinde $((real1 - real0)) ticks ($real_pc % of a core, $turns page turns seen);" \
    "minimal window $((minimal1 - minimal0)) ticks ($minimal_pc %); $hz ticks/s"
# Where the time went, thread by thread: the program's own (window) thread
# is the one named after the program; SDL's audio thread mixes the music.
per_thread=$(awk -v s="$elapsed" 'NR == FNR {before[$1] = $3; next}
    {printf "%s %.1f %.4f\n", $2, ($3 - before[$1]) / 1e6, ($3 - before[$1]) / 1e4 / s}' \
    <(echo "$threads0") <(echo "$threads1"))
awk '{printf "  thread %-16s %7.1f ms on a CPU (%.3f %%)\n", $1, $2, $3}' <<<"$per_thread"
thread_pc() { awk -v name="$1" '$1 ~ name {pc += $3} END {printf "%.4f", pc}' <<<"$per_thread"; }
own_pc=$(thread_pc '^pavolinde$')
audio_pc=$(thread_pc '^SDLAudio')
((seconds < 10 || turns > 0)) || e2e_fail "the page clock did not turn a page"
# The minimal window idles at next to nothing: the budget is the reference.
bench_result "Idle CPU, music repeating, page clock 10 s (over ${seconds} s), the window's thread" "$own_pc % of a core" \
    "budget 0.1 % (minimal Qt window, whole: $minimal_pc %)" "$(bench_calc "$own_pc / 0.1")" 1
bench_result "  beside it: SDL's audio thread (mixing the music)" "$audio_pc % of a core" \
    "the whole program's budget 0.5 %" "$(bench_calc "$audio_pc / 0.5")"
bench_result "  the whole program, every thread" "$real_pc % of a core" \
    "budget 0.5 % (minimal Qt window: $minimal_pc %)" "$(bench_calc "$real_pc / 0.5")" 1
exit 0
