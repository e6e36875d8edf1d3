"""screen_size on a real X server: RandR monitors, the main one at (0, 0), others placed around it.

Runs inside tests/desktop (a private Xvfb of 1920 × 1080)."""

import os
import subprocess
import unittest

from deskclient import Desk


def xrandr(*args):
    subprocess.run(["xrandr", *args], check=True, capture_output=True)


class ScreenSize(unittest.TestCase):
    def setUp(self):
        self.assertIn("DISPLAY", os.environ, "run me inside tests/desktop")

    def tearDown(self):
        for name in ("LEFT", "RIGHT"):
            subprocess.run(["xrandr", "--delmonitor", name], capture_output=True)

    def test_single_screen(self):
        with Desk() as desk:
            self.assertEqual(desk.result("screen_size"), {
                "width": 1920, "height": 1080,
                "displays": [{"index": 0, "primary": True, "x": 0, "y": 0, "width": 1920, "height": 1080}]})

    def test_a_monitor_left_of_the_primary_one_has_a_negative_x(self):
        xrandr("--setmonitor", "LEFT", "960/254x1080/286+0+0", "screen")
        xrandr("--setmonitor", "*RIGHT", "960/254x1080/286+960+0", "none")
        with Desk() as desk:
            result = desk.result("screen_size")
            self.assertEqual((result["width"], result["height"]), (960, 1080))
            by_x = sorted(result["displays"], key=lambda d: d["x"])
            self.assertEqual([(d["x"], d["y"], d["width"], d["height"], d["primary"]) for d in by_x],
                             [(-960, 0, 960, 1080, False), (0, 0, 960, 1080, True)])
            self.assertEqual(sorted(d["index"] for d in result["displays"]), [0, 1])
            # Monitors that change while the server runs are seen at the next request.
            xrandr("--delmonitor", "RIGHT")
            xrandr("--setmonitor", "*RIGHT", "960/254x540/143+960+540", "none")
            result = desk.result("screen_size")
            self.assertEqual((result["width"], result["height"]), (960, 540))
            left = min(result["displays"], key=lambda d: d["x"])
            self.assertEqual((left["x"], left["y"]), (-960, -540))


if __name__ == "__main__":
    unittest.main()
