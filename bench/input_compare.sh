#!/bin/bash
# Typing speed and exactness of zandrel-desk next to xdotool, and click and hotkey latency, on a
# private virtual desktop. Usage: bench/input_compare.sh [BUILD_DIR]   (RUNS=n for more runs)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
ZANDREL_DESK=$build/zandrel-desk exec "$here/../tests/desktop" -- /usr/bin/python3 "$here/input_compare.py"
