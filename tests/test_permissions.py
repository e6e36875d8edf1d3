"""check_permissions, request_permissions and the probe mode of the real binary.

Runs inside tests/desktop (a private Xvfb, headless sway or headless GNOME, session bus and accessibility
bus)."""

import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest

import desktops
from deskclient import Desk, desk_binary

ALL_GRANTED = "All permissions granted."
# The note says what each permission takes on the desktop in use, not where another system keeps its
# settings.
X11_MISSING = ("Grant Zandrel Desktop the missing permission: screenshots need an X11 display it may read (DISPLAY and "
           "XAUTHORITY); mouse, keyboard and controls need the X server's XTest extension and the session's "
           "accessibility bus (call request_permissions to turn it on). Then call check_permissions again; if it "
           "still says missing, restart Zandrel Desktop.")
WAYLAND_MISSING = ("Grant Zandrel Desktop the missing permission: screenshots need the compositor's screen copy; "
                   "mouse, keyboard and controls need its virtual pointer and keyboard and the session's "
                   "accessibility bus (call request_permissions to turn it on). Then call check_permissions again; "
                   "if it still says missing, restart Zandrel Desktop.")
MISSING = WAYLAND_MISSING if desktops.WAYLAND else X11_MISSING
WAYLAND_UNREACHED = ("The desktop runs Wayland without an X11 display, and no compositor that Zandrel Desktop drives "
                     "answered: it drives sway, Hyprland and other wlroots compositors and GNOME through "
                     "WAYLAND_DISPLAY, and other desktops' X11 apps through XWayland. Ask the user to start Zandrel "
                     "Desktop from the desktop session, with WAYLAND_DISPLAY and XDG_RUNTIME_DIR set as they are "
                     "there, or with DISPLAY set to the XWayland display.")
# What is needed to reach either display server.
DISPLAY_VARIABLES = ("DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK")


def status(screen, accessibility, restarting, missing=MISSING):
    return {"screenRecording": screen, "accessibility": accessibility, "restarting": restarting,
            "note": ALL_GRANTED if screen and accessibility else missing}


def probe(*args, env=None):
    return subprocess.run([desk_binary(), *args], stdin=subprocess.DEVNULL, capture_output=True, env=env,
                          timeout=30)


def bus_call(address, *args):
    return subprocess.run(["dbus-send", f"--bus={address}", "--print-reply", *args], capture_output=True,
                          text=True, timeout=10).stdout


def root_property(name):
    """The root window's string property, or None (always on Wayland, which has no root window)."""
    if desktops.WAYLAND:
        return None
    out = subprocess.run(["xprop", "-root", name], capture_output=True, text=True).stdout
    return out.split(" = ", 1)[1].strip().strip('"') if " = " in out else None


class PrivateSessionBus:
    """A session bus of our own on which nothing runs yet; the accessibility launcher is only startable.

    A launcher started on it announces its accessibility bus on the shared X display, where the
    desktop's own accessibility services would find it; close() puts the desktop's announcement back.
    On Wayland there is no such announcement."""

    def __init__(self):
        self.announced = root_property("AT_SPI_BUS")
        self.dir = tempfile.mkdtemp(prefix="zandrel-bus-")
        os.chmod(self.dir, 0o700)
        # Services the bus starts inherit its environment: with the desktop's runtime directory a
        # launcher would take over the desktop's accessibility bus socket.
        env = dict(os.environ, XDG_RUNTIME_DIR=self.dir)
        env.pop("AT_SPI_BUS_ADDRESS", None)
        if desktops.WAYLAND:
            # The compositor's socket stays where it is, named whole.
            env["WAYLAND_DISPLAY"] = os.path.join(os.environ["XDG_RUNTIME_DIR"], os.environ["WAYLAND_DISPLAY"])
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                      f"--address=unix:path={self.dir}/bus", f"--print-address={write_fd}"],
                                     pass_fds=(write_fd,), env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as addresses:
            self.address = addresses.readline().strip()
        self.env = dict(env, DBUS_SESSION_BUS_ADDRESS=self.address)

    def has_owner(self, name):
        return "boolean true" in bus_call(self.address, "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                          "org.freedesktop.DBus.NameHasOwner", f"string:{name}")

    def close(self):
        self.proc.terminate()
        self.proc.wait(10)
        shutil.rmtree(self.dir, ignore_errors=True)
        if self.announced is not None:
            subprocess.run(["xprop", "-root", "-f", "AT_SPI_BUS", "8s", "-set", "AT_SPI_BUS", self.announced], check=True)


class Permissions(unittest.TestCase):
    def setUp(self):
        desktops.require()

    def test_probe_mode_prints_one_line_in_any_argument_position(self):
        for args in (["--probe-permissions"], ["--verbose", "--probe-permissions", "x"]):
            result = probe(*args)
            self.assertEqual(result.returncode, 0, args)
            self.assertEqual(result.stderr, b"", args)
            self.assertTrue(result.stdout.endswith(b"\n") and result.stdout.count(b"\n") == 1, result.stdout)
            self.assertEqual(json.loads(result.stdout), {"screenRecording": True, "accessibility": True})

    def test_check_on_a_working_desktop_grants_both_and_keeps_serving(self):
        desk = Desk().ready()
        self.assertEqual(desk.result("check_permissions"), status(True, True, False))
        self.assertEqual(desk.result("request_permissions"), status(True, True, False))
        self.assertEqual(desk.result("ping"), "pong")
        self.assertEqual(desk.close(), (0, b"", b""))

    def test_without_a_display_server_or_buses_nothing_is_granted(self):
        with tempfile.TemporaryDirectory() as empty:
            env = {k: v for k, v in os.environ.items()
                   if k not in DISPLAY_VARIABLES + ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS")}
            env["XDG_RUNTIME_DIR"] = empty
            result = probe("--probe-permissions", env=env)
            self.assertEqual((result.returncode, result.stderr), (0, b""))
            self.assertEqual(json.loads(result.stdout), {"screenRecording": False, "accessibility": False})
            # A session that says it runs Wayland but names no display the server can reach is told so.
            missing = (WAYLAND_UNREACHED + " " + X11_MISSING) if desktops.WAYLAND else X11_MISSING
            desk = Desk(env=env).ready()
            self.assertEqual(desk.result("check_permissions"), status(False, False, False, missing))
            self.assertEqual(desk.result("request_permissions"), status(False, False, False, missing))
            self.assertEqual(desk.close(), (0, b"", b""))

    @unittest.skipIf(desktops.GNOME, "GNOME's screen and input are on the session bus: a private one has no Mutter")
    def test_a_request_that_switches_accessibility_on_restarts_the_server(self):
        bus = PrivateSessionBus()
        try:
            desk = Desk(env=bus.env).ready()
            self.assertEqual(desk.result("check_permissions"), status(True, False, False))
            self.assertFalse(bus.has_owner("org.a11y.Bus"), "a check must not start the accessibility launcher")

            started = time.monotonic()
            self.assertEqual(desk.result("request_permissions", timeout=30), status(True, True, True))
            self.assertIsNone(desk.read_line(timeout=10), "nothing may follow the reply")
            self.assertEqual(desk.proc.wait(10), 0)
            self.assertLess(time.monotonic() - started, 15)
            self.assertIn("boolean true", bus_call(bus.address, "--dest=org.a11y.Bus", "/org/a11y/bus",
                                                   "org.freedesktop.DBus.Properties.Get", "string:org.a11y.Status",
                                                   "string:IsEnabled"))
            self.assertEqual(desk.close()[2], b"")
        finally:
            bus.close()


if __name__ == "__main__":
    unittest.main()
