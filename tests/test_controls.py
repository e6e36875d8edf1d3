"""Controls by id on a real desktop: "get_accessibility_tree", "find_element", "click_element",
"type_into" and "set_value" through zandrel-desk, checked against what the accessibility layer
(through the test probe) and the apps themselves report, with GTK 3 (gtk3-widget-factory, zenity),
GTK 4 (gtk4-widget-factory) and Qt 5 (the widget gallery example).

Runs inside tests/desktop; every app is started by the test itself, and ended by its pid."""

import os
import re
import signal
import subprocess
import time
import unittest

from deskclient import Desk, Probe

SCREEN_W, SCREEN_H = 1920, 1080
# Before any screenshot the mapping fits the 1920 x 1080 screen into 1366 x 768.
SCALE = min(1366 / SCREEN_W, 768 / SCREEN_H)
LINE = re.compile(r'^\[(\d+)\] (\S+)(?: "(.*)")? at \((-?\d+),(-?\d+)\)( disabled)?$')
QT_GALLERY = "/usr/lib/x86_64-linux-gnu/qt5/examples/widgets/gallery/gallery"
GONE = ("Not typing: that control is gone (its window closed or changed). Read the controls again "
        "(find_element or get_accessibility_tree) and retry.")
TEXT = "Grüße, déjà vu 日本語 🚀👍🏽"
# Short role names of the lines and the accessibility roles they stand for.
AX_ROLE = {"Button": "AXButton", "CheckBox": "AXCheckBox", "Edit": "AXTextField", "Text": "AXStaticText"}


def wait_until(what, check, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        got = check()
        if got:
            return got
        time.sleep(0.1)
    raise AssertionError(f"{what} did not happen within {timeout} s")


def screen_point(x, y):
    return (x + 0.5) / SCALE, (y + 0.5) / SCALE


def lines(text):
    """The tree or match lines as (id, role, name, x, y, disabled)."""
    out = []
    for line in filter(None, text.split("\n")):
        m = LINE.match(line)
        assert m, line
        out.append((int(m[1]), m[2], m[3] or "", int(m[4]), int(m[5]), bool(m[6])))
    return out


class App:
    """An app started for one test, on the accessibility bus with a window listed by zandrel-desk."""

    def __init__(self, desk, probe, *argv, env=None):
        self.proc = subprocess.Popen(list(argv), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, env=env)
        self.window = wait_until(f"a window of {argv[0]}", lambda: next(
            (w for w in desk.result("list_windows")["windows"] if w["pid"] == self.proc.pid), None), 20)
        wait_until(f"{argv[0]} on the accessibility bus",
                   lambda: probe.ask(op="windows", pid=self.proc.pid)["windows"], 20)

    @property
    def pid(self):
        return self.proc.pid

    def close(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGCONT)
            self.proc.kill()
        self.proc.wait()
        self.proc.stdout.close()


class Controls(unittest.TestCase):
    def setUp(self):
        self.assertIn("DISPLAY", os.environ, "run me inside tests/desktop")
        self.probe = Probe()
        self.desk = Desk().ready()
        self.apps = []

    def tearDown(self):
        for app in self.apps:
            app.close()
        status, rest, err = self.desk.close()
        self.probe.close()
        self.assertEqual((status, err), (0, b""))

    def start(self, *argv, env=None):
        app = App(self.desk, self.probe, *argv, env=env)
        self.apps.append(app)
        self.desk.result("focus_window", handle=app.window["handle"])
        return app

    def tree(self, app, limit=5000):
        return lines(self.desk.result("get_accessibility_tree", handle=app.window["handle"], limit=limit)["elements"])

    def assert_centres_land(self, app, tree, first_only=False):
        """Every listed button, check box, box and label (or the first of each kind) has its centre on a
        control of its kind and name."""
        kinds = {role for _, role, *_ in tree}
        self.assertTrue({"Button", "CheckBox", "Edit", "Text"} <= kinds, kinds)
        checked = set()
        for _, role, name, x, y, _ in tree:
            if role in AX_ROLE and not (first_only and role in checked):
                checked.add(role)
                text = "" if role in ("Text", "Edit") else name
                self.assertIsNotNone(self.probe.at(app.pid, AX_ROLE[role], *screen_point(x, y), text=text),
                                     (role, name, x, y))

    def click_toggles_check_box(self, app, tree, name=None):
        """A mouse click at a listed check box's centre toggles it, and so does click_element on its id."""
        box = next(line for line in tree if line[1] == "CheckBox" and not line[5] and name in (None, line[2]))
        element = self.probe.at(app.pid, "AXCheckBox", *screen_point(box[3], box[4]), text=box[2])
        before = self.probe.value(element)
        self.desk.result("click", x=box[3], y=box[4])
        wait_until("the click's effect", lambda: self.probe.value(element) != before)
        self.assertEqual(self.desk.result("click_element", id=box[0]), {"ok": True})
        wait_until("the press's effect", lambda: self.probe.value(element) == before)

    def test_gtk3_tree_search_and_clicks(self):
        app = self.start("gtk3-widget-factory")
        tree = self.tree(app)
        self.assertGreater(len(tree), 80)
        self.assert_centres_land(app, tree)
        self.click_toggles_check_box(app, tree)

        found = lines(self.desk.result("find_element", handle=app.window["handle"], query="click icon")["matches"])
        self.assertEqual([role for _, role, *_ in found], ["Edit"])
        self.assertEqual(found[0][2], "Click icon to change mode")
        button = lines(self.desk.result("find_element", handle=app.window["handle"], query="link button")["matches"])
        self.assertEqual([(role, name) for _, role, name, *_ in button], [("Button", "link button")])

        # A value written through the accessibility layer, with no key event: the keyboard focus
        # stays where it was.
        box = found[0]
        focused_before = self.probe.ask(op="focused")
        result = self.desk.result("set_value", id=box[0], value=TEXT)
        self.assertEqual(result, {"ok": True, "valueAfterTyping": TEXT})
        element = self.probe.at(app.pid, "AXTextField", *screen_point(box[3], box[4]))
        self.assertEqual(self.probe.value(element), TEXT)
        self.assertEqual(self.probe.ask(op="focused").get("value"), focused_before.get("value"))

    def test_gtk4_tree_search_clicks_and_typing(self):
        # GTK 4 places its controls within the window and names unlabelled ones after their type.
        app = self.start("gtk4-widget-factory")
        handle = app.window["handle"]
        tree = self.tree(app)
        self.assertFalse([line for line in tree if line[2].startswith("Gtk")], tree)
        # The probe walks the whole tree for every point (GTK 4.8 answers no bulk reads), so one
        # control of each kind; the clicks below land on their controls for real.
        self.assert_centres_land(app, tree, first_only=True)
        self.click_toggles_check_box(app, tree, name="checkbutton")

        found = lines(self.desk.result("find_element", handle=handle, query="click icon")["matches"])
        self.assertEqual([(role, name) for _, role, name, *_ in found], [("Edit", "Click icon to change mode")])
        buttons = lines(self.desk.result("find_element", handle=handle, query="togglebutton")["matches"])
        self.assertIn("Button", {role for _, role, *_ in buttons})
        self.assertTrue(all(name == "togglebutton" for _, _, name, *_ in buttons), buttons)

        # A click at the listed centre of a box puts the keyboard focus in that box.
        box = found[0]
        element = self.probe.at(app.pid, "AXTextField", *screen_point(box[3], box[4]))
        self.assertFalse(self.probe.ask(op="get", id=element, attribute="AXFocused")["value"])
        self.desk.result("click", x=box[3], y=box[4])
        wait_until("the focus in the box", lambda: self.probe.ask(op="get", id=element, attribute="AXFocused")["value"])
        result = self.desk.result("type_into", id=box[0], text="GTK 4 日本 ✓")
        self.assertEqual((result["valueAfterTyping"], result["verified"]), ("GTK 4 日本 ✓", True))
        self.assertEqual(self.probe.value(element), "GTK 4 日本 ✓")

        other = next(line for line in tree if line[1] == "Edit" and not line[5] and line[0] != box[0])
        self.assertEqual(self.desk.result("set_value", id=other[0], value=TEXT), {"ok": True, "valueAfterTyping": TEXT})
        self.assertEqual(self.probe.value(self.probe.at(app.pid, "AXTextField", *screen_point(other[3], other[4]))),
                         TEXT)

    def test_zenity_type_into_verifies_and_submits(self):
        app = self.start("zenity", "--entry", "--title=Controls", "--text=Name", "--entry-text=old")
        result = self.desk.result("type_into", handle=app.window["handle"], text=TEXT, submit=True)
        self.assertEqual((result["valueAfterTyping"], result["verified"], result["submitted"], result["note"]),
                         (TEXT, True, True, "The box holds the text."))
        self.assertTrue(result["target"].startswith("Edit"), result["target"])
        out, _ = app.proc.communicate(timeout=10)
        self.assertEqual((out, app.proc.returncode), (TEXT + "\n", 0))

    def test_closed_window_gives_the_gone_message(self):
        app = self.start("zenity", "--entry", "--title=Short lived", "--text=Name")
        found = lines(self.desk.result("find_element", handle=app.window["handle"], typeable=True)["matches"])
        self.assertEqual(len(found), 1)
        app.close()
        reply = self.desk.call("type_into", id=found[0][0], text="hello")
        self.assertEqual((reply["ok"], reply.get("error")), (False, GONE))

    def test_stopped_app_costs_bounded_time(self):
        app = self.start("zenity", "--entry", "--title=Frozen", "--text=Name")
        handle = app.window["handle"]
        box = lines(self.desk.result("find_element", handle=handle, typeable=True)["matches"])[0][0]
        app.proc.send_signal(signal.SIGSTOP)
        requests = [("get_accessibility_tree", {"handle": handle}), ("find_element", {"handle": handle, "query": "x"}),
                    ("click_element", {"id": box}), ("type_into", {"id": box, "text": "abc"}),
                    ("set_value", {"id": box, "value": "abc"})]
        for op, args in requests:
            start = time.monotonic()
            self.desk.call(op, timeout=15, **args)
            # One request time-out (2 s), the front-wait (600 ms) and the fixed pauses at most.
            self.assertLess(time.monotonic() - start, 5.0, op)
        app.proc.send_signal(signal.SIGCONT)
        start = time.monotonic()
        self.desk.result("list_windows")
        self.assertLess(time.monotonic() - start, 1.0)

    def test_qt_tree_clicks_and_typing(self):
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        app = self.start(QT_GALLERY, env=env)
        tree = self.tree(app)
        self.assert_centres_land(app, tree)
        self.click_toggles_check_box(app, tree, name="Toggle Push Button")
        boxes = lines(self.desk.result("find_element", handle=app.window["handle"], typeable=True)["matches"])
        area = next(line for line in boxes if line[1] == "Document")
        result = self.desk.result("type_into", id=area[0], text="Qt 日本 ✓")
        self.assertEqual((result["valueAfterTyping"], result["verified"]), ("Qt 日本 ✓", True))


if __name__ == "__main__":
    unittest.main()
