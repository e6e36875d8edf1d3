"""OCR time and recall of zandrel-desk next to the tesseract command's best setting (3x enlarged,
sparse text, one thread) on the same capture, interleaved round by round.

Run inside a virtual desktop showing one screen; bench/ocr_compare.sh does that for each screen."""

import argparse
import collections
import os
import resource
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
PEER_SCALE = 3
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


def long_texts():
    """The words of every multi-line text (a text view's page), as the accessibility tree reports them."""
    words = []

    def walk(accessible, depth=0):
        try:
            if accessible.get_role_name() == "text" and "Text" in accessible.get_interfaces():
                text = Atspi.Text.get_text(accessible, 0, Atspi.Text.get_character_count(accessible))
                if "\n" in text:
                    words.extend(text.split())
            for i in range(accessible.get_child_count()):
                walk(accessible.get_child_at_index(i), depth + 1)
        except gi.repository.GLib.Error:
            return

    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        walk(desktop.get_child_at_index(i))
    return words


def word_recall(expected, words):
    """How many of the expected words were read, each reading used once."""
    return sum((collections.Counter(expected) & collections.Counter(t for t, _, _ in words)).values())


def process_cpu(pid):
    """User and system time a process has used so far, in seconds."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def children_cpu():
    used = resource.getrusage(resource.RUSAGE_CHILDREN)
    return used.ru_utime + used.ru_stime


def command(picture, env):
    out = subprocess.run(["tesseract", picture, "-", "--psm", "11", "tsv"], capture_output=True, text=True,
                         env=env, check=True).stdout
    return tsv_words(out, PEER_SCALE)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--screen", required=True)
    parser.add_argument("--prose", action="store_true", help="measure the words of a text view's page")
    parser.add_argument("--labels", action="store_true", help="measure the visible labels (the default)")
    options = parser.parse_args()
    screen = options.screen
    work = tempfile.mkdtemp(prefix="zandrel-ocr-bench-")
    try:
        picture = os.path.join(work, "screen.png")  # not a capture's name, so ocr leaves it in place
        subprocess.run(["convert", "x:root", f"png:{picture}"], check=True)
        enlarged = os.path.join(work, f"screen-{PEER_SCALE}x.png")
        subprocess.run(["convert", picture, "-filter", "Triangle", "-resize", f"{PEER_SCALE * 100}%", enlarged],
                       check=True)
        if options.prose:
            prose = long_texts()
            measure, total = (lambda words: word_recall(prose, words)), len(prose)
            unit = "words of the page"
        else:
            labels = known_labels()
            measure, total = (lambda words: recall(labels, words)), len(labels)
            unit = "visible labels"
        print(f"== {screen}: {total} {unit} known from the accessibility tree")
        one_thread = dict(os.environ, OMP_THREAD_LIMIT="1")

        ours_times, peer_times, ours_cpu, peer_cpu = [], [], [], []
        with Desk() as desk:
            start = time.monotonic()
            desk.result("ocr", timeout=600, file=picture)
            cold = time.monotonic() - start
            for _ in range(ROUNDS):
                start, cpu = time.monotonic(), process_cpu(desk.proc.pid)
                result = desk.result("ocr", timeout=600, file=picture)
                ours_times.append(time.monotonic() - start)
                ours_cpu.append(process_cpu(desk.proc.pid) - cpu)
                start, cpu = time.monotonic(), children_cpu()
                theirs = command(enlarged, one_thread)
                peer_times.append(time.monotonic() - start)
                peer_cpu.append(children_cpu() - cpu)
            probe_times = []
            for _ in range(20):
                start = time.monotonic()
                desk.result("check_permissions")
                probe_times.append((time.monotonic() - start) * 1000)
        words = [(w["t"], w["x"], w["y"]) for line in result["lines"] for w in line["words"]]
        ours, peer = statistics.median(ours_times), statistics.median(peer_times)
        ours_hits, peer_hits = measure(words), measure(theirs)
        ratio = ours / peer
        if peer_hits > 0:
            goal, met = "<= 1 s, <= 0.33, recall >= peer", ours <= 1.0 and ratio <= 1 / 3 and ours_hits >= peer_hits
        else:
            # Where the command reads nothing its time is no measure: what is asked is a second at most and
            # three labels in four.
            goal, met = "<= 1 s, recall >= 3/4 (peer reads none)", ours <= 1.0 and ours_hits * 4 >= total * 3
        load = os.getloadavg()[0]
        print(f"zandrel-desk ocr, first call (engines made): {cold:.2f} s")
        print(f"zandrel-desk ocr, warm: {ours:.2f} s (CPU {statistics.median(ours_cpu):.2f} s), "
              f"{ours_hits}/{total} {unit}")
        print(f"tesseract {PEER_SCALE}x --psm 11, one thread: {peer:.2f} s (CPU {statistics.median(peer_cpu):.2f} s), "
              f"{peer_hits}/{total} {unit}")
        print(f"load average: {load:.1f}")
        print(f"ROW ocr, {screen} (load {load:.1f})|{ours:.2f} s, {ours_hits}/{total}|{peer:.2f} s, {peer_hits}/{total} "
              f"(tesseract {PEER_SCALE}x psm 11)|{ratio:.2f}|{goal}|{'yes' if met else 'no'}")
        probe = statistics.median(probe_times)
        print(f"ROW check_permissions (probe started each time), {screen}|{probe:.0f} ms median, "
              f"{max(probe_times):.0f} max|-|-|<= 30 ms|{'yes' if probe <= 30 else 'no'}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
