"""What zandrel-desk maps before its first request: only what every request needs.

Every shared library linked into the server is loaded and relocated before it can say it is ready,
so the libraries that only some tools need are loaded by those tools, on first use. Runs inside
tests/desktop."""

import os
import unittest

from deskclient import Desk

# Each group of libraries loaded on first use: the basename prefixes of its files, and a request
# that needs the group (and so must map it).
LAZY = {
    "text recognizer": (("zandrel-desk-ocr.so", "libtesseract", "libgomp", "liblept"), None),
    # Name matching squashes the query, which splits it into characters with ICU, even when empty.
    "Unicode library": (("libicuuc", "libicudata", "libicui18n"), ("list_apps", {"installed": True})),
    # zlib (libz) is left out while GIO, linked for start-up, needs it anyway.
    "image libraries": (("libturbojpeg", "libisal", "libyuv", "libuuid", "libjpeg"), ("screenshot", {})),
    # screen_size asks RandR for the monitors.
    "X extension client libraries": (("libxcb-randr", "libxcb-shm", "libxcb-xtest", "libxcb-composite",
                                      "libxcb-damage", "libxcb-res"), ("screen_size", {})),
}


def mapped(pid, prefixes):
    """The prefixes that some file mapped into the process starts with."""
    with open(f"/proc/{pid}/maps") as maps:
        names = {os.path.basename(line.split()[-1]) for line in maps if "/" in line}
    return {prefix for prefix in prefixes if any(name.startswith(prefix) for name in names)}


class StartUp(unittest.TestCase):
    def setUp(self):
        self.assertIn("DISPLAY", os.environ, "run me inside tests/desktop")

    def test_nothing_a_tool_loads_on_first_use_is_mapped_at_the_ready_line(self):
        desk = Desk().ready()
        for group, (prefixes, _) in LAZY.items():
            with self.subTest(group=group):
                self.assertEqual(mapped(desk.proc.pid, prefixes), set())
        self.assertEqual(desk.close(), (0, b"", b""))

    def test_the_first_request_that_needs_a_group_maps_it(self):
        for group, (prefixes, request) in LAZY.items():
            if request is None:
                continue  # tested where the tool is (the OCR engine: test_ocr.py)
            op, args = request
            with self.subTest(group=group), Desk() as desk:
                reply = desk.call(op, **args)
                self.assertTrue(reply["ok"], reply)
                self.assertTrue(mapped(desk.proc.pid, prefixes), f"{op} mapped none of {prefixes}")


if __name__ == "__main__":
    unittest.main()
