"""Typing, keymap churn and click figures of the real zandrel-desk on a virtual desktop, next to xdotool.

Run inside tests/desktop (bench/input_compare.sh does that). For each run, a fresh zenity entry gets a
500-character mixed text (ASCII, accents, CJK, emoji) from "type_text" with the focus guard on, and a
fresh one gets the same text from `xdotool type` (with XDOTOOL_NO_DELAY=1 also without its delay: after
that the window manager can take minutes to focus the next window under load); every entry is read back through AT-SPI. When
ZANDREL_DESK_OTHER names a second build, it types the same text in the same runs, interleaved.
Keymap churn: keyboard mapping changes (MappingNotify events, counted by xev) per 1,000 characters
while a bot types 1,000 characters of mixed text as four messages, each followed by a key press after
a quiet moment, and then ends (NO_CHURN=1 leaves this out). Then the latency of single "click" and "hotkey" requests beyond their
fixed pauses."""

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
    return App("zenity", "--entry", "--title=Bench", "--text=Type", "--width=900", timeout=180)


def desk_at(binary):
    os.environ["ZANDREL_DESK"] = binary
    return Desk().ready()


def type_with_desk(binary):
    app = entry()
    # A server of its own for each run: lent keycodes go back when it ends, so the next typist finds
    # the keyboard as it was.
    desk = desk_at(binary)
    try:
        start = time.monotonic()
        # The guard is on, naming a process that is not in front.
        reply = desk.call("type_text", timeout=60, text=TEXT, guardPid=os.getpid())
        elapsed = time.monotonic() - start
        assert reply["ok"], reply
        exact = settled_text(app, TEXT) == TEXT
        return elapsed, exact
    finally:
        desk.close()
        app.close()


def churn(binary, messages=4, per_message=250):
    """Keymap changes per 1,000 typed characters, the server's start and end included."""
    # Every client that does not use XKB gets MappingNotify whatever it selected; a quiet mask keeps
    # the rest out.
    watcher = subprocess.Popen(["stdbuf", "-oL", "xev", "-root", "-event", "colormap"], stdout=subprocess.PIPE,
                               text=True, env=dict(os.environ, XKB_DISABLE="1"))
    time.sleep(0.5)
    app = entry()
    try:
        desk = desk_at(binary)
        for i in range(messages):
            text = "".join(TEXT_ITEMS[(i * per_message + k) % len(TEXT_ITEMS)] for k in range(per_message))
            desk.result("type_text", timeout=60, text=text)
            # A bot reads the screen before its next step; a key press follows.
            time.sleep(2.2)
            desk.result("press_key", key="end")
        desk.close()
        time.sleep(0.5)
    finally:
        app.close()
        watcher.terminate()
    changes = sum(1 for line in watcher.communicate()[0].splitlines() if line.startswith("MappingNotify"))
    return changes * 1000 / (messages * per_message)


def type_with_xdotool(delay_ms):
    app = entry()
    try:
        start = time.monotonic()
        subprocess.run(["xdotool", "type", "--delay", str(delay_ms), TEXT], check=True, capture_output=True)
        elapsed = time.monotonic() - start
        return elapsed, settled_text(app, TEXT) == TEXT
    finally:
        app.close()
        # xdotool changes the keymap for every character it lends a key to; the window manager
        # digests those changes for a while before it focuses the next window.
        time.sleep(3)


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
    binaries = [("zandrel-desk", os.environ["ZANDREL_DESK"])]
    if os.environ.get("ZANDREL_DESK_OTHER"):
        binaries.append(("zandrel-desk (other build)", os.environ["ZANDREL_DESK_OTHER"]))
    print(f"load average: {os.getloadavg()[0]:.1f}")
    # Before xdotool types: its keymap changes can keep the window manager busy for minutes.
    for name, binary in binaries if not os.environ.get("NO_CHURN") else []:
        print(f"{name}: {churn(binary):.1f} keymap changes per 1,000 typed characters", flush=True)
    runs = {name: [] for name, _ in binaries}
    xdo_default, xdo_fast = [], []
    for _ in range(RUNS):
        for name, binary in binaries:
            runs[name].append(type_with_desk(binary))
            print(f"{name}: {runs[name][-1][0] * 1000 / len(TEXT_ITEMS):.2f} ms/char", flush=True)
    # xdotool last, for the same reason as above.
    for _ in range(RUNS):
        xdo_default.append(type_with_xdotool(12))
        if os.environ.get("XDOTOOL_NO_DELAY"):
            xdo_fast.append(type_with_xdotool(0))
    print(f"500-character mixed text, {RUNS} runs each, median times:")
    above = {}
    for name, _ in binaries:
        ours = report(name + " type_text", runs[name])
        above[name] = ours - PAUSES_PER_CHARACTER_MS
        print(f"  beyond its {PAUSES_PER_CHARACTER_MS} ms of pauses: {above[name]:.2f} ms per character")
    peer = report("xdotool type (12 ms delay)", xdo_default)
    if xdo_fast:
        report("xdotool type --delay 0", xdo_fast)
    # Rows for bench/all.sh: the goal is an absolute one, so the ratio column stays empty.
    exact = sum(ok for _, ok in runs[binaries[0][0]])
    peer_exact = sum(ok for _, ok in xdo_default)
    ours = above[binaries[0][0]]
    met = ours <= 1.0 and exact == len(runs[binaries[0][0]])
    print(f"ROW type_text, ms per character above its {PAUSES_PER_CHARACTER_MS} ms of pauses|{ours:.2f} ms, exact "
          f"{exact}/{RUNS}|{peer:.2f} ms per character, exact {peer_exact}/{RUNS} (xdotool type, 12 ms delay)|-|"
          f"<= 1 ms and all exact|{'yes' if met else 'no'}")
    print(f"(this machine oversleeps now by {sleep_overshoot_ms():.2f} ms per 4 ms pause; two pauses a character)")
    print(f"load average: {os.getloadavg()[0]:.1f}")

    os.environ["ZANDREL_DESK"] = binaries[0][1]
    with Desk() as desk:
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
