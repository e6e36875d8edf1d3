#!/bin/bash
# Start-up, idle memory and ping round trips of zandrel-desk next to a minimal Python JSON-lines
# echo server, measured in the same run, on the machine as it is (quiet) and with two spinning
# processes loading both cores (busy). Usage: bench/frame_compare.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
bench=$build/bench/frame_bench

spinners=()
stop_spinners() {
  for pid in "${spinners[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${spinners[@]}"; do wait "$pid" 2>/dev/null || true; done
  spinners=()
}
trap stop_spinners EXIT

rate() { awk '/pings_per_second/ {print $2}' <<<"$1"; }
cpu() { awk '/cpu_us_per_ping/ {print $2}' <<<"$1"; }

measure() {  # $1 = quiet or busy
  echo "== $1 (load $(cut -d' ' -f1 /proc/loadavg))"
  local desk py
  desk=$("$bench" --starts 50 --pings 50000 -- "$build/zandrel-desk")
  py=$("$bench" --starts 10 --pings 50000 -- /usr/bin/python3 "$here/echo_server.py")
  echo "zandrel-desk:"; echo "$desk" | sed 's/^/  /'
  echo "python3 echo server (stdlib):"; echo "$py" | sed 's/^/  /'
  awk -v a="$(rate "$desk")" -v b="$(rate "$py")" -v ca="$(cpu "$desk")" -v cb="$(cpu "$py")" -v what="$1" \
    'BEGIN { printf "%s: pings/s desk %d, python %d, ratio %.2f (goal >= 20000 and >= 1.00); CPU per ping %.1f vs %.1f us\n", what, a, b, a / b, ca, cb }'
}

measure quiet
for _ in 1 2; do
  /usr/bin/python3 -c 'while True: pass' &
  spinners+=($!)
done
measure busy
stop_spinners
