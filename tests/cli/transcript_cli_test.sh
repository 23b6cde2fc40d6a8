#!/usr/bin/env bash
# pavolinde --transcript from the command line, without a display: the HTML
# page is read back (its pages, their text as text and as the pictures'
# alternative text, the cue notes) and its pictures decoded (djpeg) to the
# part of the picture the player shows; --transcript - gives the pages' text;
# no scenario is status 2, a file that cannot be written status 1.
# Usage: transcript_cli_test.sh PROGRAM DEMO_FOLDER
set -euo pipefail
program=$(realpath "$1")
demo=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/pavo-transcript.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
transcript() { # ARGS... — without a display; sets out and status
    status=0
    out=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY "$program" --transcript "$@" 2>"$work/err") || status=$?
}

# Three pages, UTF-8: page 1 names the demo's spring picture and starts the
# music, page 2 shows summer (a picture named in another case), page 3 names
# a picture that is missing; its cue is the last page's, never applied.
mkdir -p "$work/story/data"
cp "$demo/data/haru.jpg" "$demo/data/natsu.jpg" "$demo/data/bgm1.wav" "$work/story/data/"
printf '%s\n' haru.jpg 'はる、R&&D <b>' 2 'ミケ' bgm1.wav y Natsu.JPG 1 'なつ' 3 on - gone.jpg 'おわり' 2 3 off - end \
    >"$work/story/data/data.txt"

transcript - story
[[ $status == 0 ]] || fail "text: status $status: $(cat "$work/err")"
expected=$'Page 1\nはる、R&D <b>\nミケ\n\nPage 2\nなつ\n\nPage 3\nおわり'
[[ $out == "$expected" ]] || fail "text: $out"
[[ ! -s $work/err ]] || fail "text: standard error: $(cat "$work/err")"

transcript story.html story
[[ $status == 0 ]] || fail "HTML: status $status: $(cat "$work/err")"
[[ -z $out && ! -s $work/err ]] || fail "HTML: output: $out $(cat "$work/err")"
python3 - "$work/story.html" "$work" <<'PY' || fail "the HTML page does not read back as it should"
import base64, html.parser, subprocess, sys

class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.sections, self.tag, self.classes, self.title = [], None, None, ""
    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "section":
            self.sections.append({"id": attrs["id"], "heading": "", "images": [], "texts": [], "notes": []})
        elif tag == "img":
            self.sections[-1]["images"].append(attrs)
        elif tag == "meta":
            assert attrs == {"charset": "utf-8"}, attrs
        self.tag, self.classes = tag, attrs.get("class")
    def handle_endtag(self, tag):
        self.tag = None
    def handle_data(self, data):
        if self.tag == "h2":
            self.sections[-1]["heading"] += data
        elif self.tag == "p":
            self.sections[-1]["texts" if self.classes == "text" else "notes"].append(data)
        elif self.tag == "title":
            self.title += data

text = open(sys.argv[1], encoding="utf-8").read()
assert text.startswith("<!DOCTYPE html>"), text[:40]
assert "<script" not in text and "http" not in text, "not self-contained"
page = Page()
page.feed(text)
assert page.title == "story", page.title
assert [s["id"] for s in page.sections] == ["page-1", "page-2", "page-3"], page.sections
assert [s["heading"] for s in page.sections] == ["Page 1", "Page 2", "Page 3"]
one, two, three = page.sections
assert one["texts"] == ["はる、R&D <b>", "ミケ"], one["texts"]
assert one["images"][0]["alt"] == "はる、R&D <b> ミケ", one["images"][0]
assert one["notes"] == ["Sound: data\\bgm1.wav starts, and repeats"], one["notes"]
assert two["texts"] == ["なつ"] and two["images"][0]["alt"] == "なつ", two
assert two["notes"] == ["Sound: on, the music goes on"], two["notes"]
assert three["images"] == [], three
assert three["texts"] == ["おわり"], three
assert three["notes"][0].startswith("Picture data\\gone.jpg cannot be shown: "), three["notes"]
assert three["notes"][1] == "Sound: off, not applied on the last page: the music before it goes on", three["notes"]

# Each picture as the player shows it: 640 x 480, its sky colour in the
# top-right corner (demo/README.md).
for section, sky in ((one, (245, 182, 201)), (two, (121, 200, 239))):
    src = section["images"][0]["src"]
    prefix = "data:image/jpeg;base64,"
    assert src.startswith(prefix), src[:40]
    jpeg = sys.argv[2] + "/" + section["id"] + ".jpg"
    open(jpeg, "wb").write(base64.b64decode(src[len(prefix):], validate=True))
    ppm = subprocess.run(["djpeg", "-pnm", jpeg], check=True, capture_output=True).stdout
    magic, width, height, depth, pixels = ppm.split(maxsplit=4)
    assert (magic, int(width), int(height), int(depth)) == (b"P6", 640, 480, 255), ppm[:20]
    at = (40 * 640 + 600) * 3
    assert all(abs(pixels[at + i] - sky[i]) <= 12 for i in range(3)), (section["id"], pixels[at:at + 3], sky)
PY

transcript out.html empty
[[ $status == 2 ]] || fail "no scenario: status $status"
grep -q '^pavolinde: no scenario' "$work/err" || fail "no scenario: $(cat "$work/err")"
transcript "$work/no/such/folder/out.html" story
[[ $status == 1 ]] || fail "an unwritable file: status $status"
grep -q "^pavolinde: cannot write" "$work/err" || fail "an unwritable file: $(cat "$work/err")"
echo "PASS: transcript_cli_test.sh"
