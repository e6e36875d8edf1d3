"""Typing and click figures of the real zandrel-desk on a virtual desktop, next to xdotool.

Run inside tests/desktop (bench/input_compare.sh does that). For each run, a fresh zenity entry gets a
500-character mixed text (ASCII, accents, CJK, emoji) from "type_text" with the focus guard on, and a
fresh one gets the same text from `xdotool type`; every entry is read back through AT-SPI. Then the
latency of single "click" and "hotkey" requests beyond their fixed pauses."""

import json
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests"))
from deskclient import Desk  # noqa: E402
from gtkapps import App, Atspi, centre  # noqa: E402

# One user-perceived character per item.
PIECES = (list("The quick brown fox, it said: \"jumps over 12 lazy dogs!\" ") + list("é ü ß à ç ñ ") +
          list("日本語の文章です。") + ["👍🏽", " ", "😀", " ", "🎉", " "] + list("Ærø Ünïcødé; ") + list("中文字符 "))
TEXT_ITEMS = [PIECES[i % len(PIECES)] for i in range(500)]
TEXT = "".join(TEXT_ITEMS)
RUNS = int(os.environ.get("RUNS", "5"))
PAUSES_PER_CHARACTER_MS = 8


def settled_text(app, expected, timeout=15.0):
    """The entry's text once it has stopped changing (or equals what was expected)."""
    deadline = time.monotonic() + timeout
    last, stable_since = None, time.monotonic()
    while time.monotonic() < deadline:
        text = app.text()
        if text == expected:
            return text
        if text != last:
            last, stable_since = text, time.monotonic()
        elif time.monotonic() - stable_since > 1.0:
            return text
        time.sleep(0.05)
    return last


def entry():
    # A window manager still busy with the last run's keymap changes can take its time.
    return App("zenity", "--entry", "--title=Bench", "--text=Type", "--width=900", timeout=60)


def type_with_desk(desk):
    app = entry()
    try:
        start = time.monotonic()
        # The guard is on, naming a process that is not in front.
        reply = desk.call("type_text", timeout=60, text=TEXT, guardPid=os.getpid())
        elapsed = time.monotonic() - start
        assert reply["ok"], reply
        exact = settled_text(app, TEXT) == TEXT
        # Keycodes lent for typing go back once input has been quiet for 2 s; without that, xdotool
        # would find our characters already on the keyboard and be spared its own remapping.
        time.sleep(2.2)
        desk.result("release")
        return elapsed, exact
    finally:
        app.close()


def type_with_xdotool(delay_ms):
    app = entry()
    try:
        start = time.monotonic()
        subprocess.run(["xdotool", "type", "--delay", str(delay_ms), TEXT], check=True, capture_output=True)
        elapsed = time.monotonic() - start
        return elapsed, settled_text(app, TEXT) == TEXT
    finally:
        app.close()


def report(name, results):
    times = [t for t, _ in results]
    exact = sum(ok for _, ok in results)
    per_char = statistics.median(times) * 1000 / len(TEXT_ITEMS)
    print(f"{name:28s} {len(TEXT_ITEMS) / statistics.median(times):7.1f} chars/s  "
          f"{per_char:6.2f} ms/char  exact {exact}/{len(results)}")
    return per_char


def sleep_overshoot_ms(count=250):
    """What one 4 ms pause costs beyond 4 ms on this machine right now (load makes it grow)."""
    start = time.monotonic()
    for _ in range(count):
        time.sleep(0.004)
    return (time.monotonic() - start) * 1000 / count - 4


def latency(desk, op, pauses_ms, count=40, **args):
    samples = []
    for _ in range(count):
        start = time.monotonic()
        desk.result(op, **args)
        samples.append((time.monotonic() - start) * 1000 - pauses_ms)
    samples.sort()
    print(f"{op:8s} beyond its {pauses_ms} ms of pauses: median {statistics.median(samples):.2f} ms, "
          f"p95 {samples[int(len(samples) * 0.95) - 1]:.2f} ms")


def main():
    assert len(TEXT_ITEMS) == 500
    with Desk() as desk:
        desk_runs, xdo_default, xdo_fast = [], [], []
        for _ in range(RUNS):
            desk_runs.append(type_with_desk(desk))
            xdo_default.append(type_with_xdotool(12))
            xdo_fast.append(type_with_xdotool(0))
        print(f"500-character mixed text, {RUNS} runs each, median times:")
        ours = report("zandrel-desk type_text", desk_runs)
        report("xdotool type (12 ms delay)", xdo_default)
        report("xdotool type --delay 0", xdo_fast)
        print(f"zandrel-desk beyond its {PAUSES_PER_CHARACTER_MS} ms of pauses: "
              f"{ours - PAUSES_PER_CHARACTER_MS:.2f} ms per character")
        print(f"(this machine oversleeps now by {sleep_overshoot_ms():.2f} ms per 4 ms pause; two pauses a character)")

        app = App("zenity", "--question", "--text=Click me", "--ok-label=Yes", "--cancel-label=No", timeout=60)
        try:
            label = app.control(Atspi.Role.LABEL)
            x, y = centre(label)
            size = desk.result("screen_size")
            scale = min(1366 / size["width"], 768 / size["height"], 1)
            latency(desk, "click", 138, x=x * scale, y=y * scale)
            latency(desk, "hotkey", 40, keys="shift+ctrl")
        finally:
            app.close()


if __name__ == "__main__":
    main()
