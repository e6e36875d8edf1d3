"""Mouse, keyboard and guarded typing on a real X desktop, read back from real GTK apps.

Runs inside tests/desktop. Each test starts the zenity dialogs it needs, drives the real zandrel-desk
as the host does, and reads the result back through AT-SPI or from what zenity prints on OK."""

import subprocess
import tempfile
import unittest

from deskclient import Desk
from gtkapps import App, Atspi, centre, character_centre, selection, wait_until


class Input(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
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
            top = lambda: Atspi.Text.get_character_extents(view, 0, Atspi.CoordType.SCREEN).y
            before = top()
            place = self.image(centre(view))
            self.desk.result("scroll", dy=5, **place)
            wait_until("the view scrolled down", lambda: top() < before - 50)
            self.desk.result("scroll", direction="up", amount=40, **place)
            wait_until("the view scrolled back up", lambda: top() == before)


if __name__ == "__main__":
    unittest.main()
