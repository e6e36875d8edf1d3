"""The GNOME backend on headless Mutter or GNOME Shell: screenshots, clicks, keys and typing checked
against what a GTK 3 app of a known colour received, the permission check, and the window tools: the
shell extension's windows and focus with the shell, the sentence that says what to do without it. Runs
inside tests/desktop --gnome, which tells by ZANDREL_TEST_GNOME whether the shell (and so the
extension) is there."""

import json
import os
import subprocess
import sys
import tempfile
import time
import unittest

from PIL import Image

from deskclient import Desk

HERE = os.path.dirname(os.path.abspath(__file__))
COLOUR = "20a060"
OTHER_COLOUR = "a02060"
# What a US layout types: letters, digits and every character of its Shift level.
TYPABLE = "Hello, World! 0123456789 `~!@#$%^&*()-_=+[]{}\\|;:'\",.<>/? the end"


def wait_for(condition, seconds=10, what="the condition"):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError(f"{what} did not hold within {seconds} s")


class App:
    """colour_window.py, and what it logged."""

    def __init__(self, title, colour, *flags):
        self.log = tempfile.NamedTemporaryFile(prefix="zandrel-gnome-app-", suffix=".jsonl", delete=False).name
        self.proc = subprocess.Popen([sys.executable, os.path.join(HERE, "colour_window.py"), title, colour, self.log,
                                      *flags], env=dict(os.environ, GDK_BACKEND="wayland"),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: any("mapped" in e for e in self.events()), what=f"{title} on screen")

    def events(self):
        with open(self.log, encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.strip()]

    def clicks(self):
        return [e["click"] for e in self.events() if "click" in e]

    def text(self):
        texts = [e["text"] for e in self.events() if "text" in e]
        return texts[-1] if texts else ""

    def close(self):
        self.proc.terminate()
        self.proc.wait(10)
        os.unlink(self.log)


def shell(call):
    """Calls org.gnome.Shell.Extensions on the session bus."""
    method, *args = call
    subprocess.run(["gdbus", "call", "--session", "-d", "org.gnome.Shell", "-o", "/org/gnome/Shell", "-m",
                    f"org.gnome.Shell.Extensions.{method}", *args], check=True, capture_output=True)


def extension_answers():
    return subprocess.run(["gdbus", "call", "--session", "-d", "org.gnome.Shell", "-o", "/org/zandrel/Desk", "-m",
                           "org.freedesktop.DBus.Properties.Get", "org.zandrel.Desk.Windows1", "Version"],
                          capture_output=True).returncode == 0


def pixel(path, x, y):
    with Image.open(path) as picture:
        return "%02x%02x%02x" % picture.convert("RGB").getpixel((x, y))


class GnomeDesktop(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.kind = os.environ.get("ZANDREL_TEST_GNOME")
        assert cls.kind in ("mutter", "shell"), "run me inside tests/desktop --gnome"
        if cls.kind == "shell":
            version = subprocess.run(["gnome-shell", "--version"], capture_output=True, text=True, check=True)
            os.environ["ZANDREL_TEST_SHELL_MAJOR"] = version.stdout.split()[-1].split(".")[0]
        cls.app = App("Colour window", COLOUR, "--fullscreen")
        cls.desk = Desk().ready()
        # The window covers the monitor once both far corners show its colour (it is mapped before it is
        # made fullscreen); the first picture also starts the screen cast.
        started = time.monotonic()
        cls.desk.result("screenshot", maxWidth=1920, maxHeight=1080)
        first = time.monotonic() - started

        def covered():
            shot = cls.desk.result("screenshot", maxWidth=1920, maxHeight=1080)
            return all(pixel(shot["ocrFile"], x, y) == COLOUR for x, y in ((3, 3), (1916, 1076)))
        wait_for(covered, what="the window over the whole monitor")
        started = time.monotonic()
        for _ in range(10):
            cls.desk.result("screenshot", maxWidth=1920, maxHeight=1080)
        warm = (time.monotonic() - started) / 10
        print(f"\nscreenshot round trip: first {1000 * first:.0f} ms, warm {1000 * warm:.0f} ms", file=sys.stderr)
        if cls.kind == "shell":
            wait_for(lambda: any(w["title"] == "Colour window" for w in cls.desk.result("list_windows")["windows"]),
                     what="the window in the shell's list")
        # The first keys of the session, into a window that has just come up (Mutter 43 lost the first
        # ones while it set up its virtual keyboard).
        cls.desk.result("click", x=960, y=540)
        cls.desk.result("type_text", text="first")
        wait_for(lambda: cls.app.text() == "first", what=f"'first' in the entry (have {cls.app.text()!r})")

    @classmethod
    def tearDownClass(cls):
        status = cls.desk.close()
        cls.app.close()
        assert status == (0, b"", b""), status

    def setUp(self):
        # Each test starts with the fullscreen window in front and its entry empty, and with coordinates
        # of a whole-screen picture at full size (a zoom's picture has its own).
        self.desk.result("screenshot", maxWidth=1920, maxHeight=1080)
        if self.kind == "shell":
            self.desk.result("focus_window", title="Colour window")
        self.desk.result("click", x=960, y=540)
        self.desk.result("hotkey", keys=["ctrl", "a"])
        self.desk.result("press_key", key="backspace")
        wait_for(lambda: self.app.text() == "", what="an empty entry")

    def test_the_session_is_driven_through_the_gnome_module(self):
        # A Wayland compositor without the wlroots protocols, and Mutter's remote desktop on the bus.
        with open(f"/proc/{self.desk.proc.pid}/maps") as maps:
            self.assertIn("zandrel-desk-gnome.so", maps.read())

    def test_the_screen_is_mutters_virtual_monitor(self):
        size = self.desk.result("screen_size")
        self.assertEqual((size["width"], size["height"]), (1920, 1080))
        self.assertEqual([(d["x"], d["y"], d["primary"]) for d in size["displays"]], [(0, 0, True)])

    def test_a_screenshot_shows_the_window_in_its_colour_and_a_zoom_its_part(self):
        shot = self.desk.result("screenshot", maxWidth=1920, maxHeight=1080)
        self.assertEqual((shot["width"], shot["height"]), (1920, 1080))
        for x, y in ((5, 5), (1914, 5), (960, 300), (5, 1074), (1914, 1074)):
            self.assertEqual(pixel(shot["ocrFile"], x, y), COLOUR, (x, y))
        zoom = self.desk.result("zoom", x=100, y=100, w=200, h=100)
        with Image.open(zoom["ocrFile"]) as picture:
            self.assertEqual(picture.size, (200, 100))
        self.assertEqual(pixel(zoom["ocrFile"], 100, 50), COLOUR)

    def test_clicks_reach_the_app_at_their_place_with_their_button(self):
        before = len(self.app.clicks())
        self.desk.result("click", x=321, y=123)
        self.desk.result("right_click", x=1500, y=700)
        clicks = wait_for(lambda: self.app.clicks()[before:] if len(self.app.clicks()) >= before + 2 else None,
                          what="two clicks in the app")
        self.assertEqual(clicks, [[321, 123, 1], [1500, 700, 3]])
        self.assertEqual(self.desk.result("cursor_position"), {"x": 1500, "y": 700})

    def test_the_wheel_scrolls_each_way_in_whole_steps(self):
        def steps():
            return [e["scroll"] for e in self.app.events() if "scroll" in e]
        for direction, dx, dy in (("down", 0, 1), ("up", 0, -1), ("right", 1, 0), ("left", -1, 0)):
            before = len(steps())
            self.desk.result("scroll", x=960, y=300, direction=direction, amount=2)
            got = wait_for(lambda: [s for s in steps()[before:] if s != [0, 0]] or None, what=f"scrolling {direction}")
            self.assertTrue(all((s[0] > 0) - (s[0] < 0) == dx and (s[1] > 0) - (s[1] < 0) == dy for s in got),
                            (direction, got))

    def test_typing_is_exact_and_named_keys_carry_their_modifiers(self):
        started = time.monotonic()
        self.desk.result("type_text", text=TYPABLE)
        took = time.monotonic() - started
        wait_for(lambda: self.app.text() == TYPABLE, what=f"{TYPABLE!r} in the entry (have {self.app.text()!r})")
        print(f"\ntyping: {1000 * took / len(TYPABLE):.1f} ms per character", file=sys.stderr)
        # Control+A selects it all, and the next character replaces it.
        self.desk.result("hotkey", keys=["ctrl", "a"])
        self.desk.result("type_text", text="x")
        wait_for(lambda: self.app.text() == "x", what="the selection replaced")

    def test_a_character_outside_the_layout_stops_typing_with_a_sentence(self):
        reply = self.desk.call("type_text", text="abcé!")
        self.assertFalse(reply["ok"], reply)
        self.assertIn("current keyboard layout", reply["error"])
        self.assertIn("U+00E9 'é'", reply["error"])
        time.sleep(0.3)
        # What came before it arrived, nothing after it.
        self.assertEqual(self.app.text(), "abc")

    def test_the_permission_check_says_what_gnome_gives_and_what_to_do(self):
        answer = self.desk.result("check_permissions")
        self.assertTrue(answer["screenRecording"], answer)
        if self.kind == "mutter":
            self.assertFalse(answer["accessibility"], answer)
            self.assertIn("Mutter without GNOME Shell", answer["note"])
        else:
            self.assertTrue(answer["accessibility"], answer)

    def test_request_permissions_installs_and_enables_the_extension_for_the_user(self):
        with tempfile.TemporaryDirectory(prefix="zandrel-gnome-home-") as data:
            env = dict(os.environ, XDG_DATA_HOME=data)
            if self.kind == "mutter":
                with Desk(env=env) as desk:
                    answer = desk.result("request_permissions")
                self.assertFalse(answer["accessibility"], answer)
                self.assertIn("Mutter without GNOME Shell", answer["note"])
                self.assertEqual(os.listdir(data), [])
                return
            shell(["DisableExtension", "desk-windows@zandrel"])
            wait_for(lambda: not extension_answers(), what="the extension gone")
            with Desk(env=env) as desk:
                before = desk.result("check_permissions")
                answer = desk.result("request_permissions")
            self.assertFalse(before["accessibility"], before)
            self.assertIn("desk-windows GNOME Shell extension is turned off: call request_permissions", before["note"])
            # GNOME Shell 43 enables an extension it already knows at once, without a new login.
            self.assertEqual((answer["accessibility"], answer["restarting"]), (True, True), answer)
            installed = os.path.join(data, "gnome-shell", "extensions", "desk-windows@zandrel")
            with open(os.path.join(installed, "metadata.json"), encoding="utf-8") as f:
                self.assertIn(os.environ["ZANDREL_TEST_SHELL_MAJOR"], json.load(f)["shell-version"])
            wait_for(extension_answers, what="the extension back")

    def test_controls_are_found_at_their_place_and_typed_into(self):
        if self.kind == "mutter":
            return  # without the shell's window frames: test_window_tools
        found = self.desk.result("find_element", typeable=True)["matches"]
        # The entry spans the window's width at its foot, 40 points above the edge (colour_window.py).
        self.assertRegex(found, r"^\[(\d+)\] Edit at \(960,10[0-9][0-9]\)$")
        box = int(found[1:found.index("]")])
        typed = self.desk.result("type_into", id=box, text="through the controls")
        self.assertTrue(typed["verified"], typed)
        wait_for(lambda: self.app.text() == "through the controls", what="the text typed into the box")

    def test_window_tools(self):
        if self.kind == "mutter":
            # No list is better than a wrong one: the sentence says why and what still works.
            for op, args in (("list_windows", {}), ("list_apps", {}), ("focus_window", {"title": "Colour window"}),
                             ("find_element", {"typeable": True}), ("type_into", {"text": "x"})):
                reply = self.desk.call(op, **args)
                self.assertFalse(reply["ok"], reply)
                self.assertIn("without GNOME Shell", reply["error"])
            return
        windows = self.desk.result("list_windows")["windows"]
        mine = [w for w in windows if w["title"] == "Colour window"]
        self.assertEqual(len(mine), 1, windows)
        self.assertEqual((mine[0]["pid"], mine[0]["focused"]), (self.app.proc.pid, True))
        self.assertEqual((mine[0]["x"], mine[0]["y"], mine[0]["w"], mine[0]["h"]), (0, 0, 1920, 1080))
        other = App("Other window", OTHER_COLOUR)
        try:
            def handle(title):
                found = [w for w in self.desk.result("list_windows")["windows"] if w["title"] == title]
                return found[0]["handle"] if found else None
            wait_for(lambda: handle("Other window") is not None and
                     self.desk.result("front_window")["handle"] == handle("Other window"), what="the new window in front")
            self.desk.result("focus_window", title="Colour window")
            self.assertEqual(self.desk.result("front_window")["handle"], handle("Colour window"))
            self.desk.result("focus_window", title="Other window")
            front = self.desk.result("front_window")
            self.assertEqual((front["handle"], front["pid"]), (handle("Other window"), other.proc.pid))
            shot = self.desk.result("screenshot", maxWidth=1920, maxHeight=1080)
            w = next(w for w in self.desk.result("list_windows")["windows"] if w["title"] == "Other window")
            self.assertEqual(pixel(shot["ocrFile"], w["x"] + w["w"] // 2, w["y"] + 20 + w["h"] // 4), OTHER_COLOUR)
            # A window's picture is its frame cut from the monitor's: the front one shows itself, and the
            # part of the fullscreen one behind it that it covers shows it too.
            own = self.desk.result("screenshot", window=True, handle=w["handle"])
            with Image.open(own["ocrFile"]) as picture:
                self.assertEqual(picture.size, (w["w"], w["h"]))
            self.assertEqual(pixel(own["ocrFile"], w["w"] // 2, 20 + w["h"] // 4), OTHER_COLOUR)
            behind = self.desk.result("screenshot", window=True, handle=handle("Colour window"), maxWidth=1920,
                                      maxHeight=1080)
            self.assertEqual(pixel(behind["ocrFile"], w["x"] + w["w"] // 2, w["y"] + 20 + w["h"] // 4), OTHER_COLOUR)
            self.assertEqual(pixel(behind["ocrFile"], 3, 3), COLOUR)
        finally:
            other.close()


if __name__ == "__main__":
    unittest.main()
