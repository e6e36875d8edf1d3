#!/bin/bash
# Start-up, idle memory and ping round trips of zandrel-desk next to a minimal Python JSON-lines
# echo server, measured in the same run. Usage: bench/frame_compare.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
bench=$build/bench/frame_bench

echo "== zandrel-desk"
desk=$("$bench" --starts 100 --pings 50000 -- "$build/zandrel-desk")
echo "$desk"
echo "== python3 echo server (stdlib)"
py=$("$bench" --starts 20 --pings 50000 -- /usr/bin/python3 "$here/echo_server.py")
echo "$py"
rate() { awk '/pings_per_second/ {print $2}' <<<"$1"; }
awk -v a="$(rate "$desk")" -v b="$(rate "$py")" 'BEGIN { printf "ping rate ratio (desk / python): %.2f\n", a / b }'
