"""Typing on headless sway: "type_text" through zandrel-desk next to `wtype`, the same 500-character
mixed text (ASCII, accents, CJK, emoji) into a fresh zenity entry (a GTK 3 Wayland client) for each
run, turn about, every entry read back through AT-SPI: exactness, and time per character (ours
above the pauses type_text makes between key events).

Run inside tests/desktop --wayland (bench/wayland_input_compare.sh does that)."""

import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests"))
from deskclient import Desk  # noqa: E402
from input_compare import PAUSES_PER_CHARACTER_MS, TEXT, TEXT_ITEMS, report, settled_text  # noqa: E402
from gtkapps import App  # noqa: E402

RUNS = int(os.environ.get("RUNS", "5"))


def entry():
    return App("zenity", "--entry", "--title=Bench", "--text=Type", "--width=900", timeout=60)


def type_with_desk():
    app = entry()
    desk = Desk().ready()
    try:
        start = time.monotonic()
        # The guard is on, naming a process that is not in front.
        reply = desk.call("type_text", timeout=60, text=TEXT, guardPid=os.getpid())
        elapsed = time.monotonic() - start
        assert reply["ok"], reply
        return elapsed, settled_text(app, TEXT) == TEXT
    finally:
        status, _, err = desk.close()
        app.close()
        assert status == 0 and not err, (status, err)


def type_with_wtype():
    app = entry()
    try:
        start = time.monotonic()
        subprocess.run(["wtype", TEXT], check=True, capture_output=True)
        elapsed = time.monotonic() - start
        return elapsed, settled_text(app, TEXT) == TEXT
    finally:
        app.close()


def main():
    assert len(TEXT_ITEMS) == 500
    print(f"load average: {os.getloadavg()[0]:.1f}")
    ours, theirs = [], []
    for _ in range(RUNS):
        ours.append(type_with_desk())
        theirs.append(type_with_wtype())
        print(f"zandrel-desk {ours[-1][0] * 1000 / len(TEXT_ITEMS):.2f} ms/char, "
              f"wtype {theirs[-1][0] * 1000 / len(TEXT_ITEMS):.2f} ms/char", flush=True)
    print(f"500-character mixed text, {RUNS} runs each, median times:")
    per_char = report("zandrel-desk type_text", ours)
    above = per_char - PAUSES_PER_CHARACTER_MS
    print(f"  beyond its {PAUSES_PER_CHARACTER_MS} ms of pauses: {above:.2f} ms per character")
    peer = report("wtype", theirs)
    exact, peer_exact = sum(ok for _, ok in ours), sum(ok for _, ok in theirs)
    # Exact wherever wtype is, and within a millisecond a character above the pauses.
    met = above <= 1.0 and exact >= peer_exact
    print(f"ROW type_text on sway, ms per character above its {PAUSES_PER_CHARACTER_MS} ms of pauses|{above:.2f} ms, "
          f"exact {exact}/{RUNS}|{peer:.2f} ms per character, exact {peer_exact}/{RUNS} (wtype)|-|"
          f"<= 1 ms and exact where wtype is|{'yes' if met else 'no'}")
    print(f"load average: {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
