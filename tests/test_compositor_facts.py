"""The Wayland backend's compositor facts against headless sway's own tools, through the
compositor probe: views, their order, frames and client areas, focus, and a sway that stops
answering. The desktop's apps (GTK 3, GTK 4 and Qt 5) are native Wayland clients.

Runs inside tests/desktop --wayland."""

import io
import json
import os
import signal
import subprocess
import time
import unittest

from PIL import Image

PROBE = os.environ.get("ZANDREL_COMPOSITOR_PROBE", "")
# sway's default title bar colours, background and border: focused, focused and inactive, unfocused.
TITLE_COLOURS = {(0x28, 0x55, 0x77), (0x4c, 0x78, 0x99), (0x5f, 0x67, 0x6a), (0x33, 0x33, 0x33), (0x22, 0x22, 0x22)}


def probe(*args, timeout=10):
    result = subprocess.run([PROBE, *args], capture_output=True, text=True, timeout=timeout)
    assert result.returncode == 0 and result.stderr == "", (result.returncode, result.stderr)
    return json.loads(result.stdout)


def swaymsg(*args):
    result = subprocess.run(["swaymsg", "--raw", *args], capture_output=True, text=True, timeout=10)
    assert result.returncode == 0, result.stderr
    return json.loads(result.stdout)


def sway_views(node):
    if "shell" in node:
        return [node]
    return [v for child in node.get("nodes", []) + node.get("floating_nodes", []) for v in sway_views(child)]


def wait_until(what, check, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = check()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError(f"{what} did not happen within {timeout} s")


def settled():
    """Waits until sway's tree has stayed the same for half a second: an app that just came up may
    still be trading decorations with sway, and sway shows a change only once its clients drew it."""
    last, since = None, time.monotonic()
    deadline = since + 15
    while time.monotonic() < deadline:
        views = probe("views")["views"]
        if views != last:
            last, since = views, time.monotonic()
        elif time.monotonic() - since >= 0.5:
            return views
        time.sleep(0.1)
    raise AssertionError(f"sway's views kept changing: {last}")


class CompositorFacts(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        assert os.environ.get("SWAYSOCK"), "runs on headless sway (tests/desktop --wayland)"
        settled()

    def test_the_desktops_apps_are_native_views_with_the_facts_sway_tells(self):
        tree = swaymsg("-t", "get_tree")
        theirs = {str(v["id"]): v for v in sway_views(tree)}
        ours = probe("views")
        self.assertEqual(ours["compositor"], "sway")
        self.assertEqual({v["id"] for v in ours["views"]}, set(theirs))
        self.assertEqual(sorted(v["app_id"] for v in theirs.values()),
                         ["gallery", "gtk3-widget-factory", "org.gtk.WidgetFactory4"])
        for view in ours["views"]:
            with self.subTest(view=view["appId"]):
                sway = theirs[view["id"]]
                self.assertEqual(sway["shell"], "xdg_shell")
                self.assertEqual((view["appId"], view["title"], view["pid"], view["focused"], view["visible"]),
                                 (sway["app_id"], sway["name"], sway["pid"], sway["focused"], True))
                self.assertEqual(os.readlink(f"/proc/{view['pid']}/exe").rsplit("/", 1)[-1],
                                 {"gallery": "gallery"}.get(view["appId"], view["appId"].replace(
                                     "org.gtk.WidgetFactory4", "gtk4-widget-factory")))
        self.assertTrue(ours["views"][0]["focused"])

    def test_frames_tile_the_output_with_title_bars_above_the_client_areas(self):
        views = settled()
        output = next(o for o in swaymsg("-t", "get_outputs") if o["active"])["rect"]
        width, height = output["width"], output["height"]
        frames = sorted(v["frame"] for v in views)
        self.assertEqual([f[1] for f in frames], [0] * len(frames))
        self.assertEqual([f[3] for f in frames], [height] * len(frames))
        self.assertEqual(frames[0][0], 0)
        self.assertEqual(sum(f[2] for f in frames), width)
        for left, right in zip(frames, frames[1:]):
            self.assertEqual(left[0] + left[2], right[0])
        capture = subprocess.run(["grim", "-t", "png", "-"], capture_output=True, timeout=10)
        self.assertEqual(capture.returncode, 0, capture.stderr)
        picture = Image.open(io.BytesIO(capture.stdout)).convert("RGB")
        for view in views:
            with self.subTest(view=view["appId"]):
                fx, fy, fw, fh = view["frame"]
                cx, cy, cw, ch = view["client"]
                self.assertTrue(fx <= cx and fy <= cy and cx + cw <= fx + fw and cy + ch <= fy + fh, view)
                self.assertGreater(cy, fy)
                self.assertIn(picture.getpixel((int(fx + fw / 2), int(fy + 1))), TITLE_COLOURS)
                # Not the title bar's last rows: GTK 4 draws its shadow past its window there.
                self.assertIn(picture.getpixel((int(fx + fw / 2), int((fy + cy) / 2))), TITLE_COLOURS)
                self.assertNotIn(picture.getpixel((int(cx + cw / 2), int(cy + ch / 2))), TITLE_COLOURS)

    def test_focus_moves_sways_focus_and_the_order_follows(self):
        views = probe("views")["views"]
        for view in reversed(views):
            with self.subTest(view=view["appId"]):
                self.assertEqual(probe("focus", view["id"])["focused"], True)
                focused = [v for v in sway_views(swaymsg("-t", "get_tree")) if v["focused"]]
                self.assertEqual([str(v["id"]) for v in focused], [view["id"]])
                self.assertEqual(probe("views")["views"][0]["id"], view["id"])
        self.assertEqual(probe("focus", "999999")["focused"], False)
        self.assertEqual(probe("focus", "1; exit")["focused"], False)

    def test_a_view_on_another_workspace_is_not_visible_until_focused(self):
        front = probe("views")["views"][0]
        swaymsg(f"[con_id={front['id']}] move container to workspace 2")
        try:
            moved = next(v for v in probe("views")["views"] if v["id"] == front["id"])
            self.assertFalse(moved["visible"])
            self.assertTrue(probe("focus", front["id"])["focused"])
            moved = next(v for v in probe("views")["views"] if v["id"] == front["id"])
            self.assertTrue(moved["visible"] and moved["focused"])
        finally:
            swaymsg(f"[con_id={front['id']}] move container to workspace 1, workspace 1")

    def test_a_sway_that_stops_answering_costs_the_time_out_not_a_hang(self):
        sway_pid = int(os.environ["SWAYSOCK"].rsplit(".", 2)[-2])
        os.kill(sway_pid, signal.SIGSTOP)
        try:
            start = time.monotonic()
            answer = probe("views", timeout=30)
            self.assertIsNone(answer["views"])
            self.assertLess(time.monotonic() - start, 10)
            self.assertEqual(probe("focus", "3", timeout=30)["focused"], False)
        finally:
            os.kill(sway_pid, signal.SIGCONT)
        wait_until("sway answering again", lambda: probe("views")["views"])


if __name__ == "__main__":
    unittest.main()
