#!/bin/sh
# bench/mcp_compare.sh [BUILD_DIR] [ROUNDS]: a screenshot through zandrel-mcp next to the raw
# protocol, on a private virtual desktop with the widget factory. Needs `npm ci` in clients/node.
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
cd "$here/clients/node"
[ -d node_modules ] || npm ci --no-audit --no-fund >&2
exec "$here/tests/desktop" --app gtk3-widget-factory -- env ZANDREL_DESK="$build/zandrel-desk" node bench/mcp-roundtrip.js "${2:-30}"
