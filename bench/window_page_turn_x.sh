#!/usr/bin/env bash
# The real window's page turn on X: window_page_turn_bench in an Xvfb server
# of 1920×1080, so that full screen fills the same screen as offscreen.
# Usage: window_page_turn_x.sh BUILD_DIR
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/../tests/e2e/lib.sh"
build=$(realpath "$1")
E2E_SCREEN=1920x1080x24 e2e_start_x 2>/dev/null
QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy "$build/bench/window_page_turn_bench" ||
    e2e_fail "window_page_turn_bench failed on X"
