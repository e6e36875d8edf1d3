#!/bin/bash
# What the journal costs a reply: screenshots and clicks through zandrel-desk with ZANDREL_JOURNAL
# set and without, interleaved in one run on the same 1920 × 1080 virtual desktop.
# Usage: bench/journal_compare.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
export ZANDREL_DESK=$build/zandrel-desk
exec "$here/../tests/desktop" --size 1920x1080 --app gtk3-widget-factory -- /usr/bin/python3 "$here/journal_compare.py"
