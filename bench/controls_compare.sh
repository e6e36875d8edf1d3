#!/bin/bash
# Window list and accessibility-layer benchmark on a private virtual desktop (see controls_compare.py).
# Usage: bench/controls_compare.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
export ZANDREL_DESK=$build/zandrel-desk ZANDREL_AX_PROBE=$build/tests/zandrel-ax-probe
exec "$here/../tests/desktop" --app gtk3-widget-factory --app "zenity --entry --title=Entry --text=here" \
  -- /usr/bin/python3 "$here/controls_compare.py"
