"""A generated OCR corpus: screens drawn with Pillow and the system's fonts, each with the words it shows.

Every case is a full 1920x1080 screen as a capture would give it: dialogs on black, white and
photograph-like desktops, one sentence at sizes from 8 to 48 points on light and dark ground, windows
mixing heading, body and caption sizes in a light and a dark theme, icons beside their labels, and
one line alone on an empty screen. Points are at 96 dots per inch, as on the X desktops the tool
server captures. Shared by tests/test_ocr_corpus.py and bench/ocr_corpus.py."""

import functools
import os
import random
import re
import subprocess

from PIL import Image, ImageDraw, ImageFont

SIZE = (1920, 1080)
SENTENCE = "Quick brown foxes jump over dogs"
DIALOG = "The file could not be saved because the disk is full"
SWEEP = (8, 9, 12, 16, 20, 26, 36, 48)


@functools.lru_cache(maxsize=None)
def font_file(family):
    found = subprocess.run(["fc-match", "-f", "%{file}", family], capture_output=True, text=True, check=True).stdout
    if not found or not os.path.exists(found):
        raise RuntimeError(f"no font file for {family!r} (fontconfig answered {found!r})")
    return found


def font(points, family="DejaVu Sans"):
    return ImageFont.truetype(font_file(family), round(points * 96 / 72))


def words_of(text):
    """The words a reader should find: split at spaces, punctuation around each word left out."""
    return [w for w in (re.sub(r"^\W+|\W+$", "", part) for part in text.split()) if w]


class Screen:
    def __init__(self, ground):
        self.image = Image.new("RGB", SIZE, ground)
        self.draw = ImageDraw.Draw(self.image)
        self.shown = []

    def text(self, at, text, points, colour, family="DejaVu Sans"):
        self.draw.text(at, text, font=font(points, family), fill=colour)
        self.shown.extend(words_of(text))
        box = self.draw.textbbox(at, text, font=font(points, family))
        return box

    def icon(self, left, top, side, colour, glyph="i"):
        """A round icon with a white glyph: ink beside the text that is no word."""
        self.draw.ellipse((left, top, left + side, top + side), fill=colour)
        f = font(side * 0.45, "DejaVu Sans:bold")
        w = self.draw.textlength(glyph, font=f)
        self.draw.text((left + (side - w) / 2, top + side * 0.12), glyph, font=f, fill="white")

    def button(self, left, top, label, points, light=True):
        f = font(points)
        w = self.draw.textlength(label, font=f)
        height = round(points * 96 / 72 * 2)
        face, edge, ink = ("#fafafa", "#b6b6b3", "#2e3436") if light else ("#3a3a3a", "#1b1b1b", "#eeeeec")
        self.draw.rounded_rectangle((left, top, left + w + 48, top + height), radius=5, fill=face, outline=edge)
        self.text((left + 24, top + height / 2 - points * 96 / 72 * 0.6), label, points, ink)


def photo(seed=7):
    """A photograph-like wallpaper: a sky-to-field gradient, soft blobs and grain."""
    rng = random.Random(seed)
    image = Image.linear_gradient("L").resize(SIZE)
    image = Image.merge("RGB", (image.point(lambda v: 40 + v // 2), image.point(lambda v: 90 + v // 3),
                                image.point(lambda v: 200 - v // 2)))
    draw = ImageDraw.Draw(image)
    for _ in range(60):
        x, y, r = rng.randrange(SIZE[0]), rng.randrange(SIZE[1]), rng.randrange(20, 160)
        draw.ellipse((x - r, y - r, x + r, y + r), fill=tuple(rng.randrange(30, 230) for _ in range(3)))
    noise = Image.effect_noise(SIZE, 24).convert("RGB")
    return Image.blend(image, noise, 0.12)


def dialog(screen, left, top, light=True):
    """A message dialog: title bar, an icon at the left of one sentence at 26 points, an OK button."""
    face, bar, ink = ("#f6f5f4", "#dedede", "#241f31") if light else ("#303030", "#242424", "#f0f0f0")
    width = round(screen.draw.textlength(DIALOG, font=font(26))) + 200
    height = 260
    screen.draw.rectangle((left, top, left + width, top + height), fill=face, outline="#9a9996")
    screen.draw.rectangle((left + 1, top + 1, left + width - 1, top + 40), fill=bar)
    screen.text((left + 16, top + 9), "Warning", 12, ink)
    screen.icon(left + 30, top + 80, 64, "#3584e4", "!")
    screen.text((left + 120, top + 88), DIALOG, 26, ink)
    screen.button(left + width - 130, top + height - 66, "OK", 11, light)


def case_dialog(ground):
    screen = Screen("black" if ground == "photo" else ground)
    if ground == "photo":
        screen.image.paste(photo())
        screen.draw = ImageDraw.Draw(screen.image)
    dialog(screen, 300, 410)
    return screen


def case_wide_dialog(points, ground):
    """A wide message dialog: a thin title bar, a grey icon, one sentence large, a small OK button."""
    screen = Screen(ground)
    left, top, width, height = 170, 430, 1580, 150
    screen.draw.rectangle((left, top, left + width, top + height), fill="#f6f5f4", outline="#9a9996")
    screen.draw.rectangle((left + 1, top + 1, left + width - 1, top + 12), fill="#8fb0e0")
    screen.icon(left + 20, top + 30, 40, "#c0c0c0", "")
    screen.text((left + 400, top + 30), SENTENCE, points, "#2e3436")
    screen.button(left + width - 100, top + height - 40, "OK", 8)
    return screen


def case_sweep(light):
    """The sentence at every size of the sweep, one under another, on the bare desktop."""
    screen = Screen("white" if light else "black")
    ink = "#202020" if light else "#e8e8e8"
    y = 20
    for points in SWEEP:
        screen.text((60, y), f"{SENTENCE} {points}", points, ink)
        y += round(points * 96 / 72 * 1.6) + 12
    return screen


def case_size(points, light):
    screen = Screen("white" if light else "black")
    screen.text((200, 500), SENTENCE, points, "#202020" if light else "#e8e8e8")
    return screen


def case_mixed(light):
    """A window mixing a heading, body text, captions and buttons, in a light or a dark theme."""
    ground, face, ink, faint = (("#c0bfbc", "#ffffff", "#1e1e1e", "#77767b") if light
                                else ("#101010", "#242424", "#f0f0f0", "#9a9996"))
    screen = Screen(ground)
    screen.draw.rectangle((160, 90, 1760, 990), fill=face, outline="#5e5c64")
    screen.text((220, 130), "Monthly Report", 36, ink)
    screen.text((220, 220), "Sales grew steadily across every region", 20, ink)
    body = ["Orders shipped within two days reached a new record.",
            "Returns fell after the packaging changed in spring.",
            "Customers asked most often about delivery times."]
    for i, line in enumerate(body):
        screen.text((220, 300 + i * 30), line, 12, ink)
    screen.text((220, 420), "Figures updated nightly from the warehouse system", 9, faint)
    screen.text((1100, 300), "Revenue", 16, ink)
    screen.text((1100, 340), "Margin", 16, ink)
    screen.text((1300, 300), "Growing", 16, ink)
    screen.text((1300, 340), "Stable", 16, ink)
    for i, label in enumerate(["Export", "Print", "Close"]):
        screen.button(220 + i * 160, 900, label, 11, light)
    return screen


def case_icons(light):
    """A sidebar of icons with labels beside them, as a file manager or settings window shows."""
    ground, ink = ("#fafafa", "#2e3436") if light else ("#1e1e1e", "#eeeeec")
    screen = Screen(ground)
    labels = ["Documents", "Downloads", "Music", "Pictures", "Videos", "Network", "Printers", "Bluetooth",
              "Keyboard", "Displays"]
    colours = ["#3584e4", "#2ec27e", "#f6d32d", "#ff7800", "#e01b24", "#9141ac", "#865e3c", "#26a269"]
    for i, label in enumerate(labels):
        y = 60 + i * 48
        screen.icon(40, y, 28, colours[i % len(colours)], label[0])
        screen.text((84, y + 4), label, 11, ink)
    return screen


def case_alone(light):
    """One line of ordinary UI text on an otherwise empty screen."""
    screen = Screen("white" if light else "black")
    screen.text((820, 530), "Waiting for the network", 11, "#202020" if light else "#e8e8e8")
    return screen


def cases():
    """(name, builder) for every case, in table order."""
    out = [(f"dialog on {g}", functools.partial(case_dialog, g)) for g in ("black", "white", "photo")]
    out += [(f"wide dialog, {p} pt, on {g}", functools.partial(case_wide_dialog, p, g))
            for g in ("black", "white") for p in (26, 30, 36, 48)]
    out += [(f"sizes 8-48 pt, {t}", functools.partial(case_sweep, t == "light")) for t in ("light", "dark")]
    out += [(f"{p} pt alone, {t}", functools.partial(case_size, p, t == "light"))
            for t in ("light", "dark") for p in (26, 36, 48)]
    out += [(f"mixed sizes, {t}", functools.partial(case_mixed, t == "light")) for t in ("light", "dark")]
    out += [(f"icons beside text, {t}", functools.partial(case_icons, t == "light")) for t in ("light", "dark")]
    out += [(f"one line on an empty screen, {t}", functools.partial(case_alone, t == "light"))
            for t in ("light", "dark")]
    return out


def render(folder):
    """Writes every case as a PNG into folder: [(name, path, words shown)]."""
    made = []
    for i, (name, build) in enumerate(cases()):
        screen = build()
        path = os.path.join(folder, f"corpus-{i:02d}.png")
        screen.image.save(path, compress_level=1)
        made.append((name, path, screen.shown))
    return made


def recall(shown, read):
    """How many of the words shown were read, each reading used once."""
    left = list(read)
    hits = 0
    for word in shown:
        if word in left:
            left.remove(word)
            hits += 1
    return hits


def command_words(path, *args):
    """The words the tesseract command reads from a picture (with extra arguments such as --psm)."""
    out = subprocess.run(["tesseract", path, "-", *args], capture_output=True, text=True, check=True,
                         env=dict(os.environ, OMP_THREAD_LIMIT="1")).stdout
    return words_of(out)


def our_words(result):
    return [w for line in result["lines"] for w in words_of(" ".join(x["t"] for x in line["words"]))]
