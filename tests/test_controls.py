"""Controls by id on a real desktop: "get_accessibility_tree", "find_element", "click_element",
"type_into" and "set_value" through zandrel-desk, checked against what the apps themselves report,
read through AT-SPI by a separate client (libatspi, tests/gtkapps.py) and through their own output,
with GTK 3 (gtk3-widget-factory, zenity), GTK 4 (gtk4-widget-factory) and Qt 5 (the widget gallery
example).

Runs inside tests/desktop, on X11, sway or GNOME (the apps as Wayland clients on the last two); every app
is started by the test itself, and ended by its pid."""

import os
import re
import signal
import subprocess
import time
import unittest

import desktops
from deskclient import Desk
from gtkapps import Atspi, accessible_app, control_at, controls, find, states, text_of

SCREEN_W, SCREEN_H = 1920, 1080
# Before any screenshot the mapping fits the 1920 x 1080 screen into 1366 x 768.
SCALE = min(1366 / SCREEN_W, 768 / SCREEN_H)
LINE = re.compile(r'^\[(\d+)\] (\S+)(?: "(.*)")? at \((-?\d+),(-?\d+)\)( disabled)?$')
QT_GALLERY = "/usr/lib/x86_64-linux-gnu/qt5/examples/widgets/gallery/gallery"
GONE = ("Not typing: that control is gone (its window closed or changed). Read the controls again "
        "(find_element or get_accessibility_tree) and retry.")
TEXT = "Grüße, déjà vu 日本語 🚀👍🏽"
# GNOME's remote desktop types the characters of the keyboard layout alone (set_value writes any).
TYPED_GTK4, TYPED_QT = ("GTK 4 = ok!", "Qt = ok!") if desktops.GNOME else ("GTK 4 日本 ✓", "Qt 日本 ✓")
R = Atspi.Role
# Short role names of the lines and the roles that toolkits give such controls on the bus.
TOOLKIT_ROLES = {"Button": {R.PUSH_BUTTON, R.PUSH_BUTTON_MENU, R.TOGGLE_BUTTON}, "CheckBox": {R.CHECK_BOX},
                 "Edit": {R.ENTRY, R.PASSWORD_TEXT, R.TEXT, R.SPIN_BUTTON},
                 "Text": {R.LABEL, R.STATIC, R.CAPTION, R.PARAGRAPH, R.TEXT}}
BOXES = TOOLKIT_ROLES["Edit"] | {R.DOCUMENT_TEXT}
# What each control tool answers about a stopped app: its tree cannot be read, and nothing is typed.
# GNOME's sentence names what its window tools need as well.
NO_TREE = (f"Could not read {desktops.ZENITY}'s controls. Its accessibility tree is not available: "
           "the session's accessibility bus "
           "must be on (call request_permissions, or turn on assistive technologies in the desktop's accessibility "
           "settings), and apps started before that must be restarted.")
if desktops.GNOME:
    NO_TREE = (f"Could not read {desktops.ZENITY}'s controls. Its accessibility tree is not available, or its "
               "window cannot be placed on screen: the session's accessibility bus must be on and GNOME Shell must "
               "run Zandrel Desktop's desk-windows extension (call request_permissions for both; after the extension "
               "is installed, log out and back in once), and apps started before the accessibility bus came on must "
               "be restarted.")
NOT_IN_FRONT = "Could not bring that app to the front, so typing could go to the wrong window. Click on it first."
STOPPED_REPLIES = {"get_accessibility_tree": (False, NO_TREE), "find_element": (False, NO_TREE),
                   "click_element": (False, NOT_IN_FRONT), "type_into": (False, GONE),
                   "set_value": (False, NOT_IN_FRONT)}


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
    """An app started for one test, with a window listed by zandrel-desk and its tree on the
    accessibility bus, read there by this test's own client."""

    def __init__(self, desk, *argv, env=None, window_relative=False):
        self.window_relative = window_relative
        self.proc = subprocess.Popen(list(argv), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, env=env)
        self.window = wait_until(f"a window of {argv[0]}", lambda: next(
            (w for w in desk.result("list_windows")["windows"] if w["pid"] == self.proc.pid), None), 20)
        self.root = wait_until(f"{argv[0]} on the accessibility bus", lambda: accessible_app(self.proc.pid), 20)

    @property
    def pid(self):
        return self.proc.pid

    def controls(self):
        listed = controls(self.root)
        # On Wayland every toolkit places its controls within its window, and gtkapps puts them on
        # the screen already.
        if self.window_relative and not desktops.WAYLAND:
            dx, dy = self.content_origin()
            for c in listed:
                if c.frame:
                    c.frame = (c.frame[0] + dx, c.frame[1] + dy, *c.frame[2:])
        return listed

    def content_origin(self):
        """Where the app's window-relative frames start on the screen: the X window's corner, inside
        the border that GTK 4 leaves around its content on a desktop that does not composite (the
        X window is larger than the app's own window by that border on every side)."""
        info = subprocess.run(["xwininfo", "-id", str(self.window["handle"])], capture_output=True, text=True,
                              check=True).stdout
        field = lambda name: int(re.search(name + r":\s+(-?\d+)", info).group(1))
        own = Atspi.Component.get_extents(self.root.get_child_at_index(0), Atspi.CoordType.WINDOW)
        return (field("Absolute upper-left X") + max(0, field("Width") - own.width) // 2,
                field("Absolute upper-left Y") + max(0, field("Height") - own.height) // 2)

    def control(self, roles, line, text=""):
        """The app's own control of one of those roles under the line's listed centre."""
        found = control_at(self.controls(), roles, *screen_point(line[3], line[4]), text=text)
        self.assertion(found is not None, f"no {sorted(r.value_nick for r in roles)} {text!r} under {line}")
        return found.node

    @staticmethod
    def assertion(ok, message):
        if not ok:
            raise AssertionError(message)

    def focused(self):
        found = find(self.root, lambda node: states(node).contains(Atspi.StateType.FOCUSED))
        return found and (found.get_role(), found.get_name(), found.get_index_in_parent())

    def close(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGCONT)
            self.proc.kill()
        self.proc.wait()
        self.proc.stdout.close()


def checked(node):
    return states(node).contains(Atspi.StateType.CHECKED)


def focused(node):
    return states(node).contains(Atspi.StateType.FOCUSED)


class Controls(unittest.TestCase):
    def setUp(self):
        desktops.require()
        self.desk = Desk().ready()
        self.apps = []

    def tearDown(self):
        for app in self.apps:
            app.close()
        self.desk.finish()

    def start(self, *argv, env=None, window_relative=False):
        app = App(self.desk, *argv, env=env, window_relative=window_relative)
        self.apps.append(app)
        self.desk.result("focus_window", handle=app.window["handle"])
        return app

    def tree(self, app, limit=5000):
        # GTK 4 answers one request per attribute: its largest page takes seconds, and many more
        # when the machine is busy.
        reply = self.desk.result("get_accessibility_tree", timeout=180, handle=app.window["handle"], limit=limit)
        return lines(reply["elements"])

    def assert_centres_land(self, app, tree, first_only=False):
        """Every listed button, check box, box and label (or the first of each kind) has its centre on a
        control of its kind and name, as the app itself reports its controls."""
        kinds = {role for _, role, *_ in tree}
        self.assertTrue({"Button", "CheckBox", "Edit", "Text"} <= kinds, kinds)
        listed = app.controls()
        checked_kinds = set()
        for _, role, name, x, y, _ in tree:
            if role in TOOLKIT_ROLES and not (first_only and role in checked_kinds):
                checked_kinds.add(role)
                text = "" if role in ("Text", "Edit") else name
                self.assertIsNotNone(control_at(listed, TOOLKIT_ROLES[role], *screen_point(x, y), text=text),
                                     (role, name, x, y))

    def click_toggles_check_box(self, app, tree, name=None):
        """A mouse click at a listed check box's centre toggles it, and so does click_element on its id."""
        box = next(line for line in tree if line[1] == "CheckBox" and not line[5] and name in (None, line[2]))
        element = app.control(TOOLKIT_ROLES["CheckBox"], box, text=box[2])
        before = checked(element)
        self.desk.result("click", x=box[3], y=box[4])
        wait_until("the click's effect", lambda: checked(element) != before)
        self.assertEqual(self.desk.result("click_element", id=box[0]), {"ok": True})
        wait_until("the press's effect", lambda: checked(element) == before)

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
        focused_before = app.focused()
        result = self.desk.result("set_value", id=box[0], value=TEXT)
        self.assertEqual(result, {"ok": True, "valueAfterTyping": TEXT})
        self.assertEqual(text_of(app.control(BOXES, box)), TEXT)
        self.assertEqual(app.focused(), focused_before)

    def test_gtk4_tree_search_clicks_and_typing(self):
        # GTK 4 places its controls within the window and names unlabelled ones after their type.
        app = self.start("gtk4-widget-factory", window_relative=True)
        handle = app.window["handle"]
        tree = self.tree(app)
        self.assertFalse([line for line in tree if line[2].startswith("Gtk")], tree)
        # GTK 4.8 answers no bulk reads, so every control costs the reading client several round
        # trips: one control of each kind; the clicks below land on their controls for real.
        self.assert_centres_land(app, tree, first_only=True)
        self.click_toggles_check_box(app, tree, name="checkbutton")

        found = lines(self.desk.result("find_element", handle=handle, query="click icon")["matches"])
        self.assertEqual([(role, name) for _, role, name, *_ in found], [("Edit", "Click icon to change mode")])
        buttons = lines(self.desk.result("find_element", handle=handle, query="togglebutton")["matches"])
        self.assertIn("Button", {role for _, role, *_ in buttons})
        self.assertTrue(all(name == "togglebutton" for _, _, name, *_ in buttons), buttons)

        # A click at the listed centre of a box puts the keyboard focus in that box.
        box = found[0]
        element = app.control(BOXES, box)
        self.assertFalse(focused(element))
        self.desk.result("click", x=box[3], y=box[4])
        wait_until("the focus in the box", lambda: focused(element))
        result = self.desk.result("type_into", id=box[0], text=TYPED_GTK4)
        self.assertEqual((result["valueAfterTyping"], result["verified"]), (TYPED_GTK4, True))
        self.assertEqual(text_of(element), TYPED_GTK4)

        other = next(line for line in tree if line[1] == "Edit" and not line[5] and line[0] != box[0])
        self.assertEqual(self.desk.result("set_value", id=other[0], value=TEXT), {"ok": True, "valueAfterTyping": TEXT})
        self.assertEqual(text_of(app.control(BOXES, other)), TEXT)

    def test_zenity_type_into_verifies_and_submits(self):
        app = self.start("zenity", "--entry", "--title=Controls", "--text=Name", "--entry-text=old")
        text = TEXT
        if desktops.GNOME:
            # A character outside the keyboard layout stops the typing with the backend's sentence, and
            # nothing is submitted.
            reply = self.desk.call("type_into", handle=app.window["handle"], text=TEXT, submit=True)
            self.assertFalse(reply["ok"], reply)
            self.assertIn("U+00FC 'ü' is not on it; nothing from it on was typed.", reply["error"])
            self.assertIsNone(app.proc.poll())
            text = "Gruesse, deja vu!"
        result = self.desk.result("type_into", handle=app.window["handle"], text=text, submit=True)
        self.assertEqual((result["valueAfterTyping"], result["verified"], result["submitted"], result["note"]),
                         (text, True, True, "The box holds the text."))
        self.assertTrue(result["target"].startswith("Edit"), result["target"])
        out, _ = app.proc.communicate(timeout=10)
        self.assertEqual((out, app.proc.returncode), (text + "\n", 0))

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
        replies = {}
        for op, args in requests:
            start = time.monotonic()
            replies[op] = self.desk.call(op, timeout=30, **args)
            # One request time-out (2 s), the front-wait (600 ms) and the fixed pauses, about 3 s in
            # all; a call left to the bus's own time-out would take 25 s.
            self.assertLess(time.monotonic() - start, 10.0, (op, replies[op]))
        self.assertEqual({op: (reply["ok"], reply.get("error")) for op, reply in replies.items()}, STOPPED_REPLIES)
        app.proc.send_signal(signal.SIGCONT)
        # The window is still listed, and the app answers again.
        self.assertIn(handle, [w["handle"] for w in self.desk.result("list_windows")["windows"]])
        # It is asked again once it has answered the ping sent when it went silent, which it does after
        # catching up with what it was asked meanwhile.
        found = wait_until("the app answering again", lambda: self.desk.call(
            "find_element", handle=handle, typeable=True).get("result"))
        self.assertEqual([line[1] for line in lines(found["matches"])], ["Edit"])

    def test_qt_tree_clicks_and_typing(self):
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        app = self.start(QT_GALLERY, env=env)
        tree = self.tree(app)
        self.assert_centres_land(app, tree)
        self.click_toggles_check_box(app, tree, name="Toggle Push Button")
        boxes = lines(self.desk.result("find_element", handle=app.window["handle"], typeable=True)["matches"])
        area = next(line for line in boxes if line[1] == "Document")
        result = self.desk.result("type_into", id=area[0], text=TYPED_QT)
        self.assertEqual((result["valueAfterTyping"], result["verified"]), (TYPED_QT, True))
        # The box holds the text typed, as Qt itself reports it.
        self.assertEqual(text_of(app.control(BOXES, area)), TYPED_QT)


if __name__ == "__main__":
    unittest.main()
