#!/bin/bash
# The soak benchmark (bench/soak.py) on a private virtual desktop with two app windows.
# Usage: bench/soak.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
export ZANDREL_DESK=$build/zandrel-desk
exec "$here/../tests/desktop" --app gtk3-widget-factory --app "zenity --info --text=soak" \
  -- /usr/bin/python3 "$here/soak.py"
