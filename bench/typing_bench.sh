#!/bin/bash
# "type_into" end-to-end benchmark on a private virtual desktop (see typing_bench.py).
# Usage: bench/typing_bench.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
export ZANDREL_DESK=$build/zandrel-desk
exec "$here/../tests/desktop" -- /usr/bin/python3 "$here/typing_bench.py"
