"""What the real-binary tests read back from the desktop they run on, told apart by XDG_SESSION_TYPE
and ZANDREL_TEST_GNOME: on X11 the X server's own properties and tools (xprop, xwininfo, xdotool,
ImageMagick), on headless sway its IPC (swaymsg, run as this test's user) and grim, on headless GNOME
the desk-windows extension's List and Activate, a Mutter screen cast read by GStreamer's PipeWire source,
and Mutter's DisplayConfig. None of it goes through zandrel-desk.

Windows are named by what both desktops know of them, the pid of their client and their title."""

import io
import json
import os
import re
import subprocess
import time
import unittest

import gi

from PIL import Image

WAYLAND = os.environ.get("XDG_SESSION_TYPE") == "wayland"
# GNOME is a Wayland desktop too; SWAY is the wlroots one. GNOME_SHELL when the shell (and so the
# extension that lists windows) runs, not plain Mutter.
GNOME = WAYLAND and os.environ.get("ZANDREL_TEST_GNOME") in ("shell", "mutter")
GNOME_SHELL = GNOME and os.environ.get("ZANDREL_TEST_GNOME") == "shell"
SWAY = WAYLAND and not GNOME
# The owner named for zenity's windows, which no desktop entry names: their X window class, or on
# Wayland their app id.
ZENITY = "zenity" if WAYLAND else "Zenity"


def require():
    """Fails unless the test runs inside tests/desktop, on either display server."""
    if GNOME:
        assert os.environ.get("WAYLAND_DISPLAY"), "run me inside tests/desktop --gnome"
    elif WAYLAND:
        assert os.environ.get("WAYLAND_DISPLAY") and os.environ.get("SWAYSOCK"), \
            "run me inside tests/desktop --wayland"
    else:
        assert os.environ.get("DISPLAY"), "run me inside tests/desktop"


def run(*argv):
    return subprocess.run(list(argv), capture_output=True, text=True, timeout=30)


# ---- sway ------------------------------------------------------------------------------------------

def sway(*args):
    """One swaymsg request's JSON reply."""
    result = run("swaymsg", "--raw", *args)
    assert result.returncode == 0, result.stderr or result.stdout
    return json.loads(result.stdout)


def sway_views(node=None):
    """Every view (a client's window) of sway's tree, on any workspace."""
    node = sway("-t", "get_tree") if node is None else node
    if node.get("pid") and node.get("type") in ("con", "floating_con"):
        return [node]
    return [v for child in node.get("nodes", []) + node.get("floating_nodes", []) for v in sway_views(child)]


def sway_view(pid, title=None):
    """The view of that client (with that title when given), or None."""
    return next((v for v in sway_views() if v["pid"] == pid and title in (None, v["name"])), None)


def sway_frame(view):
    """A view's frame in screen points: its rectangle with the title bar sway draws above it (a
    floating view's title bar is given in screen points, a tiled one's within its parent)."""
    rect, bar = view["rect"], view["deco_rect"]["height"]
    return rect["x"], rect["y"] - bar, rect["width"], rect["height"] + bar


# ---- X11 -------------------------------------------------------------------------------------------

def xprop_cardinals(window, prop):
    out = run("xprop", "-id", str(window), prop).stdout
    return [int(n) for n in re.findall(r"-?\d+", out.split("=", 1)[1])] if "=" in out else []


def x_windows():
    """The window manager's client list."""
    out = run("xprop", "-root", "_NET_CLIENT_LIST").stdout
    return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", out)]


def x_window(pid, title=None):
    """The listed X window of that client (with that title when given), or None."""
    for window in x_windows():
        if x_pid(window) == pid and title in (None, x_title(window)):
            return window
    return None


def x_title(window):
    out = run("xprop", "-id", str(window), "_NET_WM_NAME").stdout
    return json.loads(out.split("=", 1)[1]) if "=" in out else None


def x_geometry(window):
    info = run("xwininfo", "-id", str(window)).stdout
    field = lambda name: int(re.search(name + r":\s+(-?\d+)", info).group(1))
    return field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height")


def x_frame(window):
    """The window's frame in screen points, from xwininfo and the frame extents."""
    x, y, w, h = x_geometry(window)
    shadow = xprop_cardinals(window, "_GTK_FRAME_EXTENTS")
    if len(shadow) == 4:
        x, y, w, h = x + shadow[0], y + shadow[2], w - shadow[0] - shadow[1], h - shadow[2] - shadow[3]
    border = xprop_cardinals(window, "_NET_FRAME_EXTENTS")
    if len(border) == 4:
        x, y, w, h = x - border[0], y - border[2], w + border[0] + border[1], h + border[2] + border[3]
    return x, y, w, h


def x_active_window():
    out = run("xprop", "-root", "_NET_ACTIVE_WINDOW").stdout
    found = re.findall(r"0x[0-9a-f]+", out)
    return int(found[0], 16) if found else 0


# ---- GNOME -----------------------------------------------------------------------------------------

_bus = None


def gnome_call(name, path, interface, method, args=None, reply="()"):
    """One D-Bus call on the session bus, through GIO."""
    global _bus
    from gi.repository import Gio, GLib
    if _bus is None:
        _bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    return _bus.call_sync(name, path, interface, method, args, GLib.VariantType(reply),
                          Gio.DBusCallFlags.NO_AUTO_START, 10000, None).unpack()


def shell_windows():
    """The extension's List: the shell's windows, front first."""
    assert GNOME_SHELL, ("plain Mutter lists no windows to its clients: this read-back needs GNOME Shell "
                         "(tests/desktop --gnome says why it did not start)")
    return json.loads(gnome_call("org.gnome.Shell", "/org/zandrel/Desk", "org.zandrel.Desk.Windows1", "List",
                                 reply="(s)")[0])


def shell_window(pid, title=None):
    """The shell's window of that client (with that title when given), or None."""
    return next((w for w in shell_windows() if w["pid"] == pid and title in (None, w["title"])), None)


def shell_activate(pid):
    from gi.repository import GLib
    window = shell_window(pid)
    assert window is not None, f"no window of pid {pid} in the shell's list"
    assert gnome_call("org.gnome.Shell", "/org/zandrel/Desk", "org.zandrel.Desk.Windows1", "Activate",
                      GLib.Variant("(t)", (window["id"],)), "(b)") == (True,)


def mutter_capture():
    """The monitor's picture from a Mutter screen cast of its own, read by GStreamer's PipeWire source
    as any screen-cast client reads it (the cursor left out)."""
    from gi.repository import Gio, GLib
    gi.require_version("Gst", "1.0")
    from gi.repository import Gst
    Gst.init(None)
    cast_name, cast_path = "org.gnome.Mutter.ScreenCast", "/org/gnome/Mutter/ScreenCast"
    session = gnome_call(cast_name, cast_path, cast_name, "CreateSession", GLib.Variant("(a{sv})", ({},)), "(o)")[0]
    try:
        stream = gnome_call(cast_name, session, cast_name + ".Session", "RecordMonitor",
                            GLib.Variant("(sa{sv})", ("", {})), "(o)")[0]
        nodes = []
        subscription = _bus.signal_subscribe(cast_name, cast_name + ".Stream", "PipeWireStreamAdded", stream, None,
                                             Gio.DBusSignalFlags.NONE, lambda *args: nodes.append(args[5].unpack()[0]))
        try:
            gnome_call(cast_name, session, cast_name + ".Session", "Start")
            context, deadline = GLib.MainContext.default(), time.monotonic() + 10
            while not nodes:
                assert time.monotonic() < deadline, "no PipeWireStreamAdded within 10 s"
                context.iteration(False) or time.sleep(0.01)
        finally:
            _bus.signal_unsubscribe(subscription)
        pipeline = Gst.parse_launch(f"pipewiresrc path={nodes[0]} num-buffers=1 ! videoconvert ! "
                                    "video/x-raw,format=RGB ! appsink name=sink")
        pipeline.set_state(Gst.State.PLAYING)
        try:
            sample = pipeline.get_by_name("sink").emit("try-pull-sample", 10 * Gst.SECOND)
            assert sample is not None, f"no frame of PipeWire node {nodes[0]} within 10 s"
            structure = sample.get_caps().get_structure(0)
            width, height = structure.get_value("width"), structure.get_value("height")
            buffer = sample.get_buffer()
            ok, info = buffer.map(Gst.MapFlags.READ)
            assert ok
            try:
                stride = len(info.data) // height
                return Image.frombytes("RGB", (width, height), bytes(info.data), "raw", "RGB", stride)
            finally:
                buffer.unmap(info)
        finally:
            pipeline.set_state(Gst.State.NULL)
    finally:
        gnome_call(cast_name, session, cast_name + ".Session", "Stop")


def mutter_monitors():
    """(x, y, width, height, primary) of each of Mutter's logical monitors, from DisplayConfig."""
    _, monitors, logical, _ = gnome_call(
        "org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig", "org.gnome.Mutter.DisplayConfig",
        "GetCurrentState", reply="(ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv})")
    sizes = {spec: next((m[1], m[2]) for m in modes if m[6].get("is-current"))
             for spec, modes, _ in monitors if any(m[6].get("is-current") for m in modes)}
    return [(x, y, *sizes[specs[0]], primary) for x, y, _, _, primary, specs, _ in logical]


# ---- any desktop -----------------------------------------------------------------------------------

def frame(pid, title=None):
    """The frame of that client's window in screen points as the display server draws it, or None."""
    if GNOME:
        window = shell_window(pid, title)
        return window and tuple(window["frame"])
    if WAYLAND:
        view = sway_view(pid, title)
        return view and sway_frame(view)
    window = x_window(pid, title)
    return window and x_frame(window)


def x_pid(window):
    """The pid the window's client states on it, or 0."""
    return (xprop_cardinals(window, "_NET_WM_PID") or [0])[0]


def front():
    """(pid, title) of the window the display server has focused, or None."""
    if GNOME:
        window = next((w for w in shell_windows() if w["focused"]), None)
        return window and (window["pid"], window["title"])
    if WAYLAND:
        view = next((v for v in sway_views() if v["focused"]), None)
        return view and (view["pid"], view["name"])
    window = x_active_window()
    if not window:
        return None
    return x_pid(window), x_title(window)


def front_pid():
    found = front()
    return found[0] if found else 0


def activate(pid):
    """Brings that client's window forward and gives it the focus, as a user's click would."""
    if GNOME:
        shell_activate(pid)
        return
    if WAYLAND:
        sway(f"[pid={pid}] focus")
        return
    window = run("xdotool", "search", "--onlyvisible", "--pid", str(pid)).stdout.split()[0]
    subprocess.run(["xdotool", "windowactivate", window], check=True, capture_output=True)


def capture():
    """The whole screen as the display server shows it."""
    if GNOME:
        return mutter_capture()
    argv = ["grim", "-t", "png", "-"] if WAYLAND else ["convert", "x:root", "png:-"]
    png = subprocess.run(argv, check=True, capture_output=True, timeout=30).stdout
    return Image.open(io.BytesIO(png)).convert("RGB")


def capture_to(path):
    """The whole screen into a PNG file."""
    if GNOME:
        mutter_capture().save(path)
        return
    argv = ["grim", "-t", "png", path] if WAYLAND else ["convert", "x:root", f"png:{path}"]
    subprocess.run(argv, check=True, capture_output=True, timeout=60)


def window_origin(pid, size=None):
    """Where the positions a toolkit reports relative to its window start on the screen: on sway the
    corner of the client's surface (its window geometry placed in its view, less the geometry's own
    offset within the surface). On GNOME, where toolkits draw their own decorations, it depends on
    what the toolkit counts as its window, which the size it reports for it tells: GTK 3 counts the
    whole buffer, shadows in; GTK 4 its frame (the window geometry); Qt the content inside the title bar
    and borders it draws, a border as wide on each side and below. On X11 toolkits report screen
    positions, so the origin is (0, 0)."""
    if not WAYLAND:
        return 0, 0
    if GNOME:
        window = shell_window(pid)
        assert window is not None, f"no window of pid {pid} in the shell's list"
        (fx, fy, fw, fh), (bx, by, bw, bh) = window["frame"], window["buffer"]
        if size is None or tuple(size) == (bw, bh):
            return bx, by
        if tuple(size) == (fw, fh):
            return fx, fy
        border = (fw - size[0]) // 2
        return fx + border, fy + fh - size[1] - border
    view = sway_view(pid)
    assert view is not None, f"no view of pid {pid} in sway's tree"
    rect, inner, geometry = view["rect"], view["window_rect"], view["geometry"]
    return rect["x"] + inner["x"] - geometry["x"], rect["y"] + inner["y"] - geometry["y"]


def pids_on_this_desktop(pattern):
    """The processes whose command line matches pattern and that run on this test's display: other
    desktops on the machine may run the same app."""
    mark = (f"WAYLAND_DISPLAY={os.environ['WAYLAND_DISPLAY']}\0XDG_RUNTIME_DIR={os.environ['XDG_RUNTIME_DIR']}"
            if WAYLAND else f"DISPLAY={os.environ['DISPLAY']}")
    found = []
    for pid in run("pgrep", "-f", pattern).stdout.split():
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                variables = f.read().split(b"\0")
        except OSError:
            continue
        if all(part.encode() in variables for part in mark.split("\0")):
            found.append(int(pid))
    return found


# ---- displays --------------------------------------------------------------------------------------
# Two displays side by side, 960 × 1080 each, the main one on the right: on X11 RandR monitors carved
# out of the one screen, on sway a second headless output left of the first. sway 1.7 cannot turn a
# headless output off again (the commit fails), so on sway the second output stays; tests that make
# one are marked with leaves_a_display and run after the others of their module (displays_last).
# Headless Mutter has the virtual monitors it was started with and adds none while it runs: tests that
# make displays are marked with needs_displays, skipped there.

SECOND_OUTPUT = "HEADLESS-2"


def two_displays():
    assert not GNOME, "mark the test needs_displays"
    if WAYLAND:
        if SECOND_OUTPUT not in [o["name"] for o in sway("-t", "get_outputs")]:
            sway("create_output")
        sway("--", "output", "HEADLESS-1", "mode", "960x1080", "position", "0", "0")
        sway("--", "output", SECOND_OUTPUT, "mode", "960x1080", "position", "-960", "0")
    else:
        xrandr("--setmonitor", "LEFT", "960/254x1080/286+0+0", "screen")
        xrandr("--setmonitor", "*RIGHT", "960/254x1080/286+960+0", "none")


def shrink_main_display():
    """The main display becomes 960 × 540, its bottom edge where it was: part of the 1920 × 1080 that both
    covered is now on no display, and nothing is at the layout's origin."""
    if WAYLAND:
        sway("--", "output", "HEADLESS-1", "mode", "960x540", "position", "0", "540")
    else:
        xrandr("--delmonitor", "RIGHT")
        xrandr("--setmonitor", "*RIGHT", "960/254x540/143+960+540", "none")


def one_display():
    """Back to the desktop's one display, as far as the display server can go back."""
    if GNOME:
        return  # it never had another
    if WAYLAND:
        sway("--", "output", "HEADLESS-1", "mode", "1920x1080", "position", "0", "0")
    else:
        for name in ("LEFT", "RIGHT"):
            subprocess.run(["xrandr", "--delmonitor", name], capture_output=True)


def xrandr(*args):
    subprocess.run(["xrandr", *args], check=True, capture_output=True)


needs_displays = unittest.skipIf(GNOME, "headless Mutter keeps the one virtual monitor it started with")


def leaves_a_display(test):
    test.leaves_a_display = True
    return test


def displays_last(loader, tests, pattern):
    """A module's load_tests: its tests in their usual order, those marked leaves_a_display last."""
    def flat(suite):
        for item in suite:
            yield from (flat(item) if isinstance(item, unittest.TestSuite) else [item])
    ordered = sorted(flat(tests), key=lambda t: getattr(getattr(t, t._testMethodName, None), "leaves_a_display",
                                                          False) and WAYLAND)
    return unittest.TestSuite(ordered)
