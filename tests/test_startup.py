"""What zandrel-desk maps before its first request: only what every request needs.

Every shared library linked into the server is loaded and relocated before it can say it is ready,
so the libraries that only some tools need are loaded by those tools, on first use. Runs inside
tests/desktop."""

import json
import os
import shutil
import subprocess
import tempfile
import unittest

from deskclient import Desk, desk_binary

# Each group of libraries loaded on first use: the basename prefixes of its files, and a request
# that needs the group (and so must map it).
LAZY = {
    "text recognizer": (("zandrel-desk-ocr.so", "libtesseract", "libgomp", "liblept"), None),
    # The GNOME desktop is loaded only in a Wayland session without the wlroots protocols: never here.
    "GNOME desktop": (("zandrel-desk-gnome.so", "libpipewire"), None),
    # Accessibility, desktop entries and the permission checks' bus calls, with a few of the libraries
    # below GLib and libatspi.
    "session": (("zandrel-desk-session.so", "libatspi", "libglib-2.0", "libgio-2.0", "libgobject-2.0", "libgmodule",
                 "libdbus-1", "libselinux", "libmount", "libblkid", "libsystemd", "libgcrypt", "libpcre2", "libffi",
                 "libX11.", "libXi."),
                ("check_permissions", {})),
    # Name matching squashes the query, which splits it into characters with ICU, even when empty.
    "Unicode library": (("libicuuc", "libicudata", "libicui18n"), ("list_apps", {"installed": True})),
    "image libraries": (("libturbojpeg", "libisal", "libyuv", "libuuid", "libjpeg", "libz."), ("screenshot", {})),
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

    def test_the_permission_probe_without_a_session_bus_loads_no_session_module(self):
        env = {key: value for key, value in os.environ.items()
               if key not in ("DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "AT_SPI_BUS_ADDRESS")}
        probe = subprocess.run([desk_binary(), "--probe-permissions"], env=dict(env, LD_DEBUG="files"),
                               stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        self.assertEqual(probe.returncode, 0)
        self.assertEqual(json.loads(probe.stdout), {"screenRecording": True, "accessibility": False})
        self.assertNotIn("zandrel-desk-session.so", probe.stderr.decode(errors="replace"))

    def test_a_tool_whose_module_is_missing_says_so_and_the_server_goes_on(self):
        with tempfile.TemporaryDirectory(prefix="zandrel-no-modules-") as folder:
            desk = shutil.copy(desk_binary(), folder)
            data = os.path.join(folder, "share")
            os.makedirs(os.path.join(data, "applications"))
            with open(os.path.join(data, "applications", "editor.desktop"), "w") as entry:
                entry.write("[Desktop Entry]\nType=Application\nName=Editor\nExec=editor\n")
            env = dict(os.environ, XDG_DATA_HOME=os.path.join(folder, "home"), XDG_DATA_DIRS=data)
            installed = {"op": "list_apps", "args": {"installed": True}}
            # the installed apps' desktop entries, then the focused control that typing checks
            requests = [dict(installed, id=1), {"id": 2, "op": "ping"}, dict(installed, id=3),
                        {"id": 4, "op": "type_text", "args": {"text": "x"}}]
            run = subprocess.run([desk], input="".join(json.dumps(r) + "\n" for r in requests).encode(), env=env,
                                 capture_output=True, timeout=60)
        self.assertEqual((run.returncode, run.stderr), (0, b""))
        ready, *replies = [json.loads(line) for line in run.stdout.splitlines()]
        self.assertEqual(ready, {"ready": True})
        self.assertEqual([reply["ok"] for reply in replies], [False, True, False, False], replies)
        for failed in (replies[0], replies[2], replies[3]):
            self.assertIn("zandrel-desk-session.so", failed["error"])


if __name__ == "__main__":
    unittest.main()
