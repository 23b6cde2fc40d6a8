# shellcheck shell=bash
# Listens to what the program plays through SDL's disk audio driver, which
# writes the device's output (44.1 kHz, 16 bit, stereo) to $capture: launch
# with SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$capture".

e2e_need sox
capture=$E2E_DIR/audio.raw
capture_bytes_per_second=$((44100 * 2 * 2))

# recent_level SECONDS — RMS amplitude (0..1) of the last SECONDS captured.
recent_level() {
    tail -c $(($1 * capture_bytes_per_second / 10 * 10)) "$capture" >"$E2E_DIR/recent.raw"
    sox -t raw -r 44100 -e signed -b 16 -c 2 "$E2E_DIR/recent.raw" -n stat 2>&1 |
        awk '/RMS +amplitude/ {print $3}'
}

# audible SECONDS [LEVEL] — whether the last SECONDS are louder than LEVEL
# (0.05 unless given).
audible() {
    awk -v level="$(recent_level "$1")" -v least="${2:-0.05}" 'BEGIN {exit !(level > least)}'
}
