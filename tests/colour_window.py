#!/usr/bin/python3
"""A GTK 3 window of one known colour with a text entry, for the real-desktop tests: it writes what it
received to a file as JSON lines, so a test reads back clicks (window coordinates, button), wheel
steps and the entry's text exactly as the app got them.

usage: colour_window.py TITLE RRGGBB LOG [--fullscreen]"""

import json
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk, Gdk  # noqa: E402

title, colour, log_path = sys.argv[1:4]
log = open(log_path, "a", buffering=1, encoding="utf-8")


def note(**event):
    log.write(json.dumps(event) + "\n")


css = Gtk.CssProvider()
css.load_from_data(f"window, eventbox {{ background: #{colour}; }} entry {{ margin: 40px; }}".encode())
Gtk.StyleContext.add_provider_for_screen(Gdk.Screen.get_default(), css, Gtk.STYLE_PROVIDER_PRIORITY_USER)

window = Gtk.Window(title=title)
window.set_default_size(640, 400)
box = Gtk.EventBox()
layout = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
entry = Gtk.Entry()
layout.pack_end(entry, False, False, 0)
box.add(layout)
window.add(box)
box.connect("button-press-event", lambda _, e: note(click=[e.x, e.y, e.button]) or False)
box.add_events(Gdk.EventMask.SCROLL_MASK | Gdk.EventMask.SMOOTH_SCROLL_MASK)


def scrolled(_, event):
    # Wheel notches come as smooth deltas of whole steps on Wayland; either way, the sign is the direction.
    smooth, dx, dy = event.get_scroll_deltas()
    if not smooth:
        dx, dy = {Gdk.ScrollDirection.UP: (0, -1), Gdk.ScrollDirection.DOWN: (0, 1),
                  Gdk.ScrollDirection.LEFT: (-1, 0), Gdk.ScrollDirection.RIGHT: (1, 0)}.get(event.direction, (0, 0))
    note(scroll=[dx, dy])
    return False


box.connect("scroll-event", scrolled)
entry.connect("changed", lambda e: note(text=e.get_text()))
window.connect("destroy", Gtk.main_quit)
if "--fullscreen" in sys.argv:
    window.fullscreen()
window.show_all()
entry.grab_focus()
window.connect("map-event", lambda *_: note(mapped=True) or False)
Gtk.main()
