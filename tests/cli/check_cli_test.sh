#!/usr/bin/env bash
# pavolinde --check from the command line, without a display: the demo story
# passes, a broken story is reported by line with exit status 1 in the lines
# compilers write (the scenario's path as given), --json gives the same
# findings as one object, and a folder without a scenario ends with status 2.
# Standard error stays empty for a clean story whatever the environment
# lacks, names cannot drive the terminal, and neither a long tail after
# `end` nor a long path breaks the check.
# Usage: check_cli_test.sh PROGRAM DEMO_FOLDER
set -euo pipefail
program=$(realpath "$1")
demo=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/pavo-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
check() { # ARGS... — runs the check without a display; sets out and status
    status=0
    out=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY "$program" --check "$@" 2>"$work/err") || status=$?
}

check "$demo"
[[ $status == 0 ]] || fail "the demo story: status $status: $out"
[[ $out == *"0 errors"* ]] || fail "the demo story: $out"
[[ ! -s $work/err ]] || fail "the demo story: standard error: $(cat "$work/err")"

# A clean UTF-8 story, checked with next to nothing in the environment (no
# display, no XDG_RUNTIME_DIR, no HOME): nothing on standard error.
mkdir -p "$work/utf8/data"
cp "$demo/data/haru.jpg" "$work/utf8/data/春.jpg"
cp "$demo/data/haru.jpg" "$work/utf8/data/b.jpg"
printf '%s\n' 春.jpg はる 2 3 on w b.jpg 1 2 3 on w end >"$work/utf8/data/data.txt"
status=0
out=$(cd "$work" && env -i PATH="$PATH" "$program" --check utf8 2>"$work/err") || status=$?
[[ $status == 0 ]] || fail "a clean UTF-8 story: status $status: $out"
[[ $out == "0 errors, 0 warnings; the scenario is UTF-8" ]] || fail "a clean UTF-8 story: $out"
[[ ! -s $work/err ]] || fail "a bare environment: standard error: $(cat "$work/err")"

# Page 2's picture is missing; page 3's cue is "ON".
mkdir -p "$work/story/data"
cp "$demo/data/haru.jpg" "$work/story/data/a.jpg"
printf '%s\r\n' a.jpg 1 2 3 on w gone.jpg 1 2 3 on w a.jpg 1 2 3 ON w end >"$work/story/data/data.txt"
check story
[[ $status == 1 ]] || fail "a missing picture: status $status: $out"
grep -q '^story/data/data.txt:7:1: error: .*data\\gone.jpg.* \[picture-missing\]$' <<<"$out" ||
    fail "no error on line 7: $out"
grep -q '^story/data/data.txt:17:1: warning: .* \[last-cue-unused\]$' <<<"$out" || fail "no warning on line 17: $out"
[[ $(tail -n 1 <<<"$out") == "1 error, "* ]] || fail "summary: $(tail -n 1 <<<"$out")"
# Given absolute, the path is absolute; from the story's folder, data/data.txt.
check "$work/story"
grep -q "^$work/story/data/data.txt:7:1: error: " <<<"$out" || fail "an absolute story: $out"
status=0
out=$(cd "$work/story" && env -u DISPLAY "$program" --check 2>/dev/null) || status=$?
[[ $status == 1 ]] && grep -q '^data/data.txt:7:1: error: ' <<<"$out" || fail "the working directory's story: $out"

check --json story/data/data.txt
[[ $status == 1 ]] || fail "--json: status $status"
python3 -c '
import json, sys
report = json.load(sys.stdin)
assert report["version"] == 1, report
assert report["scenario"] == "story/data/data.txt", report["scenario"]
assert report["encoding"] == "CP932"
assert report["summary"] == {"errors": 1, "warnings": 1}, report["summary"]
missing, unused = report["findings"]
assert missing == {"path": "story/data/data.txt", "line": 7, "page": 2, "severity": "error",
    "code": "picture-missing", "message": missing["message"], "name": "data\\gone.jpg", "file": None,
    "suggestion": None}, missing
assert unused["code"] == "last-cue-unused" and unused["line"] == 17 and unused["name"] is None, unused
' <<<"$out" || fail "--json is not the JSON it should be: $out"

# A name with escape sequences: they reach the terminal as text.
mkdir -p "$work/escape/data"
cp "$demo/data/haru.jpg" "$work/escape/data/a.jpg"
printf '%s\r\n' a.jpg 1 2 3 on w $'\e]0;owned\a\e[2J.jpg' 1 2 3 on w end >"$work/escape/data/data.txt"
check escape
[[ $status == 1 ]] || fail "escape sequences: status $status: $out"
[[ $out != *$'\e'* && $out != *$'\a'* ]] || fail "escape sequences reach the terminal raw"
grep -qF 'data\\x1B]0;owned\x07\x1B[2J.jpg' <<<"$out" || fail "escape sequences not shown: $out"

# 96 MB of blank lines after `end`, in 1.5 GB of address space: the lines are
# counted, not kept (kept, they would take 1.5 GB).
mkdir -p "$work/tail/data"
cp "$demo/data/haru.jpg" "$work/tail/data/a.jpg"
{
    printf '%s\r\n' a.jpg 1 2 3 on w a.jpg 1 2 3 on w end
    head -c 100663296 /dev/zero | tr '\0' '\n'
} >"$work/tail/data/data.txt"
status=0
# (A sanitized build reserves terabytes of address space for its shadow
# memory, so there the limit is left out.)
limit=1500000
[[ $(ldd "$program") == *libasan* ]] && limit=unlimited
out=$(cd "$work" && ulimit -v "$limit" && env -u DISPLAY "$program" --check tail 2>"$work/err") || status=$?
[[ $status == 0 ]] || fail "a long blank tail: status $status: $out $(cat "$work/err")"
rm -rf "$work/tail"

# A story below a path longer than the system opens is said to be so.
long=$(printf 'n%.0s' {1..250})
(
    cd "$work"
    for _ in {1..17}; do mkdir "$long" && cd "$long"; done
    mkdir data && cp "$demo/data/data.txt" data/
)
path=$work$(printf "/$long%.0s" {1..17})
check "$path"
[[ $status == 2 ]] || fail "a too long path: status $status: $out"
[[ $out == *"bytes long, longer than the system opens"* ]] || fail "a too long path: $out"

mkdir -p "$work/empty"
check empty
[[ $status == 2 ]] || fail "no scenario: status $status: $out"

status=0
env -u DISPLAY "$program" --json >/dev/null 2>&1 || status=$?
[[ $status == 2 ]] || fail "--json without --check: status $status"
echo "PASS: check_cli_test.sh"
