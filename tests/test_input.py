"""Mouse, keyboard and guarded typing on a real desktop, read back from real GTK apps.

Runs inside tests/desktop, on X11, on sway (--wayland) or on GNOME (--gnome). Each test starts the
zenity dialogs it needs, drives the real zandrel-desk as the host does, and reads the result back
through AT-SPI or from what zenity prints on OK."""

import json
import signal
import subprocess
import tempfile
import time
import unittest

import desktops
from deskclient import Desk
from gtkapps import COORDS, App, Atspi, centre, character_centre, selection, wait_until


class Input(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        desktops.require()
        cls.desk = Desk().ready()
        size = cls.desk.result("screen_size")
        # Before any screenshot the bot's coordinates are those of the main display fitted into 1366 × 768.
        cls.scale = min(1366 / size["width"], 768 / size["height"], 1)
        cls.image_size = (round(size["width"] * cls.scale), round(size["height"] * cls.scale))
        cls.screen = (size["width"], size["height"])

    @classmethod
    def tearDownClass(cls):
        status, rest, err = cls.desk.close()
        assert (status, rest, err) == (0, b"", b""), (status, rest, err)

    def setUp(self):
        self.apps = []

    def tearDown(self):
        for app in self.apps:
            app.close()
        self.desk.result("release")

    def start(self, *argv):
        app = App(*argv)
        self.apps.append(app)
        return app

    def image(self, point):
        x, y = point
        return {"x": x * self.image_size[0] / self.screen[0], "y": y * self.image_size[1] / self.screen[1]}

    def entry(self, text=""):
        return self.start("zenity", "--entry", "--title=Target", "--text=Type here", f"--entry-text={text}")

    def test_pointer_position_round_trip(self):
        self.desk.result("move", x=400, y=300)
        self.assertEqual(self.desk.result("cursor_position"), {"x": 400, "y": 300})
        if desktops.WAYLAND:
            return  # Wayland tells no client where the pointer is; the clicks below land where they were sent.
        location = subprocess.run(["xdotool", "getmouselocation", "--shell"], capture_output=True, text=True).stdout
        fields = dict(line.split("=") for line in location.split())
        self.assertAlmostEqual(int(fields["X"]), 400 * self.screen[0] / self.image_size[0], delta=1)
        self.assertAlmostEqual(int(fields["Y"]), 300 * self.screen[1] / self.image_size[1], delta=1)
        self.assertEqual(self.desk.result("cursor_position"), {"x": 400, "y": 300})
        subprocess.run(["xdotool", "mousemove", "1919", "0"], check=True)
        self.assertEqual(self.desk.result("cursor_position"), {"x": self.image_size[0] - 1, "y": 0})

    def test_click_activates_a_button(self):
        question = self.start("zenity", "--question", "--text=Proceed?")
        yes = question.control(Atspi.Role.PUSH_BUTTON, "Yes")
        self.desk.result("click", **self.image(centre(yes)))
        self.assertEqual(question.output(), ("", 0))

    def test_double_click_selects_a_word_and_drag_selects_a_span(self):
        app = self.entry("hello brave world")
        field = app.control(Atspi.Role.TEXT)
        self.desk.result("double_click", **self.image(character_centre(field, 8)))
        wait_until("the word selected", lambda: selection(field) == (6, 11))
        start, end = self.image(character_centre(field, 0)), self.image(character_centre(field, 4))
        self.desk.result("drag", x=start["x"] - 3, y=start["y"], toX=end["x"] + 2, toY=end["y"])
        wait_until("the span selected", lambda: selection(field) == (0, 5))

    def test_scrolling_moves_a_text_view(self):
        with tempfile.NamedTemporaryFile("w", suffix=".txt") as text:
            text.write("".join(f"line {i}\n" for i in range(300)))
            text.flush()
            app = self.start("zenity", "--text-info", f"--filename={text.name}", "--width=400", "--height=300")
            view = app.control(Atspi.Role.TEXT)
            top = lambda: Atspi.Text.get_character_extents(view, 0, COORDS).y
            before = top()
            place = self.image(centre(view))
            self.desk.result("scroll", dy=5, **place)
            wait_until("the view scrolled down", lambda: top() < before - 50)
            self.desk.result("scroll", direction="up", amount=40, **place)
            wait_until("the view scrolled back up", lambda: top() == before)

    def submit(self, app):
        """Presses enter in a zenity entry and returns what zenity printed."""
        self.desk.result("press_key", key="enter")
        out, status = app.output()
        self.assertEqual(status, 0)
        return out.removesuffix("\n")

    def test_typed_text_arrives_exactly_whatever_the_characters(self):
        text = "Hi, it's 5 > 3 & {x: [1;2]} `~!@#$%^*()_+-=|\\/?\" \u00e9 \u00fc \u00df \u65e5\u672c\u8a9e \U0001F44D\U0001F3FD."
        app = self.entry()
        if desktops.GNOME:
            # GNOME's remote desktop presses keys of the layout only: everything before the first other
            # character arrives, and the reply names that one.
            reply = self.desk.call("type_text", text=text)
            self.assertFalse(reply["ok"], reply)
            self.assertIn("U+00E9 '\u00e9' is not on it; nothing from it on was typed.", reply["error"])
            self.assertEqual(self.submit(app), text[:text.index("\u00e9")])
            return
        self.desk.result("type_text", text=text)
        self.assertEqual(self.submit(app), text)

    def test_line_breaks_are_enter_keys(self):
        app = self.start("zenity", "--text-info", "--editable", "--width=400", "--height=300")
        self.desk.result("type_text", text="one\r\ntwo\nthree")
        wait_until("the lines typed", lambda: app.text() == "one\ntwo\nthree")

    def test_key_combinations(self):
        app = self.entry("old text")
        field = app.control(Atspi.Role.TEXT)
        self.desk.result("hotkey", keys="cmd+a")
        wait_until("everything selected", lambda: selection(field) == (0, 8))
        self.desk.result("hotkey", keys=["shift", "n"])
        self.desk.result("type_text", text="ew")
        self.desk.result("press_key", key=" Left ")
        self.desk.result("press_key", key="backspace")
        self.desk.result("hotkey", keys="shift+1")
        self.desk.result("press_key", key="End")
        self.desk.result("press_key", key="=")
        self.assertEqual(self.submit(app), "N!w=")

    def test_guard_refuses_while_the_guarded_app_is_in_front(self):
        app = self.entry("kept")
        self.desk.result("press_key", key="end")
        reply = self.desk.call("type_text", text="oops", guardPid=app.pid)
        self.assertFalse(reply["ok"])
        self.assertTrue(reply["error"].startswith("Not typing: Zandrel Desktop's own window is in front."), reply)
        self.assertFalse(self.desk.call("press_key", key="backspace", guardPid=str(app.pid))["ok"])
        self.desk.result("type_text", text="!", guardPid=app.pid + 100000)
        self.assertEqual(self.submit(app), "kept!")

    @unittest.skipIf(desktops.WAYLAND, "the virtual keyboard brings its own keymap; the seat's layout never applies")
    def test_typing_does_not_depend_on_the_keyboard_layout(self):
        # German moves y, z and the punctuation and puts @ on a third level; Russian has no Latin
        # letters at all. The characters still arrive as sent.
        text = "Zwölf Boxkämpfer jagen Viktor: y=z @ {x} | € ß, Привет!"
        try:
            for layout in ("de", "ru"):
                with self.subTest(layout=layout):
                    subprocess.run(["setxkbmap", layout], check=True)
                    app = self.entry()
                    self.desk.result("type_text", text=text)
                    self.assertEqual(self.submit(app), text)
        finally:
            subprocess.run(["setxkbmap", "us"], check=True)

    def test_typing_stops_when_another_window_comes_forward(self):
        other = self.start("zenity", "--entry", "--title=Other", "--text=Elsewhere")
        target = self.entry()
        text = "".join(chr(ord("a") + i % 26) for i in range(300))
        request = {"id": "long", "op": "type_text", "args": {"text": text}}
        self.desk.write((json.dumps(request) + "\n").encode())
        time.sleep(0.5)
        desktops.activate(other.pid)
        reply = json.loads(self.desk.read_line(timeout=10))
        self.assertFalse(reply["ok"], reply)
        prefix = "Stopped typing after "
        self.assertTrue(reply["error"].startswith(prefix), reply)
        sent = int(reply["error"][len(prefix):].split()[0])
        self.assertIn(" of 300 characters: the front window changed to ", reply["error"])
        self.assertGreater(sent, 10)
        self.assertLess(sent, 300)
        time.sleep(0.3)
        # Every character sent went to one of the two windows, the first ones to the target, and
        # nothing came after the stop.
        typed_here, typed_there = target.text(), other.text()
        self.assertEqual(typed_here + typed_there, text[:sent])
        self.assertGreaterEqual(len(typed_here), sent - 3)



def keys_down():
    """Keys that synthetic input holds down right now."""
    state = subprocess.run(["xinput", "query-state", "Virtual core XTEST keyboard"], capture_output=True, text=True,
                           check=True).stdout
    return [line.strip() for line in state.splitlines() if line.strip().startswith("key[") and "=down" in line]


def keymap():
    return subprocess.run(["xmodmap", "-pke"], capture_output=True, text=True, check=True).stdout


class LettingGo(unittest.TestCase):
    """What the server holds (keys, lent keycodes) is let go of however it ends. On X11 XTest's key
    state and the X keymap tell; on both desktops the app itself: a key left down would repeat."""

    def setUp(self):
        self.apps = []
        self.layout = None if desktops.WAYLAND else keymap()

    def tearDown(self):
        for app in self.apps:
            app.close()

    def entry(self):
        app = App("zenity", "--entry", "--title=Target", "--text=Type here")
        self.apps.append(app)
        return app

    def test_a_termination_signal_mid_typing_leaves_no_key_down_and_the_keymap_as_it_was(self):
        # Capitals go with Shift, accents through lent keycodes: both are down for a moment per character.
        # GNOME types the layout's characters alone, Shift among them.
        text = "Ab!d" * 200 if desktops.GNOME else "".join("Ab\u00e9\u65e5" for _ in range(200))
        for sig in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=sig.name):
                app = self.entry()
                desk = Desk().ready()
                desk.write((json.dumps({"id": 1, "op": "type_text", "args": {"text": text}}) + "\n").encode())
                wait_until("typing under way", lambda: len(app.text()) > 20)
                start = time.monotonic()
                desk.proc.send_signal(sig)
                status, rest, err = desk.close()
                self.assertEqual((status, rest, err), (-sig, b"", b""))
                # It ends at the signal, where typing the rest would take some 6 s more.
                self.assertLess(time.monotonic() - start, 3.0)
                if not desktops.WAYLAND:
                    self.assertEqual(keys_down(), [])
                    self.assertEqual(keymap(), self.layout)
                typed = app.text()
                self.assertTrue(text.startswith(typed) and len(typed) < len(text), typed)
                # Nothing repeats after the end, and the next server's typing comes out as sent: no
                # Shift held over.
                time.sleep(1.0)
                self.assertEqual(app.text(), typed)
                with Desk() as after:
                    after.result("type_text", text="ok")
                wait_until("the next typing", lambda: app.text() == typed + "ok")

    @unittest.skipIf(desktops.WAYLAND, "our virtual keyboard's keymap is its own, lent to no one")
    def test_end_of_input_gives_lent_keycodes_back(self):
        app = self.entry()
        desk = Desk().ready()
        desk.result("type_text", text="\u00e9\u00fc\u65e5\U0001F44D")
        wait_until("the characters typed", lambda: app.text() == "\u00e9\u00fc\u65e5\U0001F44D")
        # Lent keycodes stay lent between requests: typing the same characters again changes nothing.
        lent = keymap()
        self.assertNotEqual(lent, self.layout)
        desk.result("type_text", text="\u00fc\u00e9")
        self.assertEqual(keymap(), lent)
        self.assertEqual(desk.close(), (0, b"", b""))
        self.assertEqual(keymap(), self.layout)
        self.assertEqual(keys_down(), [])


if __name__ == "__main__":
    unittest.main()
