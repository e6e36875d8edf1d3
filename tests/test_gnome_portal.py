"""The GNOME backend where Mutter keeps its remote desktop to the screen sharing portal (GNOME 45 and
later), against the fake portal of fake_portal.py on a private session bus: the first session asks the
user (the fake records the dialog it would show), the restore token it gives is kept 0600 and passed on
so that later sessions ask nothing, a refused request says what to do and types nothing, a session the
portal closes is made again, pictures come through the portal's PipeWire connection and input goes to
its stream at the right place. Headless Mutter, on a bus of its own, is only the Wayland compositor;
the program's PipeWire default points nowhere, so every picture comes through the portal's socket."""

import os
import select
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest

from gi.repository import Gio, GLib
from PIL import Image

from deskclient import Desk
from fake_portal import FakePortal
from pipewire_session import PipeWireSession

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH, HEIGHT = 1280, 720
APPROVE = "approve the screen sharing request that GNOME shows"
BTN_LEFT, BTN_RIGHT = 272, 273
# evdev codes of Return and Left Control, keysyms of 'h' and 'i'.
KEY_ENTER, KEY_LEFTCTRL = 28, 29


def wait_for(condition, seconds=10, what="the condition"):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.02)
    raise AssertionError(f"{what} did not hold within {seconds} s")


def pixel(path, x, y):
    with Image.open(path) as picture:
        return "%02x%02x%02x" % picture.convert("RGB").getpixel((x, y))


class GnomePortal(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = PipeWireSession()
        cls.mutter_bus = cls.mutter = cls.portal = cls.app = cls.launcher = cls.mutter_connection = None
        try:
            cls.source = cls.session.source("--size", f"{WIDTH}x{HEIGHT}")
            cls._start_mutter()
            cls._start_app()
            cls.portal = FakePortal(cls.session.bus, os.path.join(cls.session.runtime, "pipewire-0"), (WIDTH, HEIGHT))
            cls.portal.node = cls.source.node
            cls._wait_for_focus()
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def _start_mutter(cls):
        env = dict(cls.session.env)
        cls.mutter_bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        if not select.select([cls.mutter_bus.stdout], [], [], 10)[0]:
            raise RuntimeError("Mutter's session bus did not start")
        env["DBUS_SESSION_BUS_ADDRESS"] = cls.mutter_bus.stdout.readline().strip()
        env["HOME"] = os.path.join(cls.session.runtime, "mutter-home")
        os.makedirs(env["HOME"], exist_ok=True)
        cls.mutter = subprocess.Popen(["mutter", "--headless", "--wayland", "--no-x11", "--virtual-monitor",
                                       f"{WIDTH}x{HEIGHT}"], env=env, stdout=cls.session.log, stderr=cls.session.log)
        socket = os.path.join(cls.session.runtime, "wayland-0")
        deadline = time.monotonic() + 30
        while not os.path.exists(socket):
            if cls.mutter.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("headless Mutter did not make its Wayland socket")
            time.sleep(0.05)
        # Headless Mutter's seat has no keyboard, and so no active window, until a remote desktop session
        # of its own sends a key; the program's input goes to the fake portal, so the test sends one.
        cls.mutter_connection = Gio.DBusConnection.new_for_address_sync(
            env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)

        def call(path, interface, method, args=None, reply=None):
            return cls.mutter_connection.call_sync("org.gnome.Mutter.RemoteDesktop", path, interface, method, args,
                                                   GLib.VariantType(reply) if reply else None,
                                                   Gio.DBusCallFlags.NONE, 5000, None)
        wait_for(lambda: cls.mutter_connection.call_sync(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
            GLib.Variant("(s)", ("org.gnome.Mutter.RemoteDesktop",)), None, Gio.DBusCallFlags.NONE, 5000,
            None).unpack()[0], what="Mutter's remote desktop")
        (desktop,) = call("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop", "CreateSession",
                          reply="(o)").unpack()
        session = "org.gnome.Mutter.RemoteDesktop.Session"
        call(desktop, session, "Start")
        for down in (True, False):
            call(desktop, session, "NotifyKeyboardKeycode", GLib.Variant("(ub)", (42, down)))

    @classmethod
    def _start_app(cls):
        """The accessibility bus, and a GTK 3 window on Mutter that tells it which app is in front (typing
        goes only to an app that has the keyboard focus)."""
        launcher = next(p for p in ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher")
                        if os.path.exists(p))
        cls.launcher = subprocess.Popen([launcher, "--launch-immediately", "--a11y=1"], env=cls.session.env,
                                        stdout=cls.session.log, stderr=cls.session.log)
        wait_for(lambda: subprocess.run(["gdbus", "call", "--session", "-d", "org.a11y.Bus", "-o", "/org/a11y/bus",
                                         "-m", "org.a11y.Bus.GetAddress"], env=cls.session.env,
                                        capture_output=True).returncode == 0, what="the accessibility bus")
        cls.app_log = os.path.join(cls.session.runtime, "app.jsonl")
        open(cls.app_log, "w").close()
        cls.app = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "colour_window.py"), "Portal window",
                                    "20a060", cls.app_log, "--fullscreen"],
                                   env=dict(cls.session.env, GDK_BACKEND="wayland", WAYLAND_DISPLAY="wayland-0"),
                                   stdout=cls.session.log, stderr=cls.session.log)
        def mapped():
            with open(cls.app_log, encoding="utf-8") as f:
                return "mapped" in f.read()
        wait_for(mapped, what="the window on screen")

    @classmethod
    def _wait_for_focus(cls):
        """Until the window says on the accessibility bus that it is active, typing stops before it
        starts; then, with no approval kept, it stops at the portal's sentence."""
        state = tempfile.mkdtemp(prefix="zandrel-portal-state-")
        try:
            with Desk(env=cls.desk_env(state)) as desk:
                wait_for(lambda: "no app has the keyboard focus" not in desk.call("type_text", text="x")["error"],
                         what="the window active on the accessibility bus")
        finally:
            shutil.rmtree(state, True)
        cls.portal.forget()

    @classmethod
    def desk_env(cls, state):
        return dict(cls.session.env, WAYLAND_DISPLAY="wayland-0", XDG_SESSION_TYPE="wayland", XDG_STATE_HOME=state,
                    PIPEWIRE_REMOTE="zandrel-no-such-daemon")

    @classmethod
    def tearDownClass(cls):
        if cls.portal:
            cls.portal.close()
        for process in (cls.app, cls.launcher, cls.mutter, cls.mutter_bus):
            if process and process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        if cls.mutter_connection and not cls.mutter_connection.is_closed():
            cls.mutter_connection.close_sync(None)
        if cls.mutter_bus:
            cls.mutter_bus.stdout.close()
        cls.session.close()

    def setUp(self):
        self.state = tempfile.mkdtemp(prefix="zandrel-portal-state-")
        self.addCleanup(shutil.rmtree, self.state, True)
        self.token_file = os.path.join(self.state, "zandrel", "gnome-portal-token")
        self.portal.refuse = False
        self.portal.mute = set()
        self.portal.forget()
        self.addCleanup(lambda: self.assertEqual(self.portal.errors, []))

    def desk(self):
        return Desk(env=self.desk_env(self.state))

    def stored(self):
        with open(self.token_file, encoding="ascii") as f:
            token = f.read()
        self.assertEqual(stat.S_IMODE(os.stat(self.token_file).st_mode), 0o600)
        return token

    def approve(self):
        """A first session through request_permissions: the user approves GNOME's dialog."""
        with self.desk() as desk:
            answer = desk.result("request_permissions")
        self.assertTrue(answer["screenRecording"], answer)
        return answer

    def assertScreen(self, desk):
        shot = desk.result("screenshot", maxWidth=WIDTH, maxHeight=HEIGHT)
        self.assertEqual((shot["width"], shot["height"]), (WIDTH, HEIGHT))
        for (x, y), colour in (((10, 10), "ff0000"), ((WIDTH - 10, 10), "00ff00"), ((10, HEIGHT - 10), "0000ff"),
                               ((WIDTH - 10, HEIGHT - 10), "ffffff")):
            self.assertEqual(pixel(shot["ocrFile"], x, y), colour, (x, y))

    def starts(self):
        return [d for _, d in self.portal.called("Start")]

    def test_the_first_session_asks_once_and_each_later_one_restores_the_kept_approval(self):
        with self.desk() as desk:
            # Mutter refused; the check asks nothing and says what to do; tools do not raise a dialog.
            self.assertEqual([m for m, _ in self.portal.called()], ["Mutter.CreateSession"])
            check = desk.result("check_permissions")
            self.assertEqual((check["screenRecording"], check["accessibility"]), (False, False), check)
            self.assertIn(APPROVE, check["note"])
            reply = desk.call("screenshot")
            self.assertFalse(reply["ok"], reply)
            self.assertIn(APPROVE, reply["error"])
            self.assertEqual(self.portal.called("CreateSession"), [])
            answer = desk.result("request_permissions")
        # Granted now: the program restarts to take it in.
        self.assertEqual((answer["screenRecording"], answer["restarting"]), (True, True), answer)
        (first,) = self.starts()
        self.assertEqual((first["dialog"], first["restore_token"]), (True, None))
        (devices,) = [d["options"] for _, d in self.portal.called("SelectDevices")]
        self.assertEqual({k: devices[k] for k in ("types", "persist_mode")}, {"types": 3, "persist_mode": 2})
        self.assertNotIn("restore_token", devices)
        (sources,) = [d["options"] for _, d in self.portal.called("SelectSources")]
        self.assertEqual({k: sources[k] for k in ("types", "multiple", "cursor_mode")},
                         {"types": 1, "multiple": True, "cursor_mode": 1})
        token = self.stored()
        self.assertIn(token, self.portal.tokens)

        # The next program: granted by the kept token, and its session asks nothing; each session spends
        # its token and keeps the next.
        for _ in range(2):
            self.portal.forget()
            with self.desk() as desk:
                check = desk.result("check_permissions")
                self.assertTrue(check["screenRecording"], check)
                self.assertEqual(self.portal.called("CreateSession"), [])
                self.assertScreen(desk)
            (start,) = self.starts()
            self.assertEqual((start["dialog"], start["restore_token"]), (False, token))
            self.assertNotEqual(self.stored(), token)
            token = self.stored()
            # The program closed its session as it ended.
            self.assertEqual(len(self.portal.called("Session.Close")), 1)

    def test_a_mutter_without_its_remote_desktop_on_the_bus_is_driven_through_the_portal(self):
        self.approve()
        self.portal.own("org.gnome.Mutter.RemoteDesktop", False)
        self.addCleanup(self.portal.own, "org.gnome.Mutter.RemoteDesktop", True)
        self.portal.forget()
        with self.desk() as desk:
            with open(f"/proc/{desk.proc.pid}/maps") as maps:
                self.assertIn("zandrel-desk-gnome.so", maps.read())
            self.assertScreen(desk)
        self.assertEqual([d["dialog"] for d in self.starts()], [False])

    def test_input_goes_to_the_shared_stream_at_its_place(self):
        self.approve()
        self.portal.forget()
        with self.desk() as desk:
            desk.result("click", x=321, y=123)
            desk.result("right_click", x=1200, y=700)
            desk.result("scroll", x=10, y=20, direction="down", amount=2)
            desk.result("type_text", text="hi")
            desk.result("hotkey", keys=["ctrl", "enter"])
            self.assertEqual(desk.result("cursor_position"), {"x": 10, "y": 20})
        sessions = {d["session"] for _, d in self.portal.called() if "session" in d}
        self.assertEqual(len(sessions), 1, sessions)
        notes = [(m[len("Notify"):], d["args"]) for m, d in self.portal.called() if m.startswith("Notify")]
        node = self.source.node
        # Each press and release goes to its place first: the places in order, each once.
        moves = [args for m, args in notes if m == "PointerMotionAbsolute"]
        places = [move for i, move in enumerate(moves) if i == 0 or moves[i - 1] != move]
        self.assertEqual(places, [[node, 321.0, 123.0], [node, 1200.0, 700.0], [node, 10.0, 20.0]])
        # The clicks, then the program's own letting go of every button as it restores the keyboard.
        buttons = [args for m, args in notes if m == "PointerButton"]
        self.assertEqual(buttons[:4], [[BTN_LEFT, 1], [BTN_LEFT, 0], [BTN_RIGHT, 1], [BTN_RIGHT, 0]])
        self.assertTrue(all(state == 0 for _, state in buttons[4:]), buttons)
        wheel = [args for m, args in notes if m == "PointerAxisDiscrete"]
        self.assertTrue(wheel and all(axis == 0 and steps > 0 for axis, steps in wheel), wheel)
        self.assertEqual([args for m, args in notes if m == "KeyboardKeysym"],
                         [[ord("h"), 1], [ord("h"), 0], [ord("i"), 1], [ord("i"), 0]])
        codes = [args for m, args in notes if m == "KeyboardKeycode"]
        self.assertEqual(codes[:2], [[KEY_LEFTCTRL, 1], [KEY_ENTER, 1]])
        self.assertEqual(sorted(codes[2:]), [[KEY_ENTER, 0], [KEY_LEFTCTRL, 0]])

    def test_a_refused_request_says_what_to_do_and_nothing_is_typed(self):
        self.approve()
        # The user revoked the approval; GNOME asks again and the user refuses.
        self.portal.revoke()
        self.portal.refuse = True
        self.portal.forget()
        with self.desk() as desk:
            reply = desk.call("type_text", text="abc")
            self.assertFalse(reply["ok"], reply)
            self.assertIn("screen sharing request that GNOME showed was refused", reply["error"])
            self.assertIn(APPROVE, reply["error"])
            self.assertEqual([d["dialog"] for d in self.starts()], [True])
            self.assertEqual([m for m, _ in self.portal.called() if m.startswith("Notify")], [])
            # The spent token is gone: the check no longer counts it, and says to ask again.
            self.assertFalse(os.path.exists(self.token_file))
            check = desk.result("check_permissions")
            self.assertFalse(check["screenRecording"], check)
            self.assertIn(APPROVE, check["note"])
            # Asked again, the user refuses again: the note says so.
            answer = desk.result("request_permissions")
            self.assertEqual((answer["screenRecording"], answer["restarting"]), (False, False), answer)
            self.assertIn("was refused", answer["note"])
            # One dialog for the request: the input it also covers does not stack a second.
            self.assertEqual([d["dialog"] for d in self.starts()], [True, True])

    def test_a_change_of_monitors_shares_them_anew_without_asking(self):
        self.approve()
        self.portal.forget()
        with self.desk() as desk:
            self.assertScreen(desk)
            self.portal.monitors_changed()
            # The signal reaches the program between calls: a later picture comes from a new session.
            wait_for(lambda: desk.result("screenshot", maxWidth=WIDTH, maxHeight=HEIGHT) and
                     len(self.portal.called("CreateSession")) == 2, what="a new session")
            self.assertScreen(desk)
            # The old one was closed, not left sharing.
            self.assertEqual(len(self.portal.called("Session.Close")), 1)
        self.assertEqual([d["dialog"] for d in self.starts()], [False, False])
        self.assertEqual(len(self.portal.called("Session.Close")), 2)

    def test_an_approval_that_cannot_be_kept_works_now_and_says_it_will_be_asked_again(self):
        # The state folder is a file: nothing can be made in it.
        blocked = os.path.join(self.state, "blocked")
        open(blocked, "w").close()
        with Desk(env=self.desk_env(blocked)) as desk:
            answer = desk.result("request_permissions")
        self.assertTrue(answer["screenRecording"], answer)
        self.assertIn("approval could not be kept for later sessions", answer["note"])
        self.assertIn("GNOME will ask again", answer["note"])

    def test_a_portal_that_does_not_answer_costs_a_bounded_wait_and_says_so(self):
        self.approve()
        self.portal.mute = {"SelectSources"}
        self.portal.forget()
        with self.desk() as desk:
            started = time.monotonic()
            reply = desk.call("click", x=5, y=5)
            took = time.monotonic() - started
            self.assertFalse(reply["ok"], reply)
            self.assertIn("screen sharing portal would not start a session (it did not answer in time)", reply["error"])
            self.assertLess(took, 15)
            # The request it gave up on is withdrawn, and the half-made session closed.
            (request,) = self.portal.called("Request.Close")
            self.assertTrue(request[1]["request"].endswith("/zandrel3"), request)
            self.assertEqual(len(self.portal.called("Session.Close")), 1)
            self.assertEqual(self.portal.called("NotifyPointerButton"), [])
            # The portal answers again: the next call makes a session with the token still kept.
            self.portal.mute = set()
            desk.result("click", x=5, y=5)
        self.assertEqual([d["dialog"] for d in self.starts()], [False])

    def test_a_session_the_portal_closes_is_made_again_on_the_next_call(self):
        self.approve()
        self.portal.forget()
        with self.desk() as desk:
            started = time.monotonic()
            self.assertScreen(desk)
            first = time.monotonic() - started
            started = time.monotonic()
            for _ in range(10):
                desk.result("screenshot", maxWidth=WIDTH, maxHeight=HEIGHT)
            warm = (time.monotonic() - started) / 10
            print(f"\nscreenshot round trip through the portal: first (session, socket, stream) {1000 * first:.0f} ms, "
                  f"warm {1000 * warm:.0f} ms", file=sys.stderr)
            self.portal.close_sessions()
            # The stream went with the session: the new one shares it again, without asking.
            self.source.colour(0x20a060)
            shot = desk.result("screenshot", maxWidth=WIDTH, maxHeight=HEIGHT)
            wait_for(lambda: pixel(desk.result("screenshot", maxWidth=WIDTH, maxHeight=HEIGHT)["ocrFile"], 10, 10)
                     == "20a060", what="the new colour")
            desk.result("click", x=5, y=5)
            self.assertTrue(shot)
        self.source.colour(0xff0000)
        self.assertEqual([d["dialog"] for d in self.starts()], [False, False])
        first, second = [d["session"] for _, d in self.portal.called("CreateSession")]
        self.assertNotEqual(first, second)
        (click,) = [d for m, d in self.portal.called("NotifyPointerButton") if d["args"] == [BTN_LEFT, 1]]
        self.assertEqual(click["session"], second)
        # The portal's PipeWire socket sees only its own session's streams: each session opens its own.
        self.assertEqual([d["session"] for _, d in self.portal.called("OpenPipeWireRemote")], [first, second])


if __name__ == "__main__":
    unittest.main()
