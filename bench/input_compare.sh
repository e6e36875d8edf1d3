#!/bin/bash
# Typing speed, exactness and keymap churn of zandrel-desk next to xdotool (and next to another build
# of zandrel-desk, interleaved in the same run), and click and hotkey latency, on a private virtual
# desktop. Usage: bench/input_compare.sh [BUILD_DIR [OTHER_BUILD_DIR]]   (RUNS=n for more runs)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
other=""
if [ -n "${2:-}" ]; then other=$(cd "$2" && pwd)/zandrel-desk; fi
ZANDREL_DESK=$build/zandrel-desk ZANDREL_DESK_OTHER=$other \
  exec "$here/../tests/desktop" -- /usr/bin/python3 "$here/input_compare.py"
