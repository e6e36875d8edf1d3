"""The desk-windows@zandrel extension in a real headless GNOME Shell, called over D-Bus as the GNOME
backend calls it, and the Mutter interfaces the backend uses on the same session bus. Runs inside
tests/desktop --gnome with gtk3-widget-factory started by the desktop; the test starts a second window
itself. Reads the answers with GIO alone, independent of the program's own code."""

import json
import os
import subprocess
import time
import unittest

import gi

gi.require_version("Gst", "1.0")
from gi.repository import Gio, GLib, Gst  # noqa: E402

WIDTH, HEIGHT = 1920, 1080
PATH, INTERFACE = "/org/zandrel/Desk", "org.zandrel.Desk.Windows1"
SECOND_TITLE = "Second window of the shell test"


def wait_for(condition, seconds=10, what="the condition"):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.01)
    raise AssertionError(f"{what} did not hold within {seconds} s")


# A GTK 3 window that minimizes itself once it is shown: a Wayland client cannot be minimized from outside.
SELF_MINIMIZING_WINDOW = """
import sys
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk
window = Gtk.Window(title=sys.argv[1])
window.set_default_size(300, 200)
window.connect("map-event", lambda *_: GLib.timeout_add(200, lambda: window.iconify()) and False)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
"""


def first_frame_caps(node):
    """(media type, width, height, format) of the first frame of a PipeWire video node, read by
    GStreamer's PipeWire source."""
    Gst.init(None)
    pipeline = Gst.parse_launch(f"pipewiresrc path={node} num-buffers=1 ! video/x-raw ! fakesink name=sink signal-handoffs=true")
    caps = []
    pipeline.get_by_name("sink").connect("handoff", lambda sink, buffer, pad: caps.append(pad.get_current_caps()))
    pipeline.set_state(Gst.State.PLAYING)
    try:
        message = pipeline.get_bus().timed_pop_filtered(10 * Gst.SECOND, Gst.MessageType.EOS | Gst.MessageType.ERROR)
        assert message is not None, f"no frame of PipeWire node {node} within 10 s"
        assert message.type == Gst.MessageType.EOS, message.parse_error()
    finally:
        pipeline.set_state(Gst.State.NULL)
    structure = caps[0].get_structure(0)
    return (structure.get_name(), structure.get_value("width"), structure.get_value("height"),
            structure.get_value("format"))


def environ_of(pid):
    with open(f"/proc/{pid}/environ", "rb") as f:
        return dict(item.split(b"=", 1) for item in f.read().split(b"\0") if b"=" in item)


class GnomeShellExtension(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        compositor = os.environ.get("ZANDREL_TEST_GNOME")
        assert compositor == "shell", (
            f"GNOME Shell did not come up (ZANDREL_TEST_GNOME={compositor!r}): run me inside tests/desktop --gnome, "
            "whose standard error says why the shell could not start")
        cls.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        cls.second = subprocess.Popen(["zenity", "--info", f"--title={SECOND_TITLE}", "--text=second"],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Mutter gives a new window the focus as it shows it; the tests start from there.
        wait_for(lambda: (cls.find(SECOND_TITLE) or {}).get("focused"), what="the second window in List with the focus")

    @classmethod
    def tearDownClass(cls):
        cls.second.terminate()
        cls.second.wait(10)

    @classmethod
    def call(cls, method, args=None, reply="()", name="org.gnome.Shell", path=PATH, interface=INTERFACE):
        return cls.bus.call_sync(name, path, interface, method, args, GLib.VariantType(reply),
                                 Gio.DBusCallFlags.NO_AUTO_START, 10000, None).unpack()

    @classmethod
    def windows(cls):
        return json.loads(cls.call("List", reply="(s)")[0])

    @classmethod
    def find(cls, title):
        return next((w for w in cls.windows() if w["title"] == title), None)

    def test_version_and_interface(self):
        version = self.call("Get", GLib.Variant("(ss)", (INTERFACE, "Version")), "(v)",
                            interface="org.freedesktop.DBus.Properties")[0]
        self.assertEqual(version, 1)
        xml = self.call("Introspect", reply="(s)", interface="org.freedesktop.DBus.Introspectable")[0]
        node = Gio.DBusNodeInfo.new_for_xml(xml).lookup_interface(INTERFACE)
        self.assertEqual({m.name: ([a.signature for a in m.in_args], [a.signature for a in m.out_args])
                          for m in node.methods},
                         {"List": ([], ["s"]), "Activate": (["t"], ["b"]), "Raise": (["t"], ["b"])})

    def test_list_describes_each_window(self):
        windows = self.windows()
        self.assertEqual(len({w["id"] for w in windows}), len(windows), windows)
        factory = next(w for w in windows if w["title"] == "gtk3-widget-factory")
        second = next(w for w in windows if w["title"] == SECOND_TITLE)
        self.assertEqual(second["pid"], self.second.pid)
        # The factory was started by the desktop: its pid is a gtk3-widget-factory of this session.
        with open(f"/proc/{factory['pid']}/cmdline", "rb") as f:
            self.assertEqual(os.path.basename(f.read().split(b"\0")[0]), b"gtk3-widget-factory")
        self.assertEqual(environ_of(factory["pid"]).get(b"WAYLAND_DISPLAY"), os.environ["WAYLAND_DISPLAY"].encode())
        self.assertEqual((factory["wmClass"], factory["appId"]), ("gtk3-widget-factory", "gtk3-widget-factory.desktop"))
        self.assertEqual(second["wmClass"], "zenity")
        for window in (factory, second):
            with self.subTest(window["title"]):
                self.assertEqual(set(window), {"id", "title", "wmClass", "appId", "pid", "focused", "minimized",
                                               "frame", "client", "buffer", "monitor", "type", "skipTaskbar"})
                self.assertIsInstance(window["id"], int)
                self.assertEqual((window["type"], window["monitor"], window["minimized"], window["skipTaskbar"]),
                                 ("normal", 0, False, False))
                x, y, w, h = window["frame"]
                self.assertTrue(100 <= w and 100 <= h and 0 <= x and 0 <= y and x + w <= WIDTH and y + h <= HEIGHT,
                                window)
                # GTK 3 draws its own decorations and shadows: the client and buffer rectangles take in
                # the shadow around the frame, so each holds the frame.
                for name in ("client", "buffer"):
                    cx, cy, cw, ch = window[name]
                    self.assertTrue(cx <= x and cy <= y and x + w <= cx + cw and y + h <= cy + ch, (name, window))

    def test_a_new_window_is_listed_once_it_is_shown(self):
        # Mutter knows a Wayland window from the client's first request, some frames before it places
        # and shows it, with an empty frame and then its size at the work area's corner until then: the
        # first listing is where the window stays.
        title = "Shown before listed"
        proc = subprocess.Popen(["zenity", "--info", f"--title={title}", "--text=new"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            first = wait_for(lambda: self.find(title), what="the new window in List")
            self.assertGreater(min(first["frame"][2:]), 0, first)
            self.assertEqual(first["pid"], proc.pid)
            time.sleep(0.5)
            self.assertEqual(self.find(title)["frame"], first["frame"])
        finally:
            proc.terminate()
            proc.wait(10)
        wait_for(lambda: not self.find(title), what="the ended window gone from List")

    def test_activate_brings_the_window_to_the_front_with_the_focus(self):
        for title in ("gtk3-widget-factory", SECOND_TITLE, "gtk3-widget-factory"):
            with self.subTest(title):
                window = self.find(title)
                self.assertEqual(self.call("Activate", GLib.Variant("(t)", (window["id"],)), "(b)"), (True,))
                front = wait_for(lambda: (w := self.windows())[0]["id"] == window["id"] and w[0]["focused"] and w,
                                 what=f"{title} at the front with the focus")
                self.assertEqual([w["title"] for w in front if w["focused"]], [title])

    def test_activate_restores_a_minimized_window(self):
        title = "Minimized by itself"
        proc = subprocess.Popen(["/usr/bin/python3", "-c", SELF_MINIMIZING_WINDOW, title],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            # Mutter hands the focus on a moment after the window is minimized; until then it keeps it.
            minimized = wait_for(lambda: (w := self.find(title)) and w["minimized"] and not w["focused"] and w,
                                 what="the window minimized, without the focus")
            self.assertGreater(min(minimized["frame"][2:]), 0, minimized)
            self.assertEqual(self.call("Activate", GLib.Variant("(t)", (minimized["id"],)), "(b)"), (True,))
            front = wait_for(lambda: (w := self.windows())[0]["id"] == minimized["id"] and w[0]["focused"] and w[0],
                             what="the minimized window at the front with the focus")
            self.assertFalse(front["minimized"])
        finally:
            proc.terminate()
            proc.wait(10)

    def test_raise_changes_the_stacking_order_alone(self):
        behind = self.find(SECOND_TITLE)
        self.call("Activate", GLib.Variant("(t)", (self.find("gtk3-widget-factory")["id"],)), "(b)")
        wait_for(lambda: self.windows()[0]["title"] == "gtk3-widget-factory", what="the factory at the front")
        self.assertEqual(self.call("Raise", GLib.Variant("(t)", (behind["id"],)), "(b)"), (True,))
        front = wait_for(lambda: (w := self.windows())[0]["id"] == behind["id"] and w, what="the raised window at the front")
        self.assertEqual([w["title"] for w in front if w["focused"]], ["gtk3-widget-factory"])

    def test_unknown_window_is_refused(self):
        unknown = max(w["id"] for w in self.windows()) + 1000
        for method in ("Activate", "Raise"):
            with self.subTest(method):
                self.assertEqual(self.call(method, GLib.Variant("(t)", (unknown,)), "(b)"), (False,))

    def test_remote_desktop_session_casts_the_monitor_into_pipewire_without_a_dialog(self):
        # The backend's path: a remote-desktop session, a screen cast linked to it recording the monitor,
        # the PipeWire node its stream announces once the session starts, and a frame of that node.
        remote = self.call("CreateSession", reply="(o)", name="org.gnome.Mutter.RemoteDesktop",
                           path="/org/gnome/Mutter/RemoteDesktop", interface="org.gnome.Mutter.RemoteDesktop")[0]
        self.assertTrue(remote.startswith("/org/gnome/Mutter/RemoteDesktop/Session/"), remote)
        session_id = self.call("Get", GLib.Variant("(ss)", ("org.gnome.Mutter.RemoteDesktop.Session", "SessionId")),
                               "(v)", name="org.gnome.Mutter.RemoteDesktop", path=remote,
                               interface="org.freedesktop.DBus.Properties")[0]
        options = {"remote-desktop-session-id": GLib.Variant("s", session_id)}
        cast = self.call("CreateSession", GLib.Variant("(a{sv})", (options,)), "(o)", name="org.gnome.Mutter.ScreenCast",
                         path="/org/gnome/Mutter/ScreenCast", interface="org.gnome.Mutter.ScreenCast")[0]
        self.assertTrue(cast.startswith("/org/gnome/Mutter/ScreenCast/Session/"), cast)
        stream = self.call("RecordMonitor", GLib.Variant("(sa{sv})", ("", {})), "(o)", name="org.gnome.Mutter.ScreenCast",
                           path=cast, interface="org.gnome.Mutter.ScreenCast.Session")[0]
        nodes = []
        subscription = self.bus.signal_subscribe("org.gnome.Mutter.ScreenCast", "org.gnome.Mutter.ScreenCast.Stream",
                                                 "PipeWireStreamAdded", stream, None, Gio.DBusSignalFlags.NONE,
                                                 lambda *args: nodes.append(args[5].unpack()[0]))
        try:
            self.call("Start", name="org.gnome.Mutter.RemoteDesktop", path=remote,
                      interface="org.gnome.Mutter.RemoteDesktop.Session")
            context = GLib.MainContext.default()
            wait_for(lambda: context.iteration(False) or nodes, what="PipeWireStreamAdded")
            self.assertEqual(first_frame_caps(nodes[0])[:3], ("video/x-raw", WIDTH, HEIGHT))
        finally:
            self.bus.signal_unsubscribe(subscription)
            self.call("Stop", name="org.gnome.Mutter.RemoteDesktop", path=remote,
                      interface="org.gnome.Mutter.RemoteDesktop.Session")

    def test_screen_cast_session_alone_opens_without_a_dialog(self):
        cast = self.call("CreateSession", GLib.Variant("(a{sv})", ({},)), "(o)", name="org.gnome.Mutter.ScreenCast",
                         path="/org/gnome/Mutter/ScreenCast", interface="org.gnome.Mutter.ScreenCast")[0]
        self.assertTrue(cast.startswith("/org/gnome/Mutter/ScreenCast/Session/"), cast)
        self.call("Stop", name="org.gnome.Mutter.ScreenCast", path=cast, interface="org.gnome.Mutter.ScreenCast.Session")

    def test_display_config_has_the_one_virtual_monitor(self):
        _, monitors, logical, _ = self.call("GetCurrentState", reply="(ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv})",
                                            name="org.gnome.Mutter.DisplayConfig", path="/org/gnome/Mutter/DisplayConfig",
                                            interface="org.gnome.Mutter.DisplayConfig")
        self.assertEqual(len(monitors), 1)
        current = [mode for mode in monitors[0][1] if mode[6].get("is-current")]
        self.assertEqual([(m[1], m[2]) for m in current], [(WIDTH, HEIGHT)])
        self.assertEqual([(x, y) for x, y, *_ in logical], [(0, 0)])


if __name__ == "__main__":
    unittest.main()
