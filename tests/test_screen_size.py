"""screen_size on a real desktop: its displays, the main one at (0, 0), others placed around it. On X11
RandR monitors carved out of the screen, on sway its outputs, on GNOME Mutter's one virtual monitor.

Runs inside tests/desktop (1920 × 1080), on X11, sway or GNOME."""

import time
import unittest

import desktops
from deskclient import Desk

load_tests = desktops.displays_last


class ScreenSize(unittest.TestCase):
    def setUp(self):
        desktops.require()

    def tearDown(self):
        desktops.one_display()

    def test_single_screen(self):
        with Desk() as desk:
            self.assertEqual(desk.result("screen_size"), {
                "width": 1920, "height": 1080,
                "displays": [{"index": 0, "primary": True, "x": 0, "y": 0, "width": 1920, "height": 1080}]})
        if desktops.GNOME:
            self.assertEqual(desktops.mutter_monitors(), [(0, 0, 1920, 1080, True)])

    @desktops.needs_displays
    @desktops.leaves_a_display
    def test_a_display_left_of_the_main_one_has_a_negative_x(self):
        desktops.two_displays()
        with Desk() as desk:
            result = desk.result("screen_size")
            self.assertEqual((result["width"], result["height"]), (960, 1080))
            by_x = sorted(result["displays"], key=lambda d: d["x"])
            self.assertEqual([(d["x"], d["y"], d["width"], d["height"], d["primary"]) for d in by_x],
                             [(-960, 0, 960, 1080, False), (0, 0, 960, 1080, True)])
            self.assertEqual(sorted(d["index"] for d in result["displays"]), [0, 1])
            # Displays that change while the server runs are seen at the next request.
            desktops.shrink_main_display()
            result = screen_size_once(desk, lambda r: (r["width"], r["height"]) == (960, 540))
            self.assertEqual((result["width"], result["height"]), (960, 540))
            left = min(result["displays"], key=lambda d: d["x"])
            self.assertEqual((left["x"], left["y"]), (-960, -540))


def screen_size_once(desk, done):
    """screen_size once done(result) holds, or its last answer after a few seconds: a compositor
    announces a changed output to its clients a moment after it answers the command."""
    deadline = time.monotonic() + 5
    while True:
        result = desk.result("screen_size")
        if done(result) or time.monotonic() > deadline:
            return result
        time.sleep(0.05)


if __name__ == "__main__":
    unittest.main()
