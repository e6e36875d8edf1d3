#!/bin/bash
# Start-up, idle memory and ping round trips of zandrel-desk next to a minimal Python JSON-lines
# echo server, measured in the same run, on the machine as it is (quiet) and with two spinning
# processes loading both cores (busy); then, on a private virtual desktop, the start-up next to one
# `xdotool getmouselocation` process, interleaved. Usage: bench/frame_compare.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
bench=$build/bench/frame_bench

spinners=()
stop_spinners() {
  for pid in "${spinners[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${spinners[@]}"; do wait "$pid" 2>/dev/null || true; done
  spinners=()
}
trap stop_spinners EXIT

figure() { awk -v key="$2" '$1 == key {print $2}' <<<"$1"; }
rate() { figure "$1" pings_per_second; }
cpu() { figure "$1" cpu_us_per_ping; }

measure() {  # $1 = quiet or busy; leaves the figures in desk and py
  echo "== $1 (load $(cut -d' ' -f1 /proc/loadavg))"
  desk=$("$bench" --starts 50 --pings 50000 -- "$build/zandrel-desk")
  py=$("$bench" --starts 10 --pings 50000 -- /usr/bin/python3 "$here/echo_server.py")
  echo "zandrel-desk:"; echo "$desk" | sed 's/^/  /'
  echo "python3 echo server (stdlib):"; echo "$py" | sed 's/^/  /'
  awk -v a="$(rate "$desk")" -v b="$(rate "$py")" -v ca="$(cpu "$desk")" -v cb="$(cpu "$py")" -v what="$1" \
    'BEGIN { printf "%s: pings/s desk %d, python %d, ratio %.2f (goal >= 20000 and >= 1.00); CPU per ping %.1f vs %.1f us\n", what, a, b, a / b, ca, cb }'
  # Rows for bench/all.sh.
  awk -v a="$(rate "$desk")" -v b="$(rate "$py")" -v what="$1" 'BEGIN {
    printf "ROW ping round trips, %s|%d/s|%d/s (python echo)|%.2f|>= 20000/s and >= 1x|%s\n", what, a, b, a / b,
           (a >= 20000 && a >= b) ? "yes" : "no" }'
}

measure quiet
echo "== start-up on a virtual desktop, next to xdotool getmouselocation (load $(cut -d' ' -f1 /proc/loadavg))"
startup=$("$here/../tests/desktop" -- "$bench" --starts 100 --pings 0 --peer-exit "xdotool getmouselocation" \
  -- "$build/zandrel-desk")
echo "$startup" | grep -E 'start_to_ready|peer_exec' | sed 's/^/  /'
awk -v a="$(figure "$startup" start_to_ready_median_ms)" -v b="$(figure "$startup" peer_exec_to_exit_median_ms)" 'BEGIN {
  printf "ROW exec to ready line|%.1f ms|%.1f ms (xdotool getmouselocation)|%.2f|<= 10 ms and <= 1x|%s\n", a, b, a / b,
         (a <= 10 && a <= b) ? "yes" : "no" }'
awk -v a="$(figure "$desk" idle_rss_kb)" -v b="$(figure "$py" idle_rss_kb)" 'BEGIN {
  printf "ROW idle resident memory|%.1f MB|%.1f MB (python echo)|%.2f|<= 10 MB|%s\n", a / 1024, b / 1024, a / b,
         (a <= 10240) ? "yes" : "no" }'
for _ in 1 2; do
  /usr/bin/python3 -c 'while True: pass' &
  spinners+=($!)
done
measure busy
stop_spinners
