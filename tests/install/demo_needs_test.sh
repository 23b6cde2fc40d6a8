#!/usr/bin/env bash
# scripts/run-demo needs only the build list (scripts/packages-build.txt):
# - on a machine where exactly those packages are installed (dpkg-query and
#   apt-get stand-ins), `scripts/setup build` installs nothing, and
#   `scripts/setup test` would install the test list;
# - the build list holds the package of every pkg-config module CMake finds;
# - a new folder configured as run-demo does (without the tests) needs
#   neither GoogleTest nor Xlib.
#
#   tests/install/demo_needs_test.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
for tool in dpkg-query pkg-config cmake; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed" >&2; exit 77; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/demo-needs.XXXXXX")
trap 'rm -rf "$work"' EXIT
listed() { grep -h -v -e '^#' -e '^[[:space:]]*$' "$@"; }

# The stand-ins: dpkg-query knows the build list as installed, apt-get and
# sudo write down what they are asked.
mkdir "$work/bin"
listed "$root/scripts/packages-build.txt" >"$work/installed"
cat >"$work/bin/dpkg-query" <<STUB
#!/bin/sh
package=\$(eval echo \\\${\$#})
grep -qx "\$package" "$work/installed" && printf 'install ok installed'
exit 0
STUB
printf '#!/bin/sh\necho "$*" >>"%s/apt-get.log"\n' "$work" >"$work/bin/apt-get"
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/"*
PATH=$work/bin:$PATH "$root/scripts/setup" build >"$work/setup.log" 2>&1 || fail "scripts/setup build: $(cat "$work/setup.log")"
[[ ! -e $work/apt-get.log ]] || fail "with the build list installed, scripts/setup build ran apt-get $(cat "$work/apt-get.log")"
PATH=$work/bin:$PATH "$root/scripts/setup" test >"$work/setup.log" 2>&1 || fail "scripts/setup test: $(cat "$work/setup.log")"
grep -q "install .*libgtest-dev" "$work/apt-get.log" || fail "scripts/setup test did not install the test list: $(cat "$work/apt-get.log")"
while read -r package; do
    ! grep -qx "$package" "$work/installed" || fail "$package is on both lists"
done < <(listed "$root/scripts/packages-test.txt")

# Every pkg-config module that CMakeLists.txt asks for (its prefixes JPEG,
# SNDFILE and AUDIO) comes from a package of the build list, or from one that
# a package of the list depends on.
wanted=$(sed -nE 's/^(JPEG|SNDFILE|AUDIO)(_[A-Za-z0-9_]*)?_MODULE_NAME:INTERNAL=(.+)$/\3/p' "$build/CMakeCache.txt" | sort -u)
[[ $wanted == *sdl2* && $wanted == *sndfile* ]] || fail "no pkg-config modules in $build/CMakeCache.txt: $wanted"
reachable=$(listed "$root/scripts/packages-build.txt" | xargs apt-cache depends --recurse --no-recommends --no-suggests \
    --no-conflicts --no-breaks --no-replaces --no-enhances 2>/dev/null | sed -n 's/^ *\(Pre\)\{0,1\}Depends: //p; /^[a-z]/p' | sed 's/[<>]//g; s/:.*//' | sort -u)
for module in $wanted; do
    pc=$(pkg-config --path "$module") || fail "pkg-config does not find $module"
    owner=$(dpkg-query -S "$(realpath "$pc")" 2>/dev/null | head -n 1 | cut -d: -f1) || true
    [[ -n $owner ]] || owner=$(dpkg-query -S "$pc" | head -n 1 | cut -d: -f1)
    grep -qx "$owner" <<<"$reachable" || fail "$module ($owner) is not brought by scripts/packages-build.txt"
done

# Configured as run-demo configures a new folder, as if GoogleTest and Xlib
# were not installed.
cmake -S "$root" -B "$work/build" -G Ninja -DPAVO_TESTS=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON >"$work/cmake.log" 2>&1 ||
    { cat "$work/cmake.log" >&2; fail "the program's build asks for a test library"; }
echo "PASS: the demo needs only the build list ($(wc -l <"$work/installed") packages; modules: $(echo $wanted))"
