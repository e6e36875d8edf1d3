"""ocr on real captures of a virtual desktop: a zenity window showing a known sentence.

Runs inside tests/desktop, on X11, sway or GNOME, with the zenity window of tests/CMakeLists.txt."""

import os
import shutil
import subprocess
import tempfile
import unittest
import uuid

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

import desktops  # noqa: E402
from deskclient import Desk, desk_binary  # noqa: E402
from gtkapps import COORDS, on_screen, origin_of  # noqa: E402

SENTENCE = "Quick brown foxes jump over seven lazy dogs"


def find_label(accessible, text, depth=0):
    if depth > 30 or accessible is None:
        return None
    try:
        if accessible.get_role() == Atspi.Role.LABEL and accessible.get_name() == text:
            return accessible
        for i in range(accessible.get_child_count()):
            found = find_label(accessible.get_child_at_index(i), text, depth + 1)
            if found:
                return found
    except gi.repository.GLib.Error:
        pass
    return None


def word_boxes(label, text):
    """Each word's box on screen, from the label's character boxes: (word, left, top, right, bottom)."""
    boxes, start = [], 0
    origin = origin_of(label)
    for word in text.split(" "):
        start = text.index(word, start)
        chars = [on_screen(Atspi.Text.get_character_extents(label, i, COORDS), origin)
                 for i in range(start, start + len(word))]
        boxes.append((word, min(x for x, _, _, _ in chars), min(y for _, y, _, _ in chars),
                      max(x + w for x, _, w, _ in chars), max(y + h for _, y, _, h in chars)))
        start += len(word)
    return boxes


class Ocr(unittest.TestCase):
    def setUp(self):
        desktops.require()
        self.tmp = tempfile.mkdtemp(prefix="zandrel-ocr-test-")
        self.env = dict(os.environ, TMPDIR=self.tmp)

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def capture(self):
        path = os.path.join(self.tmp, f"zandrel-ocr-{str(uuid.uuid4()).upper()}.png")
        desktops.capture_to(path)
        return path

    def test_every_word_of_a_sentence_on_screen_is_found_inside_its_own_box(self):
        desktop = Atspi.get_desktop(0)
        label = None
        for i in range(desktop.get_child_count()):
            label = label or find_label(desktop.get_child_at_index(i), SENTENCE)
        self.assertIsNotNone(label, "the zenity label is not on the accessibility bus")
        boxes = word_boxes(label, SENTENCE)

        desk = Desk(env=self.env).ready()
        path = self.capture()
        result = desk.result("ocr", timeout=300, file=path)
        self.assertFalse(os.path.exists(path), "the capture is deleted once read")
        words = self.assertWordsInBoxes(result, boxes)
        line = next(line for line in result["lines"] if "foxes" in line["text"])
        self.assertIn(f'"{line["text"]}" at ({line["x"]},{line["y"]})', result["text"].split("\n"))

        # The same capture at half the size: every centre halves.
        path = self.capture()
        half = desk.result("ocr", timeout=300, file=path, scale=0.5)
        halved = {(w["t"], w["x"], w["y"]) for line in half["lines"] for w in line["words"]}
        for w in words:
            if w["t"] in SENTENCE.split(" "):
                self.assertTrue(any(t == w["t"] and abs(x - w["x"] / 2) <= 1 and abs(y - w["y"] / 2) <= 1
                                    for t, x, y in halved), w)

        self.assertEqual(desk.call("ocr", file=path)["error"], "OCR failed: could not read the capture")

        # Light text on dark ground, over the whole screen (a dark theme) or only around the sentence
        # (a dark panel in a light window), is read as well.
        left, top = min(b[1] for b in boxes) - 30, min(b[2] for b in boxes) - 30
        width, height = max(b[3] for b in boxes) + 30 - left, max(b[4] for b in boxes) + 30 - top
        for region in ("", f"-region {width}x{height}+{left}+{top}"):
            with self.subTest(region=region or "whole screen"):
                path = self.capture()
                subprocess.run(["convert", path, *region.split(), "-negate", path], check=True, timeout=60)
                self.assertWordsInBoxes(desk.result("ocr", timeout=300, file=path), boxes)
        self.assertEqual(desk.close(), (0, b"", b""))

    def assertWordsInBoxes(self, result, boxes):
        words = [w for line in result["lines"] for w in line["words"]]
        for word, left, top, right, bottom in boxes:
            inside = [w for w in words if w["t"] == word and left - 1 <= w["x"] <= right and top - 1 <= w["y"] <= bottom]
            self.assertTrue(inside, f"{word!r} at ({left},{top})-({right},{bottom}) not among {words}")
        return words

    def test_the_engine_is_loaded_on_the_first_ocr_only_with_one_openmp_thread_per_engine(self):
        desk = Desk(env=self.env).ready()
        desk.result("screen_size")
        self.assertEqual(engine_libraries(desk.proc.pid), set(), "nothing of the engine is mapped at start-up")
        threads = len(os.listdir(f"/proc/{desk.proc.pid}/task"))
        desk.result("ocr", timeout=300, file=self.capture())
        self.assertEqual(engine_libraries(desk.proc.pid), {"zandrel-desk-ocr.so", "libtesseract", "libgomp"})
        # With one OpenMP thread per engine the runtime keeps no pool of its own: the recognizer's
        # workers come and go with each call.
        self.assertEqual(len(os.listdir(f"/proc/{desk.proc.pid}/task")), threads)
        self.assertEqual(desk.close(), (0, b"", b""))

        # The probe copy, started for every permission check, loads none of it either.
        probe = subprocess.run([desk_binary(), "--probe-permissions"], env=dict(self.env, LD_DEBUG="files"),
                               capture_output=True, timeout=60)
        self.assertEqual(probe.returncode, 0)
        loaded = probe.stderr.decode(errors="replace")
        self.assertIn("file=", loaded, "the loader reported the libraries it opened")
        for name in ("zandrel-desk-ocr", "libtesseract", "libgomp", "liblept"):
            self.assertNotIn(name, loaded)

    def test_a_picture_too_tall_for_the_engine_is_read_in_bands_and_the_server_goes_on(self):
        desk = Desk(env=self.env).ready()
        zoom = desk.result("zoom", x=0, y=0, w=8, h=20000)
        self.assertGreater(zoom["height"], 0)
        reply = desk.call("ocr", timeout=300, file=zoom["ocrFile"], scale=zoom["ocrScale"])
        self.assertTrue(reply["ok"], reply)
        self.assertFalse(os.path.exists(zoom["ocrFile"]), "the capture is deleted once read")
        self.assertTrue(desk.call("screen_size")["ok"])
        self.assertEqual(desk.close(), (0, b"", b""))


ENGINE = ("zandrel-desk-ocr.so", "libtesseract", "libgomp")


def engine_libraries(pid):
    """Which of the recognizer's libraries are mapped into the process."""
    with open(f"/proc/{pid}/maps") as maps:
        paths = {line.split()[-1] for line in maps if "/" in line}
    return {name for name in ENGINE if any(os.path.basename(path).startswith(name) for path in paths)}

if __name__ == "__main__":
    unittest.main()
