#!/usr/bin/env bash
# pavolinde --check in instructions (callgrind, every thread; the check runs
# on one): CheckStory over a story of 100,000 pages against the budget of
# 25 k instructions a page, once with lines that repeat and once with every
# page's text its own (beside iconv converting the same file, the least
# reading its text costs); its peak memory over 1,000,000 such pages beyond
# the scenario file itself against 300 bytes a page (beside iconv's); and
# the cost of a missing name with 5,000 files in data/ at 10,000 names
# against 1,000 (the folder is listed once, so a name costs the same however
# many there are).
# Usage: check_bench.sh BUILD_DIR
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/result.sh"
build=$(realpath "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
command -v valgrind >/dev/null || { echo "check_bench: valgrind is not installed" >&2; exit 0; }
out=$(mktemp -d "${TMPDIR:-/tmp}/pavo_check_bench.XXXXXX")
trap 'rm -rf "$out"' EXIT

# check_instructions STORY — CheckStory's inclusive instruction count.
check_instructions() {
    valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.out" --toggle-collect='pavo::CheckStory*' \
        "$build/pavolinde" --check "$1" >"$out/check.txt" 2>"$out/valgrind.log" ||
        [[ $? == 1 ]] || { cat "$out/valgrind.log" >&2; exit 1; }
    callgrind_annotate --inclusive=yes "$out/callgrind.out" 2>/dev/null |
        awk 'index($0, "pavo::CheckStory(") && !n++ {gsub(",", "", $1); print $1}'
}

# A long story as writers make them: the demo's five pictures in turn, text
# from a hundred lines of Japanese (CP932), the music of page 1 kept.
pages=100000
mkdir -p "$out/long/data"
cp "$root"/demo/data/{aki,fuyu,haru,ie}.jpg "$root/demo/data/bgm1.wav" "$out/long/data/"
cp "$root/demo/data/natsu.jpg" "$out/long/data/natsu.jpg"
awk -v pages="$pages" 'BEGIN {
    split("haru.jpg natsu.jpg aki.jpg fuyu.jpg ie.jpg", pictures, " ")
    for (p = 0; p < pages; p++) {
        print pictures[p % 5 + 1]
        print "第" (p % 100) "話。ミケが　さんぽに出かけた。"
        print "2"
        print (p % 3 == 0) ? "さくらの花びらが　ひらひら。" : "3"
        print (p == 0) ? "bgm1.wav" : "on"
        print "w"
    }
    print "end"
}' | iconv -f UTF-8 -t CP932 | sed 's/$/\r/' >"$out/long/data/data.txt"
long=$(check_instructions "$out/long")
[[ -n $long ]] || { echo "check_bench: no count for the long story" >&2; exit 1; }
grep -q '^0 errors, 0 warnings' "$out/check.txt" || { cat "$out/check.txt" >&2; exit 1; }
per_page=$(bench_calc "$long / $pages / 1000")
echo "--check of $pages pages: $(bench_calc "$long / 1e9") G instructions, $per_page k a page"
bench_result "--check of a 100,000-page story, per page (callgrind, CheckStory)" "$per_page k Ir" \
    "budget 25 k Ir" "$(bench_calc "$per_page / 25")" 1.00

# Every page with its own text, as a long story has it.
distinct_story() { # FOLDER PAGES
    mkdir -p "$1/data"
    cp "$root"/demo/data/{aki,fuyu,haru,ie,natsu}.jpg "$root/demo/data/bgm1.wav" "$1/data/"
    awk -v pages="$2" 'BEGIN {
        split("haru.jpg natsu.jpg aki.jpg fuyu.jpg ie.jpg", pictures, " ")
        for (p = 0; p < pages; p++) {
            print pictures[p % 5 + 1]
            print "第" p "話。ミケが　さんぽに出かけた。"
            print "2"
            print (p % 3 == 0) ? "さくらの花びらが　" p "枚　ひらひら。" : "3"
            print (p == 0) ? "bgm1.wav" : "on"
            print "w"
        }
        print "end"
    }' | iconv -f UTF-8 -t CP932 | sed 's/$/\r/' >"$1/data/data.txt"
}
distinct_story "$out/distinct" "$pages"
distinct=$(check_instructions "$out/distinct")
[[ -n $distinct ]] || { echo "check_bench: no count for the story of distinct text" >&2; exit 1; }
grep -q '^0 errors, 0 warnings' "$out/check.txt" || { cat "$out/check.txt" >&2; exit 1; }
valgrind --tool=callgrind --callgrind-out-file="$out/iconv.out" \
    iconv -f CP932 -t UTF-8 "$out/distinct/data/data.txt" >/dev/null 2>"$out/valgrind.log" ||
    { cat "$out/valgrind.log" >&2; exit 1; }
iconv_ir=$(callgrind_annotate "$out/iconv.out" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1; exit}')
per_distinct=$(bench_calc "$distinct / $pages / 1000")
per_iconv=$(bench_calc "$iconv_ir / $pages / 1000")
echo "--check of $pages pages of distinct text: $per_distinct k a page; iconv of the file $per_iconv k a page"
bench_result "--check of a 100,000-page story, every page's text its own, per page (callgrind, CheckStory)" \
    "$per_distinct k Ir" "budget 25 k Ir (iconv of the file: $per_iconv k Ir)" "$(bench_calc "$per_distinct / 25")" 1.00

# Peak memory (VmHWM, KiB) of a command.
peak_kib() {
    python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$@"
}
big=1000000
distinct_story "$out/big" "$big"
distinct_story "$out/small" 2
bytes=$(stat -c %s "$out/big/data/data.txt")
check_big=$(peak_kib "$build/pavolinde" --check "$out/big")
check_small=$(peak_kib "$build/pavolinde" --check "$out/small")
iconv_big=$(peak_kib iconv -f CP932 -t UTF-8 "$out/big/data/data.txt")
iconv_small=$(peak_kib iconv -f CP932 -t UTF-8 "$out/small/data/data.txt")
beyond=$(bench_calc "(($check_big - $check_small) * 1024 - $bytes) / $big")
iconv_beyond=$(bench_calc "(($iconv_big - $iconv_small) * 1024 - $bytes) / $big")
echo "--check of $big pages: peak $check_big KiB (2 pages: $check_small KiB), the file $bytes bytes:" \
    "$beyond bytes a page beyond it; iconv $iconv_beyond"
bench_result "--check of a 1,000,000-page story of distinct text, peak memory a page beyond the scenario file" \
    "$beyond B" "budget 300 B (iconv of the file: $iconv_beyond B)" "$(bench_calc "$beyond / 300")" 1.00
rm -rf "$out/big"

# Missing names: each page names a picture that is not there, beside 5,000
# files.
missing_story() { # FOLDER NAMES
    mkdir -p "$1/data"
    cp "$root/demo/data/haru.jpg" "$1/data/a.jpg"
    (cd "$1/data" && seq -f 'file%05g.jpg' 5000 | xargs touch)
    awk -v names="$2" 'BEGIN {
        for (p = 0; p < names; p++) {
            print (p == 0) ? "a.jpg" : sprintf("gone%05d.jpg", p)
            print "1"; print "2"; print "3"; print "on"; print "w"
        }
        print "end"
    }' >"$1/data/data.txt"
}
missing_story "$out/few" 1000
missing_story "$out/many" 10000
few=$(check_instructions "$out/few")
many=$(check_instructions "$out/many")
[[ -n $few && -n $many ]] || { echo "check_bench: no count for the missing names" >&2; exit 1; }
per_few=$(bench_calc "$few / 1000 / 1000")
per_many=$(bench_calc "$many / 10000 / 1000")
echo "--check of missing names beside 5,000 files: $per_few k a name at 1,000, $per_many k at 10,000"
bench_result "--check, 10,000 missing names beside 5,000 files, per name (callgrind, CheckStory)" \
    "$per_many k Ir" "1,000 missing names $per_few k Ir" "$(bench_calc "$per_many / $per_few")" 1.20
