#!/usr/bin/python3
""""type_into" end to end on a real GTK entry: the time a 20-character ASCII text takes above the
fixed pauses of the tool (the front-wait's first poll, the pauses around focusing and clicking
the box, after clearing it, between characters and before the read-back). Run through
bench/typing_bench.sh (it starts the desktop)."""

import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests"))
from deskclient import Desk  # noqa: E402

ROUNDS = int(os.environ.get("ROUNDS", "9"))
TEXT = "abcdefghij0123456789"
# 60 ms front-wait, 80 + 30 + 20 + 80 ms around focusing and clicking, 40 ms after clearing by
# writing the value, 8 ms per character, 150 ms before the read-back.
PAUSES_MS = 60 + 80 + 30 + 20 + 80 + 40 + 8 * len(TEXT) + 150


def main():
    entry = subprocess.Popen(["zenity", "--entry", "--title=Typing", "--text=Type here"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        with Desk() as desk:
            deadline = time.monotonic() + 20
            window = None
            while window is None and time.monotonic() < deadline:
                window = next((w for w in desk.result("list_windows")["windows"] if w["pid"] == entry.pid), None)
                time.sleep(0.2)
            box = desk.result("find_element", handle=window["handle"], typeable=True)["matches"]
            box_id = int(box[1:box.index("]")])
            took = []
            for _ in range(ROUNDS):
                start = time.perf_counter()
                result = desk.result("type_into", id=box_id, text=TEXT)
                took.append((time.perf_counter() - start) * 1000)
                assert result["verified"], result
            median = statistics.median(took)
            print(f"type_into, {len(TEXT)} ASCII characters: median {median:.1f} ms end to end, "
                  f"{PAUSES_MS} ms of fixed pauses, {median - PAUSES_MS:.1f} ms above them "
                  f"(min {min(took) - PAUSES_MS:.1f} ms, {ROUNDS} rounds)")
    finally:
        entry.kill()
        entry.wait()


if __name__ == "__main__":
    main()
