"""Unnamed text boxes in a real GTK 3 form, found by the names around them: a label that labels its box
(a separate widget pointing at it), a named frame around a box alone, and a named frame around two
boxes, which names neither.

Runs inside tests/desktop. The form is a small GTK 3 program started by the test; it prints the text of
each box whenever it changes, so what was typed is read back from the app itself."""

import json
import os
import select
import signal
import subprocess
import sys
import unittest

from deskclient import Desk
from gtkapps import wait_until

FORM = r'''
import json, sys
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk

window = Gtk.Window(title="Order form")
grid = Gtk.Grid(row_spacing=8, column_spacing=8, margin=12)
window.add(grid)
boxes = {}

def report(*_):
    print(json.dumps({name: box.get_text() for name, box in boxes.items()}), flush=True)

def box(name):
    entry = Gtk.Entry()
    entry.connect("changed", report)
    boxes[name] = entry
    return entry

label = Gtk.Label(label="Recipient")
recipient = box("recipient")
label.set_mnemonic_widget(recipient)
grid.attach(label, 0, 0, 1, 1)
grid.attach(recipient, 1, 0, 1, 1)

font = Gtk.Frame(label="Font Name")
font.add(box("font"))
grid.attach(font, 0, 1, 2, 1)

address = Gtk.Frame(label="Postal Address")
lines = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=4)
lines.add(box("street"))
lines.add(box("town"))
address.add(lines)
grid.attach(address, 0, 2, 2, 1)

window.connect("destroy", Gtk.main_quit)
window.show_all()
report()
Gtk.main()
'''


class BoxNames(unittest.TestCase):
    def setUp(self):
        self.assertTrue("DISPLAY" in os.environ or "WAYLAND_DISPLAY" in os.environ, "run me inside tests/desktop")
        self.form = subprocess.Popen([sys.executable, "-c", FORM], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, start_new_session=True)
        self.output = b""
        self.desk = Desk().ready()
        self.desk.result("request_permissions")
        self.window = wait_until("the order form's window", lambda: next(
            (w for w in self.desk.result("list_windows")["windows"] if w["title"] == "Order form"), None), 20)

    def tearDown(self):
        os.killpg(self.form.pid, signal.SIGKILL)
        self.form.wait()
        self.form.stdout.close()
        status, _, err = self.desk.close()
        self.assertEqual((status, err), (0, b""))

    def boxes(self, query):
        """The lines find_element lists for the query among the form's boxes, once the form is on the bus."""
        def ask():
            reply = self.desk.result("find_element", handle=self.window["handle"], typeable=True, query=query)
            return reply["matches"]
        wait_until("the form's boxes on the accessibility bus",
                   lambda: not self.desk.result("find_element", handle=self.window["handle"], typeable=True)[
                       "matches"].startswith("(no control"), 20)
        return ask()

    def latest_texts(self):
        """The boxes' texts as the form last printed them (a line each time a box changes)."""
        while select.select([self.form.stdout], [], [], 0)[0]:
            chunk = os.read(self.form.stdout.fileno(), 1 << 16)
            if not chunk:
                break
            self.output += chunk
        lines = self.output.split(b"\n")
        complete = [line for line in lines[:-1] if line]
        return json.loads(complete[-1]) if complete else {}

    def test_boxes_take_the_name_of_their_label_or_of_a_frame_around_them_alone(self):
        cases = [
            ("recipient", r'^\[\d+\] \w+ "Recipient"'),
            ("font name", r'^\[\d+\] \w+ "Font Name"'),
        ]
        for query, line in cases:
            with self.subTest(query=query):
                self.assertRegex(self.boxes(query), line)
        # The frame holds two boxes: neither takes its name.
        self.assertTrue(self.boxes("postal address").startswith("(no control"))

        typed = self.desk.result("type_into", timeout=60, handle=self.window["handle"], query="font name",
                                 text="DejaVu Serif")
        self.assertEqual(typed["valueAfterTyping"], "DejaVu Serif")
        wait_until("the form to print the typed font name",
                   lambda: self.latest_texts().get("font") == "DejaVu Serif")
        self.assertEqual(self.latest_texts(), {"recipient": "", "font": "DejaVu Serif", "street": "", "town": ""})


if __name__ == "__main__":
    unittest.main()
