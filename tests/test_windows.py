"""Windows and the accessibility layer on a real desktop: the window list, matching and focusing
through zandrel-desk, checked against the display server's own answers (the X server's properties,
sway's tree, or GNOME Shell's list through the desk-windows extension) and the apps' own accessibility
trees (read by libatspi), and the backend's accessibility layer through the test probe.

Runs inside tests/desktop, on X11, sway or GNOME, with gtk3-widget-factory and a zenity entry window."""

import signal
import subprocess
import time
import unittest

import desktops
from deskclient import Desk, Probe
from gtkapps import Atspi, accessible_app, find, states

SCREEN_W, SCREEN_H = 1920, 1080
# The default mapping fits the 1920 x 1080 screen into 1366 x 768 without distortion.
SCALE = min(1366 / SCREEN_W, 768 / SCREEN_H)
IMAGE_W, IMAGE_H = round(SCREEN_W * SCALE), round(SCREEN_H * SCALE)


def image(value, full, image_full):
    scaled = value * image_full / full
    return int(scaled + 0.5) if scaled >= 0 else -int(-scaled + 0.5)


def focused_role(pid):
    """The role of the control that has the keyboard focus in that app, as the app reports it."""
    app = accessible_app(pid)
    node = app and find(app, lambda n: states(n).contains(Atspi.StateType.FOCUSED))
    return node and node.get_role()


def pid_of(name):
    """The newest process running name on this test's desktop."""
    return max(desktops.pids_on_this_desktop(name))


def wait_until(check, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        got = check()
        if got:
            return got
        time.sleep(0.1)
    raise AssertionError("condition not met in time")


class Windows(unittest.TestCase):
    def setUp(self):
        desktops.require()
        self.factory_pid = pid_of("gtk3-widget-factory")
        self.zenity_pid = pid_of("title=Test Entry")
        self.extra = []

    def tearDown(self):
        for proc in self.extra:
            if proc.poll() is None:
                proc.send_signal(signal.SIGCONT)
                proc.kill()
                proc.wait()

    def start_window(self, title):
        proc = subprocess.Popen(["zenity", "--entry", f"--title={title}", "--text=extra"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.extra.append(proc)
        return proc

    def listed(self, desk, title):
        return wait_until(lambda: next((w for w in desk.result("list_windows")["windows"] if w["title"] == title), None))

    def test_list_front_and_focus(self):
        with Desk() as desk:
            windows = desk.result("list_windows")["windows"]
            by_title = {w["title"]: w for w in windows}
            factory, entry = by_title["gtk3-widget-factory"], by_title["Test Entry"]
            self.assertEqual((factory["process"], factory["pid"]), ("Widget Factory", self.factory_pid))
            self.assertEqual((entry["process"], entry["pid"]), (desktops.ZENITY, self.zenity_pid))
            for w in (factory, entry):
                x, y, width, height = desktops.frame(w["pid"], w["title"])
                left, top = image(x, SCREEN_W, IMAGE_W), image(y, SCREEN_H, IMAGE_H)
                self.assertEqual((w["x"], w["y"], w["w"], w["h"]),
                                 (left, top, image(x + width, SCREEN_W, IMAGE_W) - left,
                                  image(y + height, SCREEN_H, IMAGE_H) - top), w["title"])
                self.assertFalse(w["minimized"])
            self.assertEqual(sum(w["focused"] for w in windows), 1)

            for title, pid in (("Test Entry", self.zenity_pid), ("widget factory", self.factory_pid),
                               ("zenity", self.zenity_pid)):
                reply = desk.result("focus_window", title=title)
                self.assertEqual((reply["pid"], reply["focused"], reply["focusedNow"]), (pid, True, True), title)
                self.assertNotIn("note", reply)
                front = desk.result("front_window")
                self.assertEqual((front["handle"], front["pid"]), (reply["handle"], pid))
                self.assertEqual((front["x"], front["y"], front["w"], front["h"]), desktops.frame(pid, reply["title"]))
                # The window manager made that window active, and its client is that process.
                self.assertEqual(desktops.front(), (pid, reply["title"]), title)
                if pid == self.zenity_pid:
                    self.assertEqual(wait_until(lambda: focused_role(pid)), Atspi.Role.TEXT, title)

            # Named loosely by its owner, the widget factory comes first; the entry window by its title.
            self.assertEqual(desk.result("focus_window", app="Widget")["pid"], self.factory_pid)
            no_match = desk.call("focus_window", title="No such window")
            self.assertFalse(no_match["ok"])
            self.assertIn("Open windows: ", no_match["error"])
            self.assertIn(f"{desktops.ZENITY}: Test Entry", no_match["error"])
            status, rest, err = desk.close()
            self.assertEqual((status, rest, err), (0, b"", b""))

    def test_closed_window_handle_is_stale(self):
        with Desk() as desk:
            proc = self.start_window("Short Lived")
            handle = self.listed(desk, "Short Lived")["handle"]
            proc.kill()
            proc.wait()
            wait_until(lambda: all(w["handle"] != handle for w in desk.result("list_windows")["windows"]))
            reply = desk.call("focus_window", handle=handle, title="Test Entry")
            self.assertEqual(reply["error"], f"Window {handle} is not open any more (or is hidden). "
                                             "Call list_windows for the current ones.")

    def test_accessibility_layer_reads_the_widget_factory(self):
        probe = Probe()
        with Desk() as desk:
            factory = next(w for w in desk.result("list_windows")["windows"] if w["pid"] == self.factory_pid)
            windows = probe.ask(op="windows", pid=self.factory_pid)["windows"]
            self.assertEqual([w["role"] for w in windows], ["AXWindow"])
            # The window element reports the listed frame, so the position pass finds it.
            self.assertEqual(tuple(windows[0]["frame"]), desktops.frame(self.factory_pid, factory["title"]))
        slow = probe.ask(op="tree", pid=self.factory_pid, batch=False)
        fast = probe.ask(op="tree", pid=self.factory_pid, batch=True)
        self.assertGreater(slow["count"], 150)
        self.assertEqual(fast["tree"], slow["tree"])
        roles, frames = set(), []

        def visit(node):
            roles.add(node["role"])
            frames.append(node["frame"])
            for child in node["children"]:
                visit(child)
        visit(fast["tree"][0])
        self.assertTrue({"AXButton", "AXCheckBox", "AXTextField", "AXTab", "AXSlider"} <= roles, roles)
        # Controls on the pages not shown have no position; those shown lie inside the window.
        self.assertIn(None, frames)
        wx, wy, ww, wh = fast["tree"][0]["frame"]
        for frame in filter(None, frames):
            self.assertTrue(wx <= frame[0] <= wx + ww and wy <= frame[1] <= wy + wh, frame)
        self.assertEqual(probe.close(), "")

    def test_a_stopped_app_costs_one_time_out(self):
        probe = Probe()
        with Desk() as desk:
            proc = self.start_window("Frozen")
            frozen = self.listed(desk, "Frozen")
            wait_until(lambda: probe.ask(op="read", pid=proc.pid, attribute="AXTitle")["present"])
            proc.send_signal(signal.SIGSTOP)
            start = time.monotonic()
            first = probe.ask(op="read", pid=proc.pid, attribute="AXTitle")
            took = time.monotonic() - start
            self.assertFalse(first["present"])
            # One time-out of 2 s, where a call left to the bus's own time-out would take 25 s.
            self.assertTrue(1.8 <= took <= 10.0, took)
            # The next read fails at once instead of waiting out a second time-out.
            start = time.monotonic()
            self.assertFalse(probe.ask(op="read", pid=proc.pid, attribute="AXTitle")["present"])
            self.assertLess(time.monotonic() - start, 1.5)

            # The server itself: focusing the frozen window costs one time-out (its three requests
            # to the app would cost three), and the window manager still brings it forward.
            start = time.monotonic()
            reply = desk.call("focus_window", handle=frozen["handle"], timeout=30)
            self.assertLess(time.monotonic() - start, 4.5, reply)
            self.assertEqual(reply, {"id": reply["id"], "ok": True, "result": dict(frozen, focused=True, focusedNow=True)})
            self.assertEqual(desktops.front(), (proc.pid, "Frozen"))
            # The next request is answered at once, and lists the frozen window.
            start = time.monotonic()
            handles = [w["handle"] for w in desk.result("list_windows")["windows"]]
            self.assertLess(time.monotonic() - start, 1.5)
            self.assertIn(frozen["handle"], handles)

            proc.send_signal(signal.SIGCONT)
            wait_until(lambda: probe.ask(op="read", pid=proc.pid, attribute="AXTitle")["present"])
            self.assertEqual(desk.close()[2], b"")
        self.assertEqual(probe.close(), "")


if __name__ == "__main__":
    unittest.main()
