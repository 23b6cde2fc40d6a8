#!/usr/bin/env bash
# The Debian packages as scripts/package builds them, built twice in two
# folders, the second time without the build's unit tests (nocheck):
# - the .deb files of both builds are identical, byte for byte;
# - hardening-check (but for control flow protection, which Debian's compiler
#   does not add on every architecture) passes on every ELF file shipped;
# - lintian --pedantic -I -E shows no tag on the source and binary packages;
# - no installed file, the debug symbols included, holds the build's path;
# - a bookmark left in the clone's demo story stays out of the package, which
#   holds the demo files git tracks;
# - the copyright file holds LICENSE's holder and text.
#
#   tests/install/package_build_test.sh [FIRST_FOLDER [SECOND_FOLDER]]
#
# The first folder (default build-package/) keeps its packages for
# tests/install/package_round_trip.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
first=$(realpath -m "${1:-$root/build-package}")
second=$(realpath -m "${2:-$root/build-package-again}")
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
for tool in dpkg-deb hardening-check lintian objcopy file git; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup test installs it)" >&2; exit 77; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/package-build.XXXXXX")
cleanup=("rm -rf '$work'")
trap 'for step in "${cleanup[@]}"; do eval "$step"; done' EXIT

# A bookmark in the clone's demo story, as a run of the demo leaves one.
bookmark=$root/demo/data/shiori.txt
if [[ ! -e $bookmark ]]; then
    printf '0003003' >"$bookmark"
    cleanup+=("rm -f '$bookmark'")
fi

PACKAGE_BUILD_DIR=$first "$root/scripts/package" >"$work/first.list"
PACKAGE_BUILD_DIR=$second DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}" \
    "$root/scripts/package" >"$work/second.list"
grep -q "\.dsc$" "$work/first.list" || fail "scripts/package made no source package: $(cat "$work/first.list")"
deb=$(tail -n 1 "$work/first.list")
[[ $deb == "$first"/pavolinde_*.deb ]] || fail "scripts/package's last line is not the program's package: $deb"

# Reproducible: the same files, whatever the folder and the tests.
mapfile -t debs < <(cd "$first" && ls -- *.deb)
((${#debs[@]} == 2)) || fail "expected the program's package and its -dbgsym, made: ${debs[*]}"
for name in "${debs[@]}"; do
    cmp -s "$first/$name" "$second/$name" ||
        fail "$name differs between $first and $second (diffoscope shows how)"
done

for name in "${debs[@]}"; do
    dpkg-deb -x "$first/$name" "$work/${name%%_*}"
done
tree=$work/pavolinde

# Hardened: every ELF file of the program's package.
elves=0
while IFS= read -r -d '' file; do
    [[ $(file -b "$file") == ELF* ]] || continue
    elves=$((elves + 1))
    hardening-check --nocfprotection "$file" >"$work/hardening.log" 2>&1 ||
        { cat "$work/hardening.log" >&2; fail "hardening-check fails on ${file#"$tree"}"; }
done < <(find "$tree" -type f -print0)
((elves > 0)) || fail "the package ships no ELF file"

# lintian: no tag at all, of any level (the overrides say why for theirs).
lintian --pedantic -I -E "$first"/pavolinde_*_source.changes "$first"/pavolinde_*_amd64.changes \
    >"$work/lintian.log" 2>"$work/lintian.err" || true
if grep -E '^[EWIPXO]: ' "$work/lintian.log" >&2; then
    fail "lintian shows the tags above"
fi
grep -qvE '^(running with root privileges is not recommended!)?$' "$work/lintian.err" &&
    { cat "$work/lintian.err" >&2; fail "lintian failed"; }

# No build path: the folders of both builds and the clone, searched for in
# every file installed, the debug symbols decompressed.
while IFS= read -r -d '' file; do
    if [[ $(file -b "$file") == ELF* ]]; then
        objcopy --decompress-debug-sections "$file" "$work/plain" 2>/dev/null || cp "$file" "$work/plain"
        file=$work/plain
    fi
    for path in "$root" "$first" "$second"; do
        ! grep -qaF "$path" "$file" || fail "an installed file holds the build path $path: $file"
    done
done < <(find "$work/pavolinde" "$work/pavolinde-dbgsym" -type f ! -path "$work/plain" -print0)

# The demo story: the files git tracks, nothing else.
(cd "$tree/usr/share/pavolinde/demo" && find data -type f | sort) >"$work/demo.packaged"
git -C "$root/demo" ls-files data | sort >"$work/demo.tracked"
diff -u "$work/demo.tracked" "$work/demo.packaged" >&2 ||
    fail "the package's demo story is not the files git tracks (- tracked, + packaged)"

# The copyright file: LICENSE's holder and its text, each line indented by
# one space, an empty line as " .".
copyright=$tree/usr/share/doc/pavolinde/copyright
grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$root/LICENSE")" "$copyright" ||
    fail "the copyright file's holder differs from LICENSE's"
sed -n '/^Permission is hereby granted/,$p' "$root/LICENSE" | sed 's/^$/./; s/^/ /' >"$work/licence.expected"
sed -n '/^ Permission is hereby granted/,$p' "$copyright" >"$work/licence.packaged"
diff -u "$work/licence.expected" "$work/licence.packaged" >&2 || fail "the copyright file's licence text differs from LICENSE"

echo "PASS: package build ($elves ELF file, ${#debs[@]} identical packages: ${debs[*]})"
