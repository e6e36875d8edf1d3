#!/bin/bash
# Typing speed and exactness of zandrel-desk on headless sway next to wtype, interleaved in the same
# run (see wayland_input_compare.py). Usage: bench/wayland_input_compare.sh [BUILD_DIR]   (RUNS=n)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
ZANDREL_DESK=$build/zandrel-desk exec "$here/../tests/desktop" --wayland -- /usr/bin/python3 "$here/wayland_input_compare.py"
