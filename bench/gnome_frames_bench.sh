#!/bin/bash
# Frames of a headless Mutter's screen cast through the PipeWire frame reader, in a private PipeWire
# session (see gnome_frames_bench.py). No peer: the figures are for the notes.
# Usage: bench/gnome_frames_bench.sh [BUILD_DIR [WIDTHxHEIGHT]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
export ZANDREL_PIPEWIRE_PROBE=$build/tests/zandrel-pipewire-probe
export ZANDREL_PIPEWIRE_SOURCE=$build/tests/zandrel-pipewire-source
exec /usr/bin/python3 "$here/gnome_frames_bench.py" "${2:-1920x1080}"
