#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks the tree: exactly the
# expected files (no tests), the icon sizes, the desktop entry and the
# AppStream metainfo through their validators, the manual page rendered by
# man without warnings, the demo story unchanged.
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
for tool in desktop-file-validate appstreamcli man identify rsvg-convert compare; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup installs it)"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/install-tree.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
    { cat "$work/install.log" >&2; fail "cmake --install failed"; }

# Exactly these files, nothing more (a test or a build file installed by
# mistake shows up here).
# The library folder as this build installs it (lib, or lib/<multiarch> under /usr).
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
[[ -n $libdir ]] || fail "no CMAKE_INSTALL_LIBDIR in $build/CMakeCache.txt"
module=$libdir/pavolinde/pavolinde-audio.so
{
    echo bin/pavolinde
    echo "$module"
    echo "share/applications/$id.desktop"
    echo "share/metainfo/$id.metainfo.xml"
    echo "share/icons/hicolor/scalable/apps/$id.svg"
    for size in 16 32 48 64 128 256; do
        echo "share/icons/hicolor/${size}x${size}/apps/$id.png"
    done
    echo share/man/man1/pavolinde.1.gz
    (cd "$root/demo" && find data -type f | sed 's|^|share/pavolinde/demo/|')
    echo share/doc/pavolinde/README.md
    echo share/doc/pavolinde/LICENSE
} | sort >"$work/expected"
(cd "$prefix" && find . -type f -o -type l) | sed 's|^\./||' | sort >"$work/installed"
diff -u "$work/expected" "$work/installed" >&2 || fail "the installed files differ from the list above (- expected, + installed)"

[[ -x $prefix/bin/pavolinde ]] || fail "bin/pavolinde is not executable"
# The program finds its module by a path relative to its own folder, and
# needs none of the audio libraries itself (the module does).
[[ -f $prefix/bin/$(strings "$prefix/bin/pavolinde" | grep -m 1 '/pavolinde$' || true)/pavolinde-audio.so ]] ||
    fail "bin/pavolinde does not name the folder of $module relative to bin/"
! readelf -d "$prefix/bin/pavolinde" | grep -E 'NEEDED.*(SDL|fluidsynth)' >&2 ||
    fail "bin/pavolinde links the audio libraries itself"
readelf -d "$prefix/$module" | grep -q 'NEEDED.*libSDL2_mixer' ||
    fail "$module does not link SDL2_mixer (the package's dependencies come from it)"
diff -r "$root/demo/data" "$prefix/share/pavolinde/demo/data" >&2 || fail "the installed demo story differs from demo/data"
cmp -s "$root/LICENSE" "$prefix/share/doc/pavolinde/LICENSE" || fail "the installed LICENSE differs"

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
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[[ -x $prefix/bin/${exec_line%% *} ]] || fail "Exec=$exec_line does not start an installed program"
[[ $(sed -n 's/^Icon=//p' "$desktop") == "$id" ]] || fail "the desktop entry's icon is not $id"

# The metainfo: valid, launches the desktop entry, its newest release is this version.
metainfo=$prefix/share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log" >&2; fail "appstreamcli rejects $metainfo"; }
appstreamcli validate-tree --no-net "$prefix" >"$work/appstream-tree.log" 2>&1 ||
    { cat "$work/appstream-tree.log" >&2; fail "appstreamcli rejects the installed tree"; }
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $id.desktop"
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
[[ $newest == "$version" ]] || fail "the metainfo's newest release is '$newest', the project is $version"

# The manual page renders without a warning, carries the version and names
# the installed demo story by the path the build installs it to.
page=$prefix/share/man/man1/pavolinde.1.gz
MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" >"$work/man.txt" 2>"$work/man.err" ||
    fail "man -l $page failed: $(cat "$work/man.err")"
[[ ! -s $work/man.err ]] || { cat "$work/man.err" >&2; fail "man -l warns about the manual page"; }
for section in NAME SYNOPSIS DESCRIPTION OPTIONS MENU FILES ENVIRONMENT 'EXIT STATUS' EXAMPLES; do
    grep -q "^$section\$" "$work/man.txt" || fail "the manual page has no $section section"
done
grep -q "pavolinde $version" "$work/man.txt" || fail "the manual page does not carry version $version"
! grep -q '@[A-Z_]*@' "$work/man.txt" || fail "the manual page has a placeholder left: $(grep -o '@[A-Z_]*@' "$work/man.txt" | head -n 1)"
configured_prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
grep -qF "$configured_prefix/share/pavolinde/demo" "$work/man.txt" ||
    fail "the manual page does not name the demo story at $configured_prefix/share/pavolinde/demo"

echo "PASS: install tree ($(wc -l <"$work/installed") files)"
