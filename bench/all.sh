#!/bin/bash
# Runs every comparison benchmark in bench/ and prints one table of what they measured.
#
# Convention: every bench/*_compare.sh is a benchmark. It takes the build directory as its only
# argument, runs our program next to its peer in the same run (interleaved, so that both meet the
# machine's load alike), prints what it likes, and prints one line per figure of the form
#
#   ROW what|ours|peer|ratio|goal|met
#
# where "ours" and "peer" carry their unit, "ratio" is the figure the goal is about (or "-"), and "met"
# is "yes" or "no". A script that fails still has its rows counted, and the failure is reported.
# The machine's load is printed before every script: compare the ratios, not the times.
# The wayland_*_compare.sh scripts run on headless sway and are left out where sway is not installed.
#
# Usage: bench/all.sh [BUILD_DIR]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
rows=$(mktemp)
trap 'rm -f "$rows"' EXIT

failed=()
for script in "$here"/*_compare.sh; do
  name=$(basename "$script" .sh)
  if [[ $name == wayland_* ]] && ! command -v sway >/dev/null; then
    echo "== $name: skipped, no Wayland desktop here (sway is not installed; scripts/install-deps installs it)"
    echo
    continue
  fi
  echo "== $name (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
  if ! "$script" "$build" 2>&1 | tee >(grep '^ROW ' | sed "s/^ROW /$name|/" >>"$rows"); then
    failed+=("$name")
  fi
  echo
done

echo "== all benchmarks (load average at the end: $(cut -d' ' -f1-3 /proc/loadavg))"
{
  echo "bench|what|ours|peer|ratio|goal|met"
  cat "$rows"
} | column -t -s '|'
if ((${#failed[@]})); then
  echo "failed: ${failed[*]}"
  exit 1
fi
