#!/usr/bin/env bash
# A short run of scripts/soak: 16 pages at 1 s with music cues, one bookmark
# saved and loaded back, the end of the story, then 終了 (about 30 s).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec bash "$here/../../scripts/soak" 2 --once --binary "$1" --pages 16 --bookmark-every 8 --cue-period 16
