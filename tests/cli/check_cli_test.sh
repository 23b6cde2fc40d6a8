#!/usr/bin/env bash
# pavolinde --check from the command line, without a display: the demo story
# passes, a broken story is reported by line with exit status 1, --json gives
# the same findings, and a folder without a scenario ends with status 2.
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

# Page 2's picture is missing; page 3's cue is "ON".
mkdir -p "$work/story/data"
cp "$demo/data/haru.jpg" "$work/story/data/a.jpg"
printf '%s\r\n' a.jpg 1 2 3 on w gone.jpg 1 2 3 on w a.jpg 1 2 3 ON w end >"$work/story/data/data.txt"
check story
[[ $status == 1 ]] || fail "a missing picture: status $status: $out"
grep -q '^data.txt:7: error: .*data\\gone.jpg' <<<"$out" || fail "no error on line 7: $out"
grep -q '^data.txt:17: warning: ' <<<"$out" || fail "no warning on line 17: $out"
[[ $(tail -n 1 <<<"$out") == "1 error, "* ]] || fail "summary: $(tail -n 1 <<<"$out")"

check --json story/data/data.txt
[[ $status == 1 ]] || fail "--json: status $status"
grep -q '"line": 7, "page": 2, "severity": "error", "code": "picture-missing"' <<<"$out" || fail "--json: $out"
if command -v python3 >/dev/null; then
    python3 -c 'import json, sys; f = json.load(sys.stdin); assert any(x["code"] == "picture-missing" and x["line"] == 7 for x in f)' <<<"$out" ||
        fail "--json is not the JSON it should be: $out"
fi

mkdir -p "$work/empty"
check empty
[[ $status == 2 ]] || fail "no scenario: status $status: $out"

status=0
env -u DISPLAY "$program" --json >/dev/null 2>&1 || status=$?
[[ $status == 2 ]] || fail "--json without --check: status $status"
echo "PASS: check_cli_test.sh"
