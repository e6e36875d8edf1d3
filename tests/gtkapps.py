"""Real GTK apps for input tests: started, found on the accessibility bus, read back through AT-SPI.

Every app is started by the test itself (so its standard output can be read: zenity prints an
entry's text when OK is pressed) and ended by its pid afterwards."""

import subprocess
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

import desktops  # noqa: E402


def wait_until(what, check, timeout=10.0, interval=0.05):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = check()
        if value:
            return value
        time.sleep(interval)
    raise AssertionError(f"{what} did not happen within {timeout} s")


# Toolkits on Wayland know no screen positions: their controls are placed within their window, whose
# place on the screen the compositor tells (desktops.window_origin).
COORDS = Atspi.CoordType.WINDOW if desktops.WAYLAND else Atspi.CoordType.SCREEN


def on_screen(rect, origin):
    """A rectangle the toolkit reported in COORDS, as (x, y, width, height) in screen points."""
    return rect.x + origin[0], rect.y + origin[1], rect.width, rect.height


def origin_of(node):
    pid = node.get_process_id()
    return desktops.window_origin(pid, window_size(pid) if desktops.GNOME else None)


def window_size(pid):
    """The size the app reports for its first window, or None."""
    app = accessible_app(pid)
    window = app and app.get_child_at_index(0)
    if window is None:
        return None
    extents = Atspi.Component.get_extents(window, Atspi.CoordType.WINDOW)
    return extents.width, extents.height


def find(node, predicate, depth=0):
    if node is None or depth > 40:
        return None
    try:
        if predicate(node):
            return node
        count = node.get_child_count()
    except gi.repository.GLib.Error:
        return None
    for i in range(count):
        found = find(node.get_child_at_index(i), predicate, depth + 1)
        if found is not None:
            return found
    return None


def accessible_app(pid):
    """The application of that process on the accessibility bus, once it shows a window; else None."""
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid and app.get_child_count() > 0:
                return app
        except gi.repository.GLib.Error:
            pass
    return None


def states(node):
    """The node's states as the app reports them now, not as libatspi last cached them."""
    node.clear_cache()
    return node.get_state_set()


class Control:
    """One node of an app's tree as the app reports it: role, name, description and screen frame."""

    def __init__(self, node, origin=(0, 0)):
        self.node = node
        self.role = node.get_role()
        self.name = node.get_name() or ""
        self.description = node.get_description() or ""
        try:
            self.frame = on_screen(Atspi.Component.get_extents(node, COORDS), origin)
        except (gi.repository.GLib.Error, TypeError):
            self.frame = None

    def holds(self, x, y):
        if not self.frame or self.frame[2] <= 0 or self.frame[3] <= 0:
            return False
        fx, fy, fw, fh = self.frame
        return fx <= x < fx + fw and fy <= y < fy + fh

    def mentions(self, text):
        return text in self.name or text in self.description

    def __repr__(self):
        return f"{self.role.value_nick} {self.name!r} at {self.frame}"


def controls(root, depth=0, out=None, origin=None):
    """Every node under root, read once, in document order, with its frame in screen points."""
    out = [] if out is None else out
    if root is None or depth > 40:
        return out
    origin = origin_of(root) if origin is None else origin
    try:
        if depth > 0:
            out.append(Control(root, origin))
        count = root.get_child_count()
    except gi.repository.GLib.Error:
        return out
    for i in range(count):
        controls(root.get_child_at_index(i), depth + 1, out, origin)
    return out


def control_at(listed, roles, x, y, text=""):
    """The first of the listed controls of one of those roles whose frame holds the screen point and
    whose name or description holds the text, or None."""
    return next((c for c in listed if c.role in roles and c.holds(x, y) and c.mentions(text)), None)


def text_of(node):
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


class App:
    """A GTK app started for one test, its accessible tree found by pid, its window in front."""

    def __init__(self, *argv, timeout=10.0):
        self.proc = subprocess.Popen(list(argv), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True)
        self.root = wait_until(f"{argv[0]} on the accessibility bus", self._accessible, timeout)
        wait_until(f"{argv[0]} in front", lambda: desktops.front_pid() == self.proc.pid, timeout)
        # The window manager marks the window active a little before GTK has the keyboard focus.
        wait_until(f"the keyboard focus in {argv[0]}", lambda: self.focused() is not None, timeout)

    @property
    def pid(self):
        return self.proc.pid

    def _accessible(self):
        return accessible_app(self.proc.pid)

    def focused(self):
        return find(self.root, lambda node: states(node).contains(Atspi.StateType.FOCUSED))

    def control(self, role, name=None):
        def wanted(node):
            return node.get_role() == role and (name is None or node.get_name() == name)
        return wait_until(f"a {role.value_nick} {name or ''} in {self.proc.args[0]}", lambda: find(self.root, wanted))

    def text(self, role=Atspi.Role.TEXT):
        return Atspi.Text.get_text(self.control(role), 0, -1)

    def output(self, timeout=10.0):
        """What the app printed before it ended, and its exit status."""
        out, _ = self.proc.communicate(timeout=timeout)
        return out, self.proc.returncode

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc.stdout.close()


def centre(node):
    x, y, w, h = on_screen(Atspi.Component.get_extents(node, COORDS), origin_of(node))
    return x + w / 2, y + h / 2


def character_centre(node, offset):
    x, y, w, h = on_screen(Atspi.Text.get_character_extents(node, offset, COORDS), origin_of(node))
    return x + w / 2, y + h / 2


def selection(node):
    if Atspi.Text.get_n_selections(node) == 0:
        return None
    span = Atspi.Text.get_selection(node, 0)
    return span.start_offset, span.end_offset
