# shellcheck shell=bash
# Helpers for end-to-end tests: they run a real program in a private Xvfb
# server, find its windows, type keys into it and read pixels off the screen.
#
#   source "$(dirname "$0")/lib.sh"
#   e2e_start_x                               # Xvfb, $DISPLAY, $E2E_DIR (cwd of the program)
#   e2e_copy_story "$E2E_ROOT/demo/data"      # -> $E2E_DIR/data
#   e2e_launch "$1" SOME_VAR=value            # program runs in $E2E_DIR
#   wid=$(e2e_wait_window '^pavolinde')       # waits, prints the window id
#   e2e_focus "$wid"; e2e_key Right
#   read -r x y < <(e2e_window_origin "$wid")
#   e2e_wait_pixel $((x + 10)) $((y + 40)) 245,182,201 12
#   e2e_key Escape; e2e_wait_exit 10          # (a key that ends it) sets $E2E_STATUS
#   [[ $E2E_STATUS == 0 ]] || e2e_fail "exit status $E2E_STATUS"
#   e2e_pass
#
# Rules of use:
# - Call e2e_launch and e2e_wait_exit directly, never inside $( ): they keep
#   the program's PID and exit status in this shell.
# - e2e_fail works anywhere, also inside $( ): the whole test stops.
# - A test whose tools are missing (e2e_need) or that cannot run here
#   (e2e_skip) ends with status 77, which ctest counts as skipped.
# - Do not replace the EXIT trap; add clean-up steps with e2e_on_exit.
# - Without a window manager, keys only reach the window that has the input
#   focus: call e2e_focus before e2e_key (a message box needs it too).
# - On failure the test's folder is kept and its path printed: it holds the
#   program's logs, the Xvfb log and a screenshot fail.png; the program's
#   stdout/stderr are printed too.
# - Without a window manager a Qt main window opens at screen (0,0) and its
#   menu bar is part of the X window: e2e_window_origin is the top of the menu
#   bar; e2e_find_row finds where a picture of a known colour starts below it.
# - Menus and message boxes are further top-level windows: e2e_wait_other_window
#   finds them (a Qt box by its title too, e.g. '^情報$'); e2e_click clicks.
#
# Settings (environment): E2E_KEEP=1 keeps $E2E_DIR even after a pass;
# E2E_TIMEOUT (default 10) is the default timeout in seconds of the waits.
# Timeouts are in seconds and may have a fraction (0.5).
#
# Needs: Xvfb (xvfb), xdotool, xwininfo (x11-utils), import/convert (imagemagick);
# without one of them the test is skipped.

# shellcheck disable=SC2034 # for the tests that source this file
E2E_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
E2E_TIMEOUT=${E2E_TIMEOUT:-10}
E2E_DIR=
E2E_PID=
E2E_STATUS=
E2E_STDOUT=
E2E_STDERR=
E2E_LAUNCHES=0
_E2E_MAIN_PID=$$
_E2E_XVFB_PID=
_E2E_WATCHDOG_PID=
_E2E_FAILED=0
_E2E_ON_EXIT=()

# ---------------------------------------------------------------- outcome

# e2e_fail MESSAGE... — prints the message, saves a screenshot, ends the test with status 1.
e2e_fail() {
    echo "E2E FAIL: $*" >&2
    if [[ -n ${DISPLAY:-} && -n $E2E_DIR && -d $E2E_DIR ]]; then
        local shot=$E2E_DIR/.e2e/fail.png
        if import -silent -window root "$shot" 2>/dev/null; then
            echo "E2E screenshot: $shot" >&2
        fi
    fi
    if [[ $BASHPID != "$_E2E_MAIN_PID" ]]; then
        # Inside $( ) or a pipeline: stop the test's own shell too.
        [[ -n $E2E_DIR ]] && : >"$E2E_DIR/.e2e/failed"
        kill -USR1 "$_E2E_MAIN_PID" 2>/dev/null
        exit 1
    fi
    _E2E_FAILED=1
    exit 1
}

# e2e_skip REASON... — ends the test as skipped (status 77: ctest says so,
# and scripts/test fails on it). Call it directly, not inside $( ).
e2e_skip() {
    echo "E2E SKIP: $(basename "$0"): $*" >&2
    exit 77
}

# e2e_need TOOL... — skips the test unless every TOOL is on the PATH.
e2e_need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || e2e_skip "$tool is not installed"
    done
}

# e2e_pass — ends the test with status 0.
e2e_pass() {
    echo "E2E PASS: $(basename "$0")"
    exit 0
}

# e2e_on_exit COMMAND — runs COMMAND (with eval) when the test ends, before the clean-up.
e2e_on_exit() {
    _E2E_ON_EXIT+=("$1")
}

_e2e_note() {
    echo "e2e: $*" >&2
}

_e2e_now_ms() {
    local t=${EPOCHREALTIME/[.,]/}
    echo $((10#$t / 1000))
}

# _e2e_deadline SECONDS — the time in ms SECONDS (may have a fraction: 0.5) from now.
_e2e_deadline() {
    local whole=${1%%.*} frac=000
    [[ $1 == *.* ]] && frac=${1#*.}000
    [[ $whole =~ ^[0-9]*$ && ${frac:0:3} =~ ^[0-9]{3}$ ]] || e2e_fail "not a timeout in seconds: $1"
    echo $(($(_e2e_now_ms) + 10#${whole:-0} * 1000 + 10#${frac:0:3}))
}

_e2e_before() { # DEADLINE-MS — true while the deadline has not passed
    (($(_e2e_now_ms) < $1))
}

_e2e_cleanup() {
    local status=$?
    trap - EXIT
    [[ -n $E2E_DIR && -e $E2E_DIR/.e2e/failed ]] && _E2E_FAILED=1
    ((status != 0 && status != 77)) && _E2E_FAILED=1
    local cmd
    for cmd in "${_E2E_ON_EXIT[@]}"; do
        eval "$cmd" || true
    done
    # Programs still running.
    if [[ -n $E2E_DIR && -f $E2E_DIR/.e2e/pids ]]; then
        local pid
        while read -r pid; do
            kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null
        done <"$E2E_DIR/.e2e/pids"
    fi
    if [[ -n $_E2E_XVFB_PID ]]; then
        kill -TERM "$_E2E_XVFB_PID" 2>/dev/null
        wait "$_E2E_XVFB_PID" 2>/dev/null
    fi
    if [[ -n $_E2E_WATCHDOG_PID ]]; then
        kill -TERM "$_E2E_WATCHDOG_PID" 2>/dev/null
        wait "$_E2E_WATCHDOG_PID" 2>/dev/null
    fi
    if [[ -n $E2E_DIR && -d $E2E_DIR ]]; then
        if ((_E2E_FAILED)); then
            _e2e_dump_logs
            echo "E2E kept the test folder: $E2E_DIR" >&2
        elif [[ ${E2E_KEEP:-0} == 1 ]]; then
            echo "E2E kept the test folder: $E2E_DIR" >&2
        else
            rm -rf "$E2E_DIR"
        fi
    fi
    exit "$status"
}

_e2e_dump_logs() {
    local f
    for f in "$E2E_DIR"/.e2e/*.stdout "$E2E_DIR"/.e2e/*.stderr; do
        [[ -s $f ]] || continue
        echo "---- $(basename "$f") (last 40 lines)" >&2
        tail -n 40 "$f" >&2
    done
}

# ---------------------------------------------------------------- the X server

# e2e_start_x — starts Xvfb (1024x768x24 or $E2E_SCREEN, black background, no window manager) on a free display,
# exports DISPLAY, creates $E2E_DIR and arranges that all of it goes at exit.
e2e_start_x() {
    e2e_need Xvfb xdotool xwininfo import convert
    E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/e2e.XXXXXX")
    mkdir -p "$E2E_DIR/.e2e"
    : >"$E2E_DIR/.e2e/pids"
    trap _e2e_cleanup EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM HUP
    trap '_E2E_FAILED=1; exit 1' USR1

    local fdfile=$E2E_DIR/.e2e/displayfd
    : >"$fdfile"
    # Xvfb picks a free display itself and writes its number to the file.
    Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN:-1024x768x24}" -br -nolisten tcp -noreset \
        3>"$fdfile" </dev/null >"$E2E_DIR/.e2e/xvfb.log" 2>&1 &
    _E2E_XVFB_PID=$!

    # If this shell is killed outright (no trap runs), take Xvfb and the
    # programs down with it.
    (
        trap 'exit 0' TERM
        while kill -0 "$_E2E_MAIN_PID" 2>/dev/null; do sleep 1 & wait $!; done
        kill -KILL "$_E2E_XVFB_PID" 2>/dev/null
        while read -r pid; do kill -KILL "$pid" 2>/dev/null; done <"$E2E_DIR/.e2e/pids"
        rm -rf "$E2E_DIR"
    ) </dev/null >/dev/null 2>&1 &
    _E2E_WATCHDOG_PID=$!

    local deadline number=
    deadline=$(_e2e_deadline "$E2E_TIMEOUT")
    while :; do
        number=$(<"$fdfile")
        [[ $number == *[0-9]* ]] && break
        kill -0 "$_E2E_XVFB_PID" 2>/dev/null ||
            e2e_fail "Xvfb did not start: $(tail -n 5 "$E2E_DIR/.e2e/xvfb.log")"
        _e2e_before "$deadline" || e2e_fail "Xvfb did not report a display in ${E2E_TIMEOUT}s"
        sleep 0.05
    done
    export DISPLAY=":${number//[^0-9]/}"
    xwininfo -root >/dev/null 2>&1 ||
        e2e_fail "cannot reach the X server on $DISPLAY"
    _e2e_note "Xvfb on $DISPLAY, folder $E2E_DIR"
}

# ---------------------------------------------------------------- programs

# e2e_copy_story DIR — copies a story folder to $E2E_DIR/data.
e2e_copy_story() {
    [[ -d $1 ]] || e2e_fail "no story folder $1"
    rm -rf "$E2E_DIR/data"
    cp -R "$1" "$E2E_DIR/data"
}

# e2e_launch BINARY [VAR=value...] [-- ARG...] — runs BINARY with the given
# environment and arguments in the background, in $E2E_DIR. Sets E2E_PID,
# E2E_STDOUT, E2E_STDERR. Unless given, QT_QPA_PLATFORM=xcb and
# SDL_AUDIODRIVER=dummy (or the caller's SDL_AUDIODRIVER).
e2e_launch() {
    [[ $BASHPID == "$_E2E_MAIN_PID" ]] || e2e_fail "call e2e_launch directly, not inside \$( )"
    [[ -n $E2E_DIR ]] || e2e_fail "e2e_launch before e2e_start_x"
    local binary=$1
    shift
    local -a vars=() args=()
    while (($#)); do
        if [[ $1 == -- ]]; then
            shift
            args=("$@")
            break
        fi
        [[ $1 == *=* ]] || e2e_fail "e2e_launch: '$1' is not VAR=value (program arguments go after --)"
        vars+=("$1")
        shift
    done
    [[ -x $binary ]] || e2e_fail "not an executable program: $binary"
    E2E_LAUNCHES=$((E2E_LAUNCHES + 1))
    local name
    name=$(basename "$binary").$E2E_LAUNCHES
    E2E_STDOUT=$E2E_DIR/.e2e/$name.stdout
    E2E_STDERR=$E2E_DIR/.e2e/$name.stderr
    E2E_STATUS=
    (
        cd "$E2E_DIR" || exit 127
        exec env QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" \
            "${vars[@]}" "$binary" "${args[@]}"
    ) </dev/null >"$E2E_STDOUT" 2>"$E2E_STDERR" &
    E2E_PID=$!
    echo "$E2E_PID" >>"$E2E_DIR/.e2e/pids"
    _e2e_note "launched $binary as $E2E_PID"
}

_e2e_running() { # PID — true while the process exists and is not a zombie
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [[ ${stat:0:1} != Z ]]
}

# e2e_wait_exit [TIMEOUT] [PID] — waits for the program (default: the last
# launched) to end; sets and prints E2E_STATUS. On timeout the program is
# killed and the test fails.
e2e_wait_exit() {
    [[ $BASHPID == "$_E2E_MAIN_PID" ]] || e2e_fail "call e2e_wait_exit directly, not inside \$( )"
    local timeout=${1:-$E2E_TIMEOUT} pid=${2:-$E2E_PID}
    [[ -n $pid ]] || e2e_fail "e2e_wait_exit: nothing was launched"
    local deadline
    deadline=$(_e2e_deadline "$timeout")
    while _e2e_running "$pid"; do
        if ! _e2e_before "$deadline"; then
            kill -KILL "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
            e2e_fail "the program ($pid) did not end within ${timeout}s"
        fi
        sleep 0.05
    done
    E2E_STATUS=0
    wait "$pid" || E2E_STATUS=$?
    echo "$E2E_STATUS"
}

# e2e_expect_running [PID] — fails unless the program (default: the last launched) still runs.
e2e_expect_running() {
    local pid=${1:-$E2E_PID}
    _e2e_running "$pid" || e2e_fail "the program ($pid) is no longer running"
}

# ---------------------------------------------------------------- windows

# e2e_window_name WID — the window's title, UTF-8 (_NET_WM_NAME, else WM_NAME).
e2e_window_name() {
    xdotool getwindowname "$1" 2>/dev/null
}

# e2e_find_windows REGEX — prints the ids of the visible top-level windows
# whose title matches REGEX (extended, case-insensitive), bottom to top.
# UTF-8 titles match both when the program sets _NET_WM_NAME (as Qt does) and
# when it only sets a COMPOUND_TEXT WM_NAME.
e2e_find_windows() {
    local re=$1 root wid
    root=$(xwininfo -root 2>/dev/null | awk '/Window id:/ && !n++ {print $4}')
    local -A by_wm_name=()
    for wid in $(xdotool search --onlyvisible --maxdepth 1 --name "$re" 2>/dev/null); do
        by_wm_name[$wid]=1
    done
    for wid in $(xdotool search --onlyvisible --maxdepth 1 --name '' 2>/dev/null); do
        ((wid == root)) && continue
        if [[ -n ${by_wm_name[$wid]:-} ]] ||
            e2e_window_name "$wid" | grep -iE -- "$re" >/dev/null; then
            echo "$wid"
        fi
    done
}

# e2e_wait_window REGEX [TIMEOUT] — waits for a visible top-level window whose
# title matches REGEX; prints its id (the topmost one if several match).
e2e_wait_window() {
    local re=$1 timeout=${2:-$E2E_TIMEOUT}
    local deadline ids
    deadline=$(_e2e_deadline "$timeout")
    while :; do
        ids=$(e2e_find_windows "$re")
        if [[ -n $ids ]]; then
            tail -n 1 <<<"$ids"
            return 0
        fi
        _e2e_before "$deadline" || e2e_fail "no window named /$re/ within ${timeout}s (windows: $(_e2e_window_list))"
        sleep 0.1
    done
}

# e2e_wait_other_window WID [REGEX] [TIMEOUT] — waits for a visible top-level
# window other than WID (a message box, a dialog), optionally with a title
# matching REGEX; prints its id.
e2e_wait_other_window() {
    local main=$1 re=${2:-} timeout=${3:-$E2E_TIMEOUT}
    local deadline wid found
    deadline=$(_e2e_deadline "$timeout")
    while :; do
        found=
        for wid in $(e2e_find_windows "$re"); do
            [[ $wid != "$main" ]] && found=$wid
        done
        if [[ -n $found ]]; then
            echo "$found"
            return 0
        fi
        _e2e_before "$deadline" || e2e_fail "no second window /$re/ within ${timeout}s (windows: $(_e2e_window_list))"
        sleep 0.1
    done
}

_e2e_window_list() {
    local wid out=
    for wid in $(e2e_find_windows ''); do
        out+="$wid \"$(e2e_window_name "$wid")\"; "
    done
    echo "${out:-none}"
}

_e2e_viewable() { # WID
    xwininfo -id "$1" 2>/dev/null | grep 'Map State: IsViewable' >/dev/null
}

# e2e_wait_window_gone WID [TIMEOUT] — waits until the window is unmapped or destroyed.
e2e_wait_window_gone() {
    local wid=$1 timeout=${2:-$E2E_TIMEOUT}
    local deadline
    deadline=$(_e2e_deadline "$timeout")
    while _e2e_viewable "$wid"; do
        _e2e_before "$deadline" || e2e_fail "window $wid ($(e2e_window_name "$wid")) still shown after ${timeout}s"
        sleep 0.1
    done
}

# e2e_window_origin WID — prints "x y": the screen position of the first pixel
# inside the window (inside its X border; a menu bar of the window is included).
e2e_window_origin() {
    xwininfo -id "$1" 2>/dev/null | awk '
        /Absolute upper-left X:/ {x = $4}
        /Absolute upper-left Y:/ {y = $4}
        /Border width:/ {b = $3}
        END {if (x == "" || y == "") exit 1; print x + b, y + b}' ||
        e2e_fail "no window $1"
}

# e2e_window_size WID — prints "width height".
e2e_window_size() {
    xwininfo -id "$1" 2>/dev/null | awk '
        /^ *Width:/ {w = $2}
        /^ *Height:/ {h = $2}
        END {if (w == "" || h == "") exit 1; print w, h}' ||
        e2e_fail "no window $1"
}

# e2e_focus WID — gives WID the keyboard focus (there is no window manager).
e2e_focus() {
    local wid=$1
    _e2e_viewable "$wid" || e2e_fail "cannot focus window $wid: not shown"
    xdotool windowraise "$wid" 2>/dev/null
    timeout 5 xdotool windowfocus --sync "$wid" 2>/dev/null ||
        e2e_fail "window $wid did not take the focus"
}

# e2e_key KEY... — types keys (xdotool names: Return, Escape, Right, ctrl+q,
# alt+f, ...) into the focused window.
e2e_key() {
    xdotool key --clearmodifiers --delay 60 "$@" || e2e_fail "xdotool key $* failed"
    sleep 0.1
}

# e2e_click X Y [BUTTON] — clicks at screen position X,Y.
e2e_click() {
    xdotool mousemove --sync "$1" "$2" click "${3:-1}" || e2e_fail "click at $1,$2 failed"
    sleep 0.1
}

# ---------------------------------------------------------------- the screen

# e2e_screenshot FILE — saves the whole screen (PNG by the file's extension).
e2e_screenshot() {
    import -silent -window root "$1" || e2e_fail "screenshot to $1 failed"
}

# e2e_pixel X Y — prints the colour at screen position X,Y as r,g,b (0-255).
e2e_pixel() {
    local rgb
    rgb=$(import -silent -window root -crop "1x1+$1+$2" +repage -depth 8 rgb:- 2>/dev/null |
        od -An -tu1 | xargs)
    [[ $rgb =~ ^[0-9]+\ [0-9]+\ [0-9]+$ ]] || e2e_fail "cannot read the pixel at $1,$2"
    echo "${rgb// /,}"
}

# e2e_colour_near R,G,B R,G,B [TOLERANCE] — true when no channel differs by more than TOLERANCE (default 8).
e2e_colour_near() {
    local -a a b
    IFS=, read -ra a <<<"$1"
    IFS=, read -ra b <<<"$2"
    local tol=${3:-8} i d
    for i in 0 1 2; do
        d=$((a[i] - b[i]))
        ((d < 0)) && d=$((-d))
        ((d <= tol)) || return 1
    done
}

# e2e_wait_pixel X Y R,G,B [TOLERANCE] [TIMEOUT] — waits until the colour at
# X,Y is within TOLERANCE (default 8) of R,G,B in every channel.
e2e_wait_pixel() {
    local x=$1 y=$2 want=$3 tol=${4:-8} timeout=${5:-$E2E_TIMEOUT}
    local deadline seen
    deadline=$(_e2e_deadline "$timeout")
    while :; do
        seen=$(e2e_pixel "$x" "$y")
        e2e_colour_near "$seen" "$want" "$tol" && return 0
        _e2e_before "$deadline" || e2e_fail "pixel $x,$y is $seen, not $want (±$tol) after ${timeout}s"
        sleep 0.1
    done
}

# e2e_count_pixels X Y W H R,G,B [TOLERANCE] — prints how many pixels of the
# screen rectangle are within TOLERANCE (default 8) of R,G,B: e.g. to see
# whether text of a colour is drawn in an area.
e2e_count_pixels() {
    local x=$1 y=$2 w=$3 h=$4 want=$5 tol=${6:-8}
    import -silent -window root -crop "${w}x${h}+$x+$y" +repage -depth 8 rgb:- 2>/dev/null |
        od -An -v -tu1 -w3 |
        awk -v want="$want" -v tol="$tol" '
            BEGIN {split(want, c, ",")}
            function near(v, t) {return (v - t <= tol && t - v <= tol)}
            near($1, c[1]) && near($2, c[2]) && near($3, c[3]) {n++}
            END {print n + 0}'
}

# e2e_find_row X Y0 Y1 R,G,B [TOLERANCE] — prints the first screen row y from
# Y0 to Y1 (both included) where the pixel in column X is within TOLERANCE
# (default 8) of R,G,B: e.g. where a picture starts below a menu bar. Fails if
# there is none.
e2e_find_row() {
    local x=$1 y0=$2 y1=$3 want=$4 tol=${5:-8} row
    ((y1 >= y0)) || e2e_fail "e2e_find_row: empty range $y0..$y1"
    row=$(import -silent -window root -crop "1x$((y1 - y0 + 1))+$x+$y0" +repage -depth 8 rgb:- 2>/dev/null |
        od -An -v -tu1 -w3 |
        awk -v want="$want" -v tol="$tol" -v y0="$y0" '
            BEGIN {split(want, c, ",")}
            function near(v, t) {return (v - t <= tol && t - v <= tol)}
            near($1, c[1]) && near($2, c[2]) && near($3, c[3]) {print y0 + NR - 1; exit}')
    [[ -n $row ]] || e2e_fail "no pixel near $want in column $x, rows $y0..$y1"
    echo "$row"
}
