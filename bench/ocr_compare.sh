#!/bin/bash
# OCR time and recall of zandrel-desk next to the tesseract command's best setting (3x enlarged,
# sparse text, one thread) on the same 1920x1080 captures of three screens: the widget factory in the
# light and the dark theme, and a page of prose in a text view. Recall is measured against the texts
# the accessibility tree reports. Usage: bench/ocr_compare.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
run() {
  local screen=$1 how=$2
  shift 2
  "$here/../tests/desktop" --size 1920x1080 --app "$*" -- \
    env ZANDREL_DESK="$build/zandrel-desk" /usr/bin/python3 "$here/ocr_compare.py" --screen "$screen" $how
}
run "widget factory, light" --labels gtk3-widget-factory
run "widget factory, dark" --labels env GTK_THEME=Adwaita:dark gtk3-widget-factory
run "page of prose" --prose zenity --text-info --width=1500 --height=1000 "--filename=$here/ocr_prose.txt"
