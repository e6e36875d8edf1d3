"""The real binary when the display server or the accessibility registry misbehaves.

Runs inside tests/desktop: the accessibility registry is the desktop's; the X servers that are
frozen or replaced are private ones started here, on a display of their own."""

import json
import os
import signal
import subprocess
import time
import unittest

from deskclient import Desk

# Every X round trip gives up after 3 s, a reconnection after 0.5 s more; the margin covers a busy machine.
X_LIMIT = 3.0 + 0.5 + 1.5
# One accessibility time-out (2 s) per request, plus the margin.
AX_LIMIT = 2.0 + 1.5
NO_SCREEN = ("error: There is no screen to map coordinates onto: no display is active. Call screen_size to see "
             "the displays.")
FROZEN_X_REPLIES = {"cursor_position": NO_SCREEN, "move": NO_SCREEN, "screenshot": "error: No display 0 (there are 0)",
                    "ping": "pong"}
FROZEN_REGISTRY_REPLIES = {"focus_window": 'error: No open window matches "nothing like this". Open windows: ',
                           "list_windows": {"windows": []}, "ping": "pong"}


def start_xvfb(number=None):
    """A private Xvfb; returns (process, display number). With a number, on that display."""
    argv = ["Xvfb", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset", "+extension", "RANDR"]
    if number is not None:
        proc = subprocess.Popen(argv[:1] + [f":{number}"] + argv[1:], stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    else:
        read_fd, write_fd = os.pipe()
        proc = subprocess.Popen(argv + ["-displayfd", str(write_fd)], pass_fds=(write_fd,),
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd, "rb") as f:
            number = int(f.readline().strip() or -1)
        if number < 0:
            raise AssertionError("Xvfb did not start")
    wait(lambda: subprocess.run(["xdpyinfo", "-display", f":{number}"], capture_output=True).returncode == 0,
         "the X server")
    return proc, number


def wait(check, what, timeout=15.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if check():
            return
        time.sleep(0.05)
    raise AssertionError(f"{what} did not come up within {timeout:.0f} s")


def stop(proc):
    if proc.poll() is None:
        os.kill(proc.pid, signal.SIGCONT)
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def outcome(reply):
    """A reply's error sentence, or its result with the parts that change from run to run left out."""
    if not reply["ok"]:
        return "error: " + reply["error"]
    result = reply["result"]
    if isinstance(result, dict):
        return {key: value for key, value in result.items() if key not in ("image", "file", "ocrFile")}
    return result


def titles(desk):
    return [w["title"] for w in desk.result("list_windows")["windows"]]


def timed(desk, op, **args):
    start = time.monotonic()
    reply = desk.call(op, timeout=30, **args)
    return reply, time.monotonic() - start


class PrivateDisplay:
    """An X server with a window manager and one app window, on a display of its own."""

    def __init__(self, number=None, shift_atoms=0):
        self.procs = []
        xvfb, self.number = start_xvfb(number)
        self.procs.append(xvfb)
        self.env = dict(os.environ, DISPLAY=f":{self.number}")
        # Atoms interned before the window manager's give its atoms other numbers than last time.
        for i in range(shift_atoms):
            subprocess.run(["xprop", "-root", "-f", f"ZANDREL_SHIFT_{i}", "8s", "-set", f"ZANDREL_SHIFT_{i}", "x"],
                           env=self.env, check=True)
        self.spawn(["openbox", "--sm-disable"])
        wait(lambda: "window id" in self.xprop("_NET_SUPPORTING_WM_CHECK"), "openbox")
        self.spawn(["zenity", "--info", "--title=Fault Window", "--text=here"])
        wait(lambda: self.xprop("_NET_CLIENT_LIST").count("0x") >= 1, "the zenity window")

    @property
    def xvfb(self):
        return self.procs[0]

    def spawn(self, argv):
        self.procs.append(subprocess.Popen(argv, env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL))

    def xprop(self, name):
        return subprocess.run(["xprop", "-root", name], env=self.env, capture_output=True, text=True).stdout

    def close(self):
        for proc in reversed(self.procs):
            stop(proc)


class FrozenXServer(unittest.TestCase):
    def setUp(self):
        self.display = PrivateDisplay()
        self.addCleanup(self.display.close)
        self.desk = Desk(env=self.display.env).ready()
        self.addCleanup(self.desk.finish)

    def test_every_tool_answers_within_its_limit_and_works_again_after(self):
        self.assertEqual(self.desk.result("screen_size")["width"], 1280)
        os.kill(self.display.xvfb.pid, signal.SIGSTOP)
        replies = {}
        try:
            for op in ("screen_size", "cursor_position", "list_windows", "front_window", "screenshot",
                       "move", "ping"):
                args = {"x": 5, "y": 5} if op == "move" else {}
                replies[op], took = timed(self.desk, op, **args)
                self.assertLess(took, X_LIMIT, (op, replies[op]))
        finally:
            os.kill(self.display.xvfb.pid, signal.SIGCONT)
        # What needs the screen refuses with its sentence; nothing claims a picture or a position.
        self.assertEqual({op: outcome(replies[op]) for op in FROZEN_X_REPLIES}, FROZEN_X_REPLIES)
        wait(lambda: self.desk.call("screen_size")["result"]["width"] == 1280, "the X server again", 10)
        self.assertIn("Fault Window", titles(self.desk))


class ReplacedXServer(unittest.TestCase):
    def test_a_server_at_the_same_display_is_seen_afresh(self):
        first = PrivateDisplay()
        self.addCleanup(first.close)
        # This allocator setting makes a new connection reuse the freed address of the old one.
        env = dict(first.env, GLIBC_TUNABLES="glibc.malloc.mmap_threshold=16384")
        desk = Desk(env=env).ready()
        self.addCleanup(desk.finish)
        self.assertIn("Fault Window", titles(desk))
        first.close()
        self.assertEqual(titles(desk), [])
        second = PrivateDisplay(first.number, shift_atoms=40)
        self.addCleanup(second.close)
        windows = desk.result("list_windows")["windows"]
        self.assertEqual([w["title"] for w in windows], ["Fault Window"], windows)
        front = desk.result("front_window")
        self.assertEqual(front and front["handle"], windows[0]["handle"])

    def test_the_first_window_list_after_an_unnoticed_replacement_is_the_new_servers(self):
        # Nothing asks between the two servers: the first request to notice the change must not answer
        # from what it knew of the old one (its atom numbers, its window manager).
        for shift in (0, 40):
            with self.subTest(shift_atoms=shift):
                first = PrivateDisplay()
                self.addCleanup(first.close)
                env = dict(first.env, GLIBC_TUNABLES="glibc.malloc.mmap_threshold=16384")
                desk = Desk(env=env).ready()
                try:
                    self.assertIn("Fault Window", titles(desk))
                    first.close()
                    second = PrivateDisplay(first.number, shift_atoms=shift)
                    self.addCleanup(second.close)
                    windows = desk.result("list_windows")["windows"]
                    self.assertEqual([w["title"] for w in windows], ["Fault Window"], windows)
                finally:
                    ended = desk.close()
                self.assertEqual(ended, (0, b"", b""))
                second.close()


def registry_pid():
    """The accessibility registry of this desktop (the one whose DISPLAY is ours)."""
    display = os.environ["DISPLAY"].encode()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/comm", "rb") as f:
                if not f.read().startswith(b"at-spi2-registr"):
                    continue
            with open(f"/proc/{entry}/environ", "rb") as f:
                if b"DISPLAY=" + display in f.read().split(b"\0"):
                    return int(entry)
        except OSError:
            continue
    raise AssertionError("no accessibility registry runs on this desktop")


class FrozenRegistry(unittest.TestCase):
    def test_one_time_out_per_request_at_most(self):
        with Desk() as desk:
            desk.result("check_permissions")
            pid = registry_pid()
            os.kill(pid, signal.SIGSTOP)
            try:
                replies = {}
                for op, args in (("check_permissions", {}), ("focus_window", {"title": "nothing like this"}),
                                 ("list_windows", {}), ("ping", {})):
                    replies[op], took = timed(desk, op, **args)
                    self.assertLess(took, AX_LIMIT, (op, replies[op]))
            finally:
                os.kill(pid, signal.SIGCONT)
            # Accessibility reads as not granted while the registry does not answer; the X side
            # works on. (This desktop has no windows of its own.)
            self.assertFalse(replies["check_permissions"]["result"]["accessibility"], replies["check_permissions"])
            self.assertTrue(replies["check_permissions"]["result"]["screenRecording"], replies["check_permissions"])
            self.assertEqual({op: outcome(replies[op]) for op in FROZEN_REGISTRY_REPLIES}, FROZEN_REGISTRY_REPLIES)


if __name__ == "__main__":
    unittest.main()
