#!/bin/bash
# OCR recall and time of zandrel-desk next to the tesseract command on the generated corpus of
# tests/ocr_corpus.py (dialogs on black, white and photo desktops, 8 to 48 points, themes, icons,
# one line on an empty screen). Usage: bench/ocr_corpus_compare.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
ZANDREL_DESK="$build/zandrel-desk" /usr/bin/python3 "$here/ocr_corpus.py"
