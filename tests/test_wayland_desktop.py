"""The Wayland backend on headless sway: screenshots, windows, the mouse and typing, checked against the
compositor's own answers (swaymsg) and what the apps themselves received. Runs inside
tests/desktop --wayland."""

import json
import os
import subprocess
import tempfile
import time
import unittest

from PIL import Image

from deskclient import Desk

BACKGROUNDS = {"left": "2060a0", "right": "a04020"}
# Latin, Greek, Cyrillic, CJK, an emoji, a tab and characters a US keyboard types with Shift.
TEXT = "Hé wörld! Ωμέγα Жук 中文 😀\ttab @#{}~"


def tree():
    return json.loads(subprocess.run(["swaymsg", "-t", "get_tree"], capture_output=True, check=True).stdout)


def views(node=None):
    node = node if node is not None else tree()
    found = [node] if node.get("pid") and node.get("type") == "con" else []
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        found += views(child)
    return found


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def wait_for(condition, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("timed out")


class WaylandDesktop(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        assert "WAYLAND_DISPLAY" in os.environ and "SWAYSOCK" in os.environ, "run me inside tests/desktop --wayland"
        cls.folder = tempfile.TemporaryDirectory(prefix="zandrel-wayland-")
        cls.apps = {}
        for side, colour in BACKGROUNDS.items():
            typed = os.path.join(cls.folder.name, side)
            # A raw terminal writes every byte it is given, tab included, to the file.
            cls.apps[side] = (subprocess.Popen(
                ["foot", "--title", side, "-o", f"colors.background={colour}", "sh", "-c",
                 f"stty raw -echo; exec cat > {typed}"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL), typed)
        wait_for(lambda: len([v for v in views() if v["name"] in BACKGROUNDS]) == 2)
        cls.desk = Desk().ready()

    @classmethod
    def tearDownClass(cls):
        status = cls.desk.close()
        for proc, _ in cls.apps.values():
            proc.terminate()
            proc.wait(10)
        cls.folder.cleanup()
        assert status == (0, b"", b""), status

    def window(self, title):
        windows = self.desk.result("list_windows")["windows"]
        return next(w for w in windows if w["title"] == title)

    def test_windows_are_the_compositors_with_frame_pid_and_focus(self):
        # Window rectangles are in the last picture's coordinates: one of the whole screen at full size.
        self.desk.result("screenshot", maxWidth=1920, maxHeight=1080)
        by_title = {v["name"]: v for v in views()}
        for title in BACKGROUNDS:
            w = self.window(title)
            view = by_title[title]
            self.assertEqual(w["pid"], view["pid"])
            self.assertEqual(w["process"], "Foot")
            # The frame takes in the title bar sway draws above the view's rect.
            rect, title_bar = view["rect"], view["deco_rect"]["height"]
            self.assertEqual((w["x"], w["y"], w["w"], w["h"]),
                             (rect["x"], rect["y"] - title_bar, rect["width"], rect["height"] + title_bar))
            self.assertEqual(w["focused"], view["focused"])

    def test_a_screenshot_shows_each_window_in_its_colour_at_its_place(self):
        shot = self.desk.result("screenshot", maxWidth=1920, maxHeight=1080)
        self.assertEqual((shot["width"], shot["height"]), (1920, 1080))
        picture = Image.open(shot["ocrFile"]).convert("RGB")
        for title, colour in BACKGROUNDS.items():
            w = self.window(title)
            # Below the first line of the terminal, where only the background shows.
            pixel = picture.getpixel((w["x"] + w["w"] // 2, w["y"] + w["h"] - 20))
            self.assertEqual("%02x%02x%02x" % pixel, colour, title)
        left = self.window("left")
        zoom = self.desk.result("zoom", x=left["x"] + 10, y=left["y"] + 40, w=100, h=50)
        part = Image.open(zoom["ocrFile"]).convert("RGB")
        self.assertEqual(part.size, (100, 50))
        self.assertEqual("%02x%02x%02x" % part.getpixel((50, 40)), BACKGROUNDS["left"])

    def test_a_click_focuses_the_window_under_it_and_typing_reaches_it_exactly(self):
        self.desk.result("screenshot", maxWidth=1920, maxHeight=1080)
        for title in ("right", "left"):
            w = self.window(title)
            self.desk.result("click", x=w["x"] + w["w"] // 2, y=w["y"] + w["h"] // 2)
            wait_for(lambda: next(v for v in views() if v["name"] == title)["focused"])
        self.desk.result("type_text", text=TEXT)
        self.desk.result("press_key", key="enter")
        typed = self.apps["left"][1]
        # Return reaches the terminal as the end of a line.
        got = wait_for(lambda: os.path.exists(typed) and read(typed).endswith(("\r", "\n")) and read(typed))
        self.assertEqual(got[:-1], TEXT)

    def test_focus_window_brings_the_named_window_forward(self):
        for title in ("right", "left"):
            self.desk.result("focus_window", title=title)
            wait_for(lambda: next(v for v in views() if v["name"] == title)["focused"])
            self.assertTrue(self.window(title)["focused"])

    def test_permissions_are_what_the_compositor_offers(self):
        status = self.desk.result("check_permissions")
        self.assertTrue(status["screenRecording"])
        screen = self.desk.result("screen_size")
        self.assertEqual((screen["width"], screen["height"]), (1920, 1080))

    def test_a_wlroots_compositor_is_driven_without_the_gnome_module(self):
        with open(f"/proc/{self.desk.proc.pid}/maps") as maps:
            self.assertNotIn("zandrel-desk-gnome.so", maps.read())


if __name__ == "__main__":
    unittest.main()
