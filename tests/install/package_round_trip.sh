#!/usr/bin/env bash
# The Debian package end to end: apt-get installs it, the installed program
# prints its version without a display and shows page 1 of the installed
# demo story in an Xvfb server, quits with status 0, and the package is
# removed again (also when a step fails).
#
#   tests/install/package_round_trip.sh [PACKAGE.deb]
#
# Without a package, scripts/package builds one (tests/install/
# package_build_test.sh checks how it is built). Needs root or sudo, like
# scripts/setup. Refuses to run when a pavolinde package is installed
# already, so as not to replace or remove it.
set -euo pipefail
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"
# shellcheck source=tests/e2e/story.sh
source "$(dirname "$0")/../e2e/story.sh"
root=$E2E_ROOT

as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)
installed() {
    [[ $(dpkg-query -W -f='${Status}' pavolinde 2>/dev/null || true) == "install ok installed" ]]
}
installed && e2e_fail "a pavolinde package is installed already: remove it first (apt-get remove pavolinde)"

e2e_start_x

if (($#)); then
    deb=$(realpath "$1")
else
    deb=$("$root/scripts/package" | tail -n 1)
fi
[[ -f $deb ]] || e2e_fail "no package file: '$deb'"
echo "package: $deb"
version=$(dpkg-deb -f "$deb" Version)

remove_package() {
    installed || return 0
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get remove -y -qq -o DPkg::Lock::Timeout=300 pavolinde >/dev/null
}
e2e_on_exit remove_package
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=300 "$deb" >/dev/null ||
    e2e_fail "apt-get could not install $deb"
installed || e2e_fail "the package is not installed after apt-get install"

program=/usr/bin/pavolinde
[[ $(command -v pavolinde) == "$program" ]] || e2e_fail "pavolinde on the PATH is '$(command -v pavolinde)', not $program"
[[ -f /usr/share/pavolinde/demo/data/data.txt ]] || e2e_fail "the package holds no demo story"
[[ $(man -w pavolinde 2>/dev/null) == /usr/share/man/man1/pavolinde.1* ]] || e2e_fail "man does not find the manual page"

# --version needs no display.
status=0
shown=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$program" --version 2>&1) || status=$?
[[ $status == 0 ]] || e2e_fail "pavolinde --version ended with status $status: $shown"
[[ $shown == *"$version"* ]] || e2e_fail "pavolinde --version printed '$shown', without the version $version"

# The installed demo story, copied first: the bookmark is written beside it.
e2e_copy_story /usr/share/pavolinde/demo/data
e2e_launch "$program" LANG=ja_JP.UTF-8 -- "$E2E_DIR"
wid=$(e2e_wait_window '^pavoLinde$')
read -r x y < <(e2e_window_origin "$wid")
# Page 1 (haru.jpg): its pink sky in the picture's top-right corner, and a
# picture area that is not left black.
e2e_wait_pixel $((x + 2 + 600)) $((y + STORY_MENU_HEIGHT + 10)) 245,182,201 16
black=$(e2e_count_pixels $((x + 2)) $((y + STORY_MENU_HEIGHT)) 640 400 0,0,0 24)
((black < 640 * 400 / 10)) || e2e_fail "$black of the picture area's pixels are black"
menu_pick "$wid" v z
e2e_wait_exit 10
[[ $E2E_STATUS == 0 ]] || e2e_fail "quitting ended with status $E2E_STATUS"
if grep -q '^pavolinde: ' "$E2E_STDERR"; then
    e2e_fail "the program showed a message: $(grep '^pavolinde: ' "$E2E_STDERR" | head -n 1)"
fi

remove_package
installed && e2e_fail "the package is still installed after apt-get remove"
[[ ! -e $program ]] || e2e_fail "$program is left after removing the package"
e2e_pass
