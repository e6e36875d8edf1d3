#!/bin/bash
# A full screenshot through zandrel-desk next to maim, scrot and Python PIL on the same 1920 × 1080
# virtual desktop, with ratios; zoom; the bare steps and the breakdown.
# Usage: bench/screenshot_compare.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
export ZANDREL_DESK=$build/zandrel-desk
exec "$here/../tests/desktop" --size 1920x1080 --app gtk3-widget-factory --app gtk3-demo -- \
  /usr/bin/python3 "$here/screenshot_compare.py" --steps-bench "$build/bench/screen_steps_bench"
