"""OCR time and recall of zandrel-desk next to the tesseract command on the same capture, and the
round trip of check_permissions (which starts the probe every time).

Run inside a virtual desktop showing the widget factory; bench/ocr_compare.sh does that."""

import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests"))
from deskclient import Desk  # noqa: E402

ROUNDS = 3
TEXT_ROLES = {"label", "text", "spin button", "table cell"}
ICON_ONLY = {"Minimize", "Maximize", "Close", "Menu"}


def known_labels():
    """(text, (x, y, w, h)) of every visible text the widget factory exposes, icons left out."""
    found = set()

    def walk(accessible, depth=0):
        try:
            states = accessible.get_state_set()
            role = accessible.get_role_name()
            name = accessible.get_name() or ""
        except gi.repository.GLib.Error:
            return
        if depth > 2 and not (states.contains(Atspi.StateType.SHOWING) and states.contains(Atspi.StateType.VISIBLE)):
            return
        text = name
        if role in TEXT_ROLES:
            if "Text" in accessible.get_interfaces():
                text = Atspi.Text.get_text(accessible, 0, Atspi.Text.get_character_count(accessible))
        if (text and "\n" not in text and role not in ("animation", "icon", "panel", "frame", "application")
                and not text.endswith("-symbolic") and name not in ICON_ONLY and depth > 2):
            e = accessible.get_extents(Atspi.CoordType.SCREEN)
            found.add((text, (e.x, e.y, e.width, e.height)))
        for i in range(accessible.get_child_count()):
            walk(accessible.get_child_at_index(i), depth + 1)

    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        walk(desktop.get_child_at_index(i))
    return sorted(found)


def recall(labels, words, pad=4):
    """Labels all of whose words were read, each centred inside the label's box."""
    hits = 0
    for text, (x, y, w, h) in labels:
        hits += all(any(t == part and x - pad <= cx <= x + w + pad and y - pad <= cy <= y + h + pad
                        for t, cx, cy in words) for part in text.split())
    return hits


def tsv_words(tsv, scale):
    words = []
    for row in tsv.splitlines()[1:]:
        f = row.split("\t")
        if len(f) >= 12 and f[0] == "5" and f[11].strip():
            left, top, width, height = map(int, f[6:10])
            words.append((f[11], (left + width / 2) / scale, (top + height / 2) / scale))
    return words


def timed(run):
    times, result = [], None
    for _ in range(ROUNDS):
        start = time.monotonic()
        result = run()
        times.append(time.monotonic() - start)
    return statistics.median(times), result


def command(picture, scale, psm, env):
    out = subprocess.run(["tesseract", picture, "-", "--psm", str(psm), "tsv"], capture_output=True, text=True,
                         env=env, check=True).stdout
    return tsv_words(out, scale)


def main():
    work = tempfile.mkdtemp(prefix="zandrel-ocr-bench-")
    try:
        picture = os.path.join(work, "widgets.png")  # not a capture's name, so ocr leaves it in place
        subprocess.run(["convert", "x:root", f"png:{picture}"], check=True)
        labels = known_labels()
        print(f"capture {picture}: {len(labels)} known visible labels")
        rows = []

        with Desk() as desk:
            start = time.monotonic()
            desk.result("ocr", timeout=600, file=picture)
            cold = time.monotonic() - start
            seconds, result = timed(lambda: desk.result("ocr", timeout=600, file=picture))
            words = [(w["t"], w["x"], w["y"]) for line in result["lines"] for w in line["words"]]
            rows.append(("zandrel-desk ocr (warm engine)", seconds, recall(labels, words), len(words)))
            print(f"zandrel-desk first ocr (engine made): {cold:.2f} s")

            probe_times = []
            for _ in range(20):
                start = time.monotonic()
                desk.result("check_permissions")
                probe_times.append(time.monotonic() - start)

        unlimited = {k: v for k, v in os.environ.items() if k != "OMP_THREAD_LIMIT"}
        one_thread = dict(unlimited, OMP_THREAD_LIMIT="1")
        for scale in (1, 2, 3):
            scaled = picture
            if scale != 1:
                scaled = os.path.join(work, f"widgets-{scale}x.png")
                subprocess.run(["convert", picture, "-filter", "Triangle", "-resize", f"{scale * 100}%", scaled],
                               check=True)
            for psm in (3, 11):
                for label, env in (("default", unlimited), ("OMP_THREAD_LIMIT=1", one_thread)):
                    if scale != 1 and label == "default":
                        continue
                    seconds, words = timed(lambda: command(scaled, scale, psm, env))
                    rows.append((f"tesseract {scale}x --psm {psm} {label}", seconds, recall(labels, words), len(words)))

        print(f"\n{'':44} {'time s':>8} {'labels':>8} {'words':>6}")
        for name, seconds, hits, count in rows:
            print(f"{name:44} {seconds:8.2f} {hits:>4}/{len(labels):<3} {count:6}")
        ours = rows[0]
        peers = rows[1:]
        best = max(hits for _, _, hits, _ in peers)
        fastest_best = min(seconds for _, seconds, hits, _ in peers if hits == best)
        print(f"\ncommand's best recall {best}/{len(labels)} takes it {fastest_best:.2f} s; "
              f"zandrel-desk reads {ours[2]}/{len(labels)} in {ours[1]:.2f} s "
              f"(time ratio {ours[1] / fastest_best:.2f}; goal: recall >= {best} at ratio <= 0.50)")
        print(f"check_permissions round trip (probe started each time), 20 calls: median "
              f"{statistics.median(probe_times) * 1000:.0f} ms, max {max(probe_times) * 1000:.0f} ms")
        json.dump({"rows": rows, "probe_ms": [t * 1000 for t in probe_times]},
                  open(os.path.join(tempfile.gettempdir(), "zandrel-ocr-bench.json"), "w"))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
