#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks the tree: exactly the
# expected files (no tests), the icon sizes, the desktop entry (and the
# window's ids it names) and the AppStream metainfo through their validators,
# the manual page rendered by man and read by mandoc without a warning, the
# demo story as git tracks it, a README whose links all lead to the
# project's pages, and the changelog's newest version. A tool missing skips
# the test (status 77).
#
#   tests/install/install_tree_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$(realpath "$1")
version=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
id=io.github.pavolinde.Pavolinde

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
for tool in desktop-file-validate appstreamcli man mandoc identify rsvg-convert compare git; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup test installs it)" >&2; exit 77; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/install-tree.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
    { cat "$work/install.log" >&2; fail "cmake --install failed"; }

# Exactly these files, nothing more (a test or a build file installed by
# mistake shows up here).
{
    echo bin/pavolinde
    echo "share/applications/$id.desktop"
    echo "share/metainfo/$id.metainfo.xml"
    echo "share/icons/hicolor/scalable/apps/$id.svg"
    for size in 16 32 48 64 128 256; do
        echo "share/icons/hicolor/${size}x${size}/apps/$id.png"
    done
    echo share/man/man1/pavolinde.1.gz
    git -C "$root" ls-files demo/data | sed 's|^demo/|share/pavolinde/demo/|'
    echo share/doc/pavolinde/README.md
} | sort >"$work/expected"
(cd "$prefix" && find . -type f -o -type l) | sed 's|^\./||' | sort >"$work/installed"
diff -u "$work/expected" "$work/installed" >&2 || fail "the installed files differ from the list above (- expected, + installed)"

[[ -x $prefix/bin/pavolinde ]] || fail "bin/pavolinde is not executable"
for library in libSDL2 libsndfile libfluidsynth; do
    readelf -d "$prefix/bin/pavolinde" | grep "NEEDED.*$library" >/dev/null ||
        fail "bin/pavolinde does not link $library (the package's dependencies come from it)"
done
for file in $(git -C "$root" ls-files demo/data); do
    cmp -s "$root/$file" "$prefix/share/pavolinde/$file" || fail "the installed $file differs from the clone's"
done

# The demo's files are the ones git tracks, whatever else the working tree
# holds (a bookmark left by a run): the install rule on a clone of its own.
scratch=$work/clone
mkdir -p "$scratch/demo/data"
git -C "$scratch" init -q
printf 'x\r\n' >"$scratch/demo/data/data.txt"
git -C "$scratch" add demo/data/data.txt
printf '0002001' >"$scratch/demo/data/shiori.txt"
: >"$scratch/demo/data/untracked.jpg"
cmake -DPAVO_SOURCE_DIR="$scratch" -DPAVO_DEMO_DESTINATION="$work/demo-from-clone" \
    -P "$root/cmake/install_demo.cmake" >/dev/null || fail "cmake/install_demo.cmake failed on a clone"
[[ $(ls "$work/demo-from-clone") == data.txt ]] ||
    fail "from a clone the demo install took: $(ls "$work/demo-from-clone" | xargs)"
# Outside a clone (a source archive): every file but the bookmark.
rm -rf "$scratch/.git"
cmake -DPAVO_SOURCE_DIR="$scratch" -DPAVO_DEMO_DESTINATION="$work/demo-from-archive" \
    -P "$root/cmake/install_demo.cmake" >/dev/null || fail "cmake/install_demo.cmake failed outside a clone"
[[ $(ls "$work/demo-from-archive" | xargs) == "data.txt untracked.jpg" ]] ||
    fail "outside a clone the demo install took: $(ls "$work/demo-from-archive" | xargs)"

# The README: the clone's, its links to the repository's files made links to
# the project's pages (only the README is installed of them).
readme=$prefix/share/doc/pavolinde/README.md
grep -c '' "$root/README.md" >"$work/readme.lines"
[[ $(grep -c '' "$readme") == $(cat "$work/readme.lines") ]] || fail "the installed README is not the clone's, line for line"
links=$(grep -oE '\]\([^)]*\)' "$readme" | sed 's/^](//; s/)$//' || true)
[[ -n $links ]] || fail "the installed README has no links left"
while read -r link; do
    if [[ $link == '#'* ]]; then
        # A heading of the README itself.
        # GitHub's anchor of each heading: lower case, punctuation dropped, blanks as "-".
        sed -n 's/^#\{1,6\} //p' "$readme" | tr '[:upper:]' '[:lower:]' | sed "s/[^[:alnum:] -]//g; s/ /-/g" |
            grep -qxF "${link#\#}" || fail "the installed README links to $link, no heading of it"
        continue
    fi
    [[ $link == https://github.com/pavolinde/pavolinde/* ]] || fail "the installed README links to '$link'"
    file=${link#https://github.com/pavolinde/pavolinde/*/main/}
    [[ -e $root/$file ]] || fail "the installed README links to $link, which is no file of the clone"
done <<<"$links"

# The changelog that the packages are built from names this version first.
changelog=$(head -n 1 "$root/debian/changelog")
[[ $changelog == "pavolinde ($version) "* ]] || fail "debian/changelog's newest entry is not version $version: $changelog"

# Icons: each PNG has the size of its folder and is the SVG rendered at that
# size (share/icons/make-icons was run after the SVG last changed).
for size in 16 32 48 64 128 256; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
    [[ $(identify -format '%wx%h' "$png") == "${size}x${size}" ]] ||
        fail "$png is $(identify -format '%wx%h' "$png"), not ${size}x${size}"
    rsvg-convert --width "$size" --height "$size" --format png \
        --output "$work/icon-$size.png" "$prefix/share/icons/hicolor/scalable/apps/$id.svg"
    differing=$(compare -metric AE "$png" "$work/icon-$size.png" null: 2>&1) || true
    [[ $differing == 0 ]] ||
        fail "the ${size}x${size} icon is not the SVG rendered ($differing pixels differ): run share/icons/make-icons"
done

# The desktop entry: valid, starts the installed program, names the installed icon.
desktop=$prefix/share/applications/$id.desktop
desktop-file-validate "$desktop" >&2 || fail "desktop-file-validate rejects $desktop"
exec_line=$(sed -n '/^\[Desktop Entry\]/,/^\[/s/^Exec=//p' "$desktop")
[[ -x $prefix/bin/${exec_line%% *} ]] || fail "Exec=$exec_line does not start an installed program"
[[ $(sed -n 's/^Icon=//p' "$desktop") == "$id" ]] || fail "the desktop entry's icon is not $id"
# A folder given by the launcher ("Open With", a folder dropped on it) is
# the story; without one the program asks for it.
[[ $exec_line == "pavolinde --choose %f" ]] || fail "Exec=$exec_line does not pass the folder (%f) with --choose"
# Its action "Continue reading" asks for the folder and opens the story
# where it was left.
[[ $(sed -n '/^\[Desktop Action continue\]/,/^\[/s/^Exec=//p' "$desktop") == "pavolinde --choose --continue" ]] ||
    fail "the desktop entry has no action that continues reading"
# The window names the entry: its Wayland app id is the entry's name, its X11
# class (the program's name) is StartupWMClass.
[[ $(strings "$prefix/bin/pavolinde" | grep -x "$id") == "$id" ]] || fail "bin/pavolinde does not carry the app id $id"
[[ $(sed -n 's/^StartupWMClass=//p' "$desktop") == pavolinde ]] ||
    fail "the desktop entry's StartupWMClass is not the window's class pavolinde"
# The launcher shows that the program starts until its window does.
[[ $(sed -n 's/^StartupNotify=//p' "$desktop") == true ]] || fail "the desktop entry does not ask for startup notification"

# The metainfo: valid, launches the desktop entry, its newest release is this version.
metainfo=$prefix/share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log" >&2; fail "appstreamcli rejects $metainfo"; }
appstreamcli validate-tree --no-net "$prefix" >"$work/appstream-tree.log" 2>&1 ||
    { cat "$work/appstream-tree.log" >&2; fail "appstreamcli rejects the installed tree"; }
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $id.desktop"
newest=$(grep -o -m 1 '<release version="[^"]*"' "$metainfo" | cut -d'"' -f2)
[[ $newest == "$version" ]] || fail "the metainfo's newest release is '$newest', the project is $version"

# The manual page renders without a warning, carries the version and names
# the installed demo story by the path the build installs it to.
page=$prefix/share/man/man1/pavolinde.1.gz
MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" >"$work/man.txt" 2>"$work/man.err" ||
    fail "man -l $page failed: $(cat "$work/man.err")"
[[ ! -s $work/man.err ]] || { cat "$work/man.err" >&2; fail "man -l warns about the manual page"; }
gzip -dc "$page" >"$work/pavolinde.1"
mandoc -T lint -W warning "$work/pavolinde.1" >"$work/mandoc.log" 2>&1 ||
    { cat "$work/mandoc.log" >&2; fail "mandoc -T lint warns about the manual page"; }
for section in NAME SYNOPSIS DESCRIPTION OPTIONS MENU FILES ENVIRONMENT 'EXIT STATUS' EXAMPLES; do
    grep -q "^$section\$" "$work/man.txt" || fail "the manual page has no $section section"
done
grep -q "pavolinde $version" "$work/man.txt" || fail "the manual page does not carry version $version"
! grep -q '@[A-Z_]*@' "$work/man.txt" || fail "the manual page has a placeholder left: $(grep -o '@[A-Z_]*@' "$work/man.txt" | head -n 1)"
configured_prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
grep -qF "$configured_prefix/share/pavolinde/demo" "$work/man.txt" ||
    fail "the manual page does not name the demo story at $configured_prefix/share/pavolinde/demo"

echo "PASS: install tree ($(wc -l <"$work/installed") files)"
