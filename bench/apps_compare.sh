#!/bin/bash
# App launching and listing, and list_windows against wmctrl, on a private virtual desktop (see
# apps_compare.py). Usage: bench/apps_compare.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
export ZANDREL_DESK=$build/zandrel-desk
exec "$here/../tests/desktop" --app gtk3-widget-factory --app "zenity --entry --title=Entry --text=here" \
  -- /usr/bin/python3 "$here/apps_compare.py"
