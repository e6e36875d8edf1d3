#!/bin/bash
# list_windows through zandrel-desk on headless sway next to `swaymsg -t get_tree`, interleaved
# (see wayland_windows_compare.py). Usage: bench/wayland_windows_compare.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
ZANDREL_DESK=$build/zandrel-desk exec "$here/../tests/desktop" --wayland \
  --app gtk3-widget-factory --app "zenity --entry --title=Entry --text=here" \
  -- /usr/bin/python3 "$here/wayland_windows_compare.py"
