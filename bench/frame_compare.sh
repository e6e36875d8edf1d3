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
figure() { awk -v key="$2" '$1 == key {print $2}' <<<"$1"; }
rate() { figure "$1" pings_per_second; }
awk -v a="$(rate "$desk")" -v b="$(rate "$py")" 'BEGIN { printf "ping rate ratio (desk / python): %.2f\n", a / b }'
# Rows for bench/all.sh.
awk -v a="$(figure "$desk" start_to_ready_median_ms)" -v b="$(figure "$py" start_to_ready_median_ms)" 'BEGIN {
  printf "ROW exec to ready line|%.1f ms|%.1f ms (python echo)|%.2f|<= 10 ms|%s\n", a, b, a / b, a <= 10 ? "yes" : "no" }'
awk -v a="$(figure "$desk" idle_rss_kb)" -v b="$(figure "$py" idle_rss_kb)" 'BEGIN {
  printf "ROW idle resident memory|%.1f MB|%.1f MB (python echo)|%.2f|<= 10 MB|%s\n", a / 1024, b / 1024, a / b,
         a <= 10240 ? "yes" : "no" }'
awk -v a="$(rate "$desk")" -v b="$(rate "$py")" 'BEGIN {
  printf "ROW ping round trips|%d/s|%d/s (python echo)|%.2f|>= 20000/s and >= 1x|%s\n", a, b, a / b,
         a >= 20000 && a >= b ? "yes" : "no" }'
