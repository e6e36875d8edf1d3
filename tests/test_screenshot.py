"""screenshot and zoom on a real desktop, checked by pixels against a reference capture of the whole
screen taken by the display server's own tools (ImageMagick on X11, grim on sway, a Mutter screen cast
on GNOME).

Runs inside tests/desktop (1920 × 1080), on X11, sway or GNOME. The desktop gets a background of
coloured squares, so that every part of the screen has content whose place is known; on sway the widget
factory floats at the top left, as openbox places it on X11, so that the squares at the bottom right
show. GNOME Shell places it left of the middle, clear of the three right columns of squares."""

import base64
import io
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import unittest

from PIL import Image, ImageChops, ImageDraw, ImageStat

import desktops
from deskclient import Desk

load_tests = desktops.displays_last
OCR_NAME = re.compile(r"zandrel-ocr-[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\.png")
BACKGROUND = (30, 60, 90)


def root_picture():
    """The whole screen as the display server shows it."""
    return desktops.capture()


def settled_picture():
    """The whole screen once it stays the same: an app that gains or loses the focus redraws its
    window in the active or the inactive look a moment later."""
    last = root_picture()
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        time.sleep(0.15)
        picture = root_picture()
        if differing_fraction(picture, last) < 0.002:  # the factory's spinners turn
            return picture
        last = picture
    raise AssertionError("the screen kept changing")


def wait_until_picture(good):
    """The whole screen once good(picture) holds: a display server shows a changed background or
    layout a moment after it was asked to."""
    deadline = time.monotonic() + 10
    while True:
        picture = root_picture()
        if good(picture):
            return picture
        if time.monotonic() > deadline:
            raise AssertionError("the screen did not change as asked")
        time.sleep(0.1)


def wait_for_pattern(folder, box):
    """Waits until the background pattern shows in that part of the screen."""
    with Image.open(os.path.join(folder, "background.png")) as pattern:
        wanted = pattern.convert("RGB").crop(box)
    wait_until_picture(lambda picture: mean_difference(picture.crop(box), wanted) < 1.0)


def delivered(result):
    image = Image.open(io.BytesIO(base64.b64decode(result["image"], validate=True)))
    return image.convert("RGB")


def mean_difference(a, b):
    return max(ImageStat.Stat(ImageChops.difference(a, b)).mean)


def looks_like(image, reference):
    """The mean difference, per channel, once both are shrunk four times, so that JPEG's noise at the
    edges of the coloured squares averages out."""
    small = (max(image.width // 4, 1), max(image.height // 4, 1))
    return mean_difference(image.resize(small, Image.BOX), reference.resize(small, Image.BOX))


def square_colour(x, y):
    return ((x * 7) % 256, (y * 5) % 256, (x + y) % 256)


def squares_in_place(test, image, scale, left=0, top=0):
    """Checks the middle of the background squares below the apps' windows: each must be in the
    picture where the scale puts it, in its own colour."""
    for x in range(1560 if desktops.GNOME else 1440, 1920, 120):
        for y in range(780, 1080, 60):
            at = (round((x + 22.5 - left) * scale), round((y + 17.5 - top) * scale))
            got = image.getpixel(at)
            test.assertTrue(all(abs(a - b) <= 16 for a, b in zip(got, square_colour(x, y))),
                            f"square ({x}, {y}) at {at} is {got}, not {square_colour(x, y)}")


def differing_fraction(a, b):
    """The fraction of pixels that differ at all."""
    grey = ImageChops.difference(a, b).convert("L").point(lambda v: 255 if v else 0)
    return ImageStat.Stat(grey).mean[0] / 255


def set_background(folder):
    pattern = Image.new("RGB", (1920, 1080), BACKGROUND)
    draw = ImageDraw.Draw(pattern)
    for x in range(0, 1920, 60):
        for y in range(0, 1080, 60):
            draw.rectangle([x + 5, y + 5, x + 40, y + 30], fill=square_colour(x, y))
    path = os.path.join(folder, "background.png")
    pattern.save(path)
    pattern.crop((0, 0, 960, 1080)).save(os.path.join(folder, "left.png"))
    pattern.crop((960, 0, 1920, 1080)).save(os.path.join(folder, "right.png"))
    if desktops.GNOME:
        # The shell reads its settings from the desktop's key file, and follows it as it changes.
        env = dict(os.environ, GSETTINGS_BACKEND="keyfile")
        for key, value in (("picture-uri", f"file://{path}"), ("picture-uri-dark", f"file://{path}"),
                           ("picture-options", "stretched")):
            subprocess.run(["gsettings", "set", "org.gnome.desktop.background", key, value], env=env, check=True)
    elif desktops.WAYLAND:
        # sway's background program runs as sway's user, which may not be ours.
        os.chmod(folder, 0o755)
        for name in ("background", "left", "right"):
            os.chmod(os.path.join(folder, f"{name}.png"), 0o644)
        desktops.sway("output", "*", "bg", path, "fill")
        desktops.sway("[app_id=gtk3-widget-factory]", "floating", "enable,", "move", "position", "0", "0")
    else:
        subprocess.run(["display", "-window", "root", path], capture_output=True, timeout=30)
    deadline = time.monotonic() + 10
    while root_picture().getpixel((1919, 1079)) != BACKGROUND:
        if time.monotonic() > deadline:
            raise RuntimeError("could not set the desktop's background")
        time.sleep(0.1)


def half_away(value):
    return int(value + 0.5) if value >= 0 else -int(-value + 0.5)


def first_quantiser(jpeg):
    """The first entry of the first quantisation table: 9 at quality 72, 5 at quality 85."""
    at = jpeg.index(b"\xff\xdb")
    return jpeg[at + 5]


def temporary_directory():
    for name in ("TMPDIR", "XDG_RUNTIME_DIR"):
        value = os.environ.get(name, "")
        if value.startswith("/"):
            return value.rstrip("/") or "/"
    return "/tmp"


class Screenshot(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        desktops.require()
        cls.folder = tempfile.mkdtemp(prefix="zandrel-screenshot-")
        set_background(cls.folder)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def setUp(self):
        self.copies = []

    def tearDown(self):
        for path in self.copies:
            if path and os.path.exists(path):
                os.unlink(path)
        desktops.one_display()

    def end_covering_window(self, proc):
        """Ends it, and waits for the widget factory to take the focus back and redraw itself."""
        proc.kill()
        proc.wait()
        deadline = time.monotonic() + 10
        while desktops.frame(proc.pid):
            self.assertLess(time.monotonic(), deadline, "the covering window stayed")
            time.sleep(0.05)
        settled_picture()

    def shot(self, desk, op="screenshot", **args):
        result = desk.result(op, **args)
        self.copies.append(result["ocrFile"])
        return result

    def ocr_copy(self, result):
        path = result["ocrFile"]
        self.assertTrue(os.path.isfile(path), path)
        return Image.open(path)

    def test_an_image_library_that_cannot_be_loaded_fails_the_screenshot_by_name_and_the_server_goes_on(self):
        # The server opens these on the first capture; a file that is not a library, found first on
        # the library path, stands in for a broken installation of each in turn.
        cases = {"libturbojpeg.so.0": "JPEG library", "libisal.so.2": "ISA-L compression library",
                 "libyuv.so.0": "libyuv image library", "libuuid.so.1": "UUID library"}
        for soname, what in cases.items():
            with self.subTest(soname), tempfile.TemporaryDirectory() as fake:
                with open(os.path.join(fake, soname), "w") as file:
                    file.write("not a library\n")
                desk = Desk(env=dict(os.environ, LD_LIBRARY_PATH=fake)).ready()
                reply = desk.call("screenshot")
                self.assertFalse(reply["ok"], reply)
                self.assertIn(f"The {what} could not be loaded: ", reply["error"])
                self.assertIn(soname, reply["error"])
                self.assertEqual(desk.result("ping"), "pong")
                self.assertEqual(desk.close(), (0, b"", b""))

    def test_a_display_screenshot_shows_the_screen(self):
        with Desk() as desk:
            reference = root_picture()
            result = self.shot(desk)
            self.assertEqual({k: v for k, v in result.items() if k not in ("image", "ocrFile")}, {
                "mime": "image/jpeg", "width": 1365, "height": 768, "view": "display", "display": 0,
                "displays": 1, "sharpness": "71% of native", "ocrScale": 0.7109375})
            image = delivered(result)
            self.assertEqual(image.size, (1365, 768))
            # libyuv's box filter comes out a level or two darker than PIL's.
            self.assertLess(looks_like(image, reference), 4.0)
            squares_in_place(self, image, 1365 / 1920)

            copy = self.ocr_copy(result)
            self.assertEqual((copy.format, copy.mode, copy.size), ("PNG", "RGB", (1920, 1080)))
            # Only the animated parts of the apps may have changed between the two captures.
            self.assertLess(differing_fraction(copy, reference), 0.005)

            path = result["ocrFile"]
            self.assertEqual(os.path.dirname(path), temporary_directory())
            self.assertRegex(os.path.basename(path), OCR_NAME)
            info = os.lstat(path)
            self.assertTrue(stat.S_ISREG(info.st_mode))
            self.assertEqual(stat.S_IMODE(info.st_mode), 0o600)
            self.assertEqual(info.st_uid, os.getuid())

    @desktops.needs_displays
    @desktops.leaves_a_display
    def test_two_monitors_give_the_all_view_with_its_layout(self):
        desktops.two_displays()
        if desktops.WAYLAND:
            # Each output draws a background of its own: each gets its half of the pattern.
            for output, half in ((desktops.SECOND_OUTPUT, "left"), ("HEADLESS-1", "right")):
                desktops.sway("output", output, "bg", os.path.join(self.folder, f"{half}.png"), "fill")
            wait_for_pattern(self.folder, (0, 780, 960, 1080))
        with Desk() as desk:
            reference = root_picture()
            result = self.shot(desk)
            self.assertEqual((result["view"], result["display"], result["displays"]), ("all", -1, 2))
            self.assertEqual((result["width"], result["height"]), (1778, 1000))
            by_x = sorted(result["layout"], key=lambda entry: entry["x"])
            self.assertEqual([{k: v for k, v in entry.items() if k != "display"} for entry in by_x], [
                {"primary": False, "x": 0, "y": 0, "w": 889, "h": 1000, "nativeWidth": 960, "nativeHeight": 1080},
                {"primary": True, "x": 889, "y": 0, "w": 889, "h": 1000, "nativeWidth": 960, "nativeHeight": 1080}])
            self.assertEqual(sorted(entry["display"] for entry in by_x), [0, 1])
            self.assertLess(looks_like(delivered(result), reference), 4.0)
            squares_in_place(self, delivered(result), 1778 / 1920)

            # A display of its own, by index.
            right = next(entry["display"] for entry in result["layout"] if entry["primary"])
            one = self.shot(desk, display=right)
            self.assertEqual((one["view"], one["display"], one["width"], one["height"]), ("display", right, 683, 768))
            self.assertNotIn("layout", one)
            self.assertLess(mean_difference(self.ocr_copy(one), reference.crop((960, 0, 1920, 1080))), 1.0)

            # Monitors that leave part of the root uncovered: that part is black in the picture.
            desktops.shrink_main_display()
            # X11's root window still holds all of it; grim shows the part no output shows black.
            reference = wait_until_picture(
                lambda picture: not desktops.WAYLAND or picture.getpixel((1919, 0)) == (0, 0, 0))
            result = self.shot(desk)
            copy = self.ocr_copy(result)
            self.assertEqual(copy.size, (1920, 1080))
            self.assertEqual(copy.crop((960, 0, 1920, 540)).getextrema(), ((0, 0), (0, 0), (0, 0)))
            self.assertLess(mean_difference(copy.crop((0, 540, 1920, 1080)), reference.crop((0, 540, 1920, 1080))), 1.0)

    def test_zoom_at_the_edge_of_the_screen(self):
        with Desk() as desk:
            reference = root_picture()
            self.shot(desk)
            result = self.shot(desk, "zoom", x=1300, y=700, w=200, h=200)
            self.assertEqual((result["view"], result["display"], result["displays"]), ("zoom", -1, 1))
            self.assertNotIn("layout", result)
            # 281.3 × 281.25 points from (1828.6, 984.4): the pixels 1829 to 2110 and 984 to 1266.
            self.assertEqual((result["width"], result["height"], result["sharpness"]), (281, 281, "native"))
            copy = self.ocr_copy(result)
            self.assertEqual(copy.size, (281, 282))
            on_screen = (0, 0, 1920 - 1829, 1080 - 984)
            self.assertEqual(list(copy.crop(on_screen).getdata()), list(reference.crop((1829, 984, 1920, 1080)).getdata()))
            self.assertEqual(copy.crop((91, 0, 281, 282)).getextrema(), ((0, 0), (0, 0), (0, 0)))
            self.assertEqual(copy.crop((0, 96, 281, 282)).getextrema(), ((0, 0), (0, 0), (0, 0)))
            image = delivered(result)
            self.assertLess(looks_like(image.crop((0, 0, 91, 96)), reference.crop((1829, 984, 1920, 1080))), 3.0)
            self.assertLess(max(ImageStat.Stat(image.crop((100, 110, 281, 281))).mean), 4.0)

    def test_after_a_zoom_coordinates_refer_to_the_zoomed_image(self):
        with Desk() as desk:
            reference = root_picture()
            self.shot(desk)
            first = self.shot(desk, "zoom", x=1400 * 1365 / 1920, y=800 * 768 / 1080, w=300, h=200)
            self.assertEqual((first["width"], first["height"]), (422, 281))
            # (100, 50) in the zoomed image is (1400, 800) + (100, 50) × 421.98 / 422 points on screen.
            second = self.shot(desk, "zoom", x=100, y=50, w=120, h=90)
            copy = self.ocr_copy(second)
            self.assertEqual(copy.size, (120, 90))
            self.assertEqual(list(copy.getdata()), list(reference.crop((1500, 850, 1620, 940)).getdata()))
            self.assertEqual(second["ocrScale"], 1.0)

            # Rectangles going out are in the zoomed image too: the window list places a window
            # relative to the second zoom's corner.
            windows = desk.result("list_windows")["windows"]
            factory = next(w for w in windows if "widget" in w["title"].lower())
            desk.result("focus_window", handle=factory["handle"])
            frame = desk.result("front_window")
            first_w, first_h = 300 * 1920 / 1365, 200 * 1080 / 768  # the first zoom's region
            corner_x, corner_y = 1400 + first_w * 100 / 422, 800 + first_h * 50 / 281
            second_w, second_h = first_w * 220 / 422 - first_w * 100 / 422, first_h * 140 / 281 - first_h * 50 / 281
            self.assertEqual(factory["x"], half_away((frame["x"] - corner_x) * 120 / second_w))
            self.assertEqual(factory["y"], half_away((frame["y"] - corner_y) * 90 / second_h))

    def test_a_window_screenshot_is_the_window_or_on_wayland_what_shows_there(self):
        cover = "Information"
        if desktops.GNOME:
            # The shell places a new window clear of the others while there is room: a window of one
            # colour, too big for the room beside the widget factory, covers part of it.
            cover = "Covering"
            proc = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(__file__), "colour_window.py"), cover,
                                     "a02060", os.devnull], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.addCleanup(self.end_covering_window, proc)
            deadline = time.monotonic() + 10
            while not desktops.frame(proc.pid, cover):
                self.assertLess(time.monotonic(), deadline, "the covering window did not show")
                time.sleep(0.05)
        with Desk() as desk:
            windows = desk.result("list_windows")["windows"]
            factory = next(w["handle"] for w in windows if "widget" in w["title"].lower())
            dialog = next(w["handle"] for w in windows if w["title"] == cover)
            desk.result("focus_window", handle=factory)
            frame = desk.result("front_window")
            self.assertEqual(frame["handle"], factory)
            x, y, w, h = frame["x"], frame["y"], frame["w"], frame["h"]
            uncovered = settled_picture().crop((x, y, x + w, y + h))

            desk.result("focus_window", handle=dialog)
            cover = desk.result("front_window")
            cx, cy = cover["x"] - x, cover["y"] - y
            covered_area = (cx, cy, cx + cover["w"], cy + cover["h"])
            covered = settled_picture().crop((x, y, x + w, y + h))
            self.assertGreater(mean_difference(covered.crop(covered_area), uncovered.crop(covered_area)), 10,
                               "the dialog does not cover the widget factory")

            result = self.shot(desk, window=True, handle=factory)
            self.assertEqual((result["view"], result["display"], result["displays"]), ("window", -1, 1))
            self.assertEqual((result["width"], result["height"], result["sharpness"]), (w, h, "native"))
            self.assertEqual(first_quantiser(base64.b64decode(result["image"])), 5)
            copy = self.ocr_copy(result).convert("RGB")
            self.assertEqual(copy.size, (w, h))
            # A wlroots compositor copies whole outputs, never one window's own surface: there the parts
            # of the window that another one covers show what covers it.
            seen = covered if desktops.WAYLAND else uncovered
            self.assertLess(mean_difference(copy.crop(covered_area), seen.crop(covered_area)), 1.0)
            self.assertLess(differing_fraction(copy, seen), 0.01)  # the factory's spinners turn
            self.assertLess(looks_like(delivered(result), seen), 4.0)

            # Without "title" or "handle" the front window is taken, whatever "app" says.
            front = self.shot(desk, window=True, app="gtk3-widget-factory", maxWidth=100)
            self.assertEqual(front["width"], 100)
            self.assertEqual(front["ocrScale"], 100 / cover["w"])


if __name__ == "__main__":
    unittest.main()
