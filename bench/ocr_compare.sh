#!/bin/bash
# OCR time and recall of zandrel-desk next to the tesseract command on one 1920x1080 capture of the
# widget factory, and the check_permissions round trip. Usage: bench/ocr_compare.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
exec "$here/../tests/desktop" --size 1920x1080 --app gtk3-widget-factory -- \
  env ZANDREL_DESK="$build/zandrel-desk" /usr/bin/python3 "$here/ocr_compare.py"
