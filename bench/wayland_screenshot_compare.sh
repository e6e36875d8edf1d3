#!/bin/bash
# A full screenshot through zandrel-desk on headless sway next to grim writing a PNG of the same
# output, interleaved, with ratios (see wayland_screenshot_compare.py).
# Usage: bench/wayland_screenshot_compare.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
export ZANDREL_DESK=$build/zandrel-desk
exec "$here/../tests/desktop" --wayland --size 1920x1080 --app gtk3-widget-factory --app gtk3-demo -- \
  /usr/bin/python3 "$here/wayland_screenshot_compare.py"
