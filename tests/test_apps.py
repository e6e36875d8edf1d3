"""Launching and listing applications on a real desktop: desktop entries made for the test in a
private XDG_DATA_HOME (the widget factory, zenity, an app that never opens a window, one that opens
its window after 2 s, one that records the arguments it got), the system's own entries, and the
launcher program beside zandrel-desk.

Runs inside tests/desktop, on X11, sway or GNOME, without apps of its own."""

import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
from urllib.parse import quote

import desktops
from deskclient import Desk

ZEN_ARGV = ["zenity", "--info", "--title=Zen", "--text=hello"]
HOSTILE = "a b; $(touch {pwned}) \"q\" 'x' `id` \\ %f"


def entry(name, exec_line, **extra):
    lines = ["[Desktop Entry]", "Type=Application", f"Name={name}", f"Exec={exec_line}"]
    lines += [f"{key}={value}" for key, value in extra.items()]
    return "\n".join(lines) + "\n"


def on_screen(window):
    """What the display server and /proc say of a listed window: (its client's pid, its title, the program
    that client runs, whether the window manager lists it, whether it is the active window). On X11 the
    window is found by its handle, an X window; on sway, which knows nothing of our handles, as the one
    view of that title; on GNOME as the one window of that title the shell lists, its id's low 32 bits
    the handle."""
    if desktops.GNOME:
        windows = [w for w in desktops.shell_windows() if w["title"] == window["title"]]
        assert len(windows) == 1, windows
        assert windows[0]["id"] & 0xffffffff == window["handle"], (windows[0], window)
        pid, title, listed, active = windows[0]["pid"], windows[0]["title"], True, windows[0]["focused"]
    elif desktops.WAYLAND:
        views = [v for v in desktops.sway_views() if v["name"] == window["title"]]
        assert len(views) == 1, views
        pid, title, listed, active = views[0]["pid"], views[0]["name"], True, views[0]["focused"]
    else:
        handle = window["handle"]
        pid, title = desktops.x_pid(handle), desktops.x_title(handle)
        listed, active = handle in desktops.x_windows(), desktops.x_active_window() == handle
    with open(f"/proc/{pid}/cmdline", "rb") as f:
        argv = [a.decode() for a in f.read().split(b"\0")[:-1]]
    return pid, title, argv, listed, active


class Apps(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        desktops.require()
        cls.home = tempfile.mkdtemp(prefix="zandrel-apps-")
        apps = os.path.join(cls.home, "data", "applications")
        os.makedirs(os.path.join(apps, "tools"))
        os.makedirs(os.path.join(cls.home, "config"))
        cls.record = os.path.join(cls.home, "argv.json")
        cls.pwned = os.path.join(cls.home, "pwned")
        recorder = os.path.join(cls.home, "record.py")
        with open(recorder, "w") as f:
            f.write("import json, os, sys\n"
                    f"json.dump(sys.argv[1:], open({cls.record!r}, 'w'))\n"
                    "os.execvp('zenity', ['zenity', '--info', '--title=Recorded', '--text=recorded'])\n")
        entries = {
            # Shadows the system's entry for the same program, which menus do not show.
            "gtk3-widget-factory.desktop": entry("Widget Factory", "gtk3-widget-factory"),
            "zandrel-zen.desktop": entry("Zen Dialog", "zenity --info --title=Zen --text=hello"),
            "zandrel-silent.desktop": entry("Silent Helper", "sleep 30"),
            # Opens nothing itself, but names the zenity windows (their window class), so launching
            # it while one is open finds that one.
            "zandrel-quiet.desktop": entry("Quiet Zenity", "true", StartupWMClass="Zenity"),
            "zandrel-slow.desktop": entry("Slow Starter", 'sh -c "sleep 2; exec zenity --info --title=Slow --text=late"'),
            "zandrel-record.desktop": entry("Echo Recorder", f"/usr/bin/python3 {recorder} %u"),
            "tools/zandrel-nested.desktop": entry("Nested Tool", "true"),
            "zandrel-hidden.desktop": entry("Hidden Helper", "true", NoDisplay="true"),
            "zandrel-kde.desktop": entry("Other Desktop Tool", "true", OnlyShowIn="KDE;"),
            "zandrel-missing.desktop": entry("Missing Tool", "true", TryExec="zandrel-no-such-program"),
            # Same id as a system entry: this one shadows it.
            "gtk3-demo.desktop": entry("Shadowing Demo", "true"),
        }
        for name, text in entries.items():
            with open(os.path.join(apps, name), "w") as f:
                f.write(text)
        cls.entry_path = os.path.join(apps, "zandrel-zen.desktop")
        # Text files open with the recorder, so that the default-handler path is checked end to end.
        with open(os.path.join(cls.home, "config", "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\ntext/plain=zandrel-record.desktop\n")
        cls.text_file = os.path.join(cls.home, "note with space.txt")
        with open(cls.text_file, "w") as f:
            f.write("hello\n")
        cls.env = dict(os.environ, XDG_DATA_HOME=os.path.join(cls.home, "data"),
                       XDG_CONFIG_HOME=os.path.join(cls.home, "config"), XDG_CURRENT_DESKTOP="Openbox")
        cls.env.pop("XDG_DATA_DIRS", None)
        cls.desk = Desk(env=cls.env).ready()

    @classmethod
    def tearDownClass(cls):
        # What the launches left running ends with the test desktop.
        try:
            cls.desk.finish()
        finally:
            shutil.rmtree(cls.home, ignore_errors=True)

    def setUp(self):
        if os.path.exists(self.record):
            os.remove(self.record)

    def launch(self, timeout=60, **args):
        started = time.monotonic()
        reply = self.desk.call("launch_app", timeout, **args)
        return reply, time.monotonic() - started

    def close_window(self, window):
        """Ends the window's app and waits until the window is gone: X hands a closed window's
        number to the next client, and a launch counts only numbers it has not seen as new."""
        os.kill(window["pid"], signal.SIGTERM)
        deadline = time.monotonic() + 10
        while any(w["handle"] == window["handle"] for w in self.desk.result("list_windows")["windows"]):
            self.assertLess(time.monotonic(), deadline, "the window did not close")
            time.sleep(0.05)

    def started(self, argv):
        """The pids of processes that run argv with this test's data folder in their environment."""
        mark = ("XDG_DATA_HOME=" + self.env["XDG_DATA_HOME"]).encode()
        found = []
        for entry in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{entry}/cmdline", "rb") as f:
                    if f.read().split(b"\0")[:-1] != [a.encode() for a in argv]:
                        continue
                with open(f"/proc/{entry}/environ", "rb") as f:
                    if mark in f.read().split(b"\0"):
                        found.append(int(entry))
            except OSError:
                continue
        return found

    def recorded(self):
        deadline = time.monotonic() + 5
        while not os.path.exists(self.record) and time.monotonic() < deadline:
            time.sleep(0.05)
        with open(self.record) as f:
            return json.load(f)

    def test_launch_by_exact_name(self):
        reply, _ = self.launch(name="Widget Factory")
        self.assertTrue(reply["ok"], reply)
        result = reply["result"]
        self.assertEqual((result["launched"], result["app"]), (True, "Widget Factory"))
        self.assertNotIn("note", result)
        window = result["window"]
        pid, title, argv, listed, active = on_screen(window)
        self.assertEqual((pid, title, argv[0], listed), (window["pid"], window["title"], "gtk3-widget-factory", True))
        running = self.desk.result("list_apps")["apps"]
        self.assertIn(window["pid"], [app["pid"] for app in running])
        self.close_window(window)

    def test_an_app_already_open_has_its_window_brought_forward(self):
        first, _ = self.launch(name="Zen Dialog")
        window = first["result"]["window"]
        self.assertEqual(window["process"], "Quiet Zenity")
        factory, _ = self.launch(name="Widget Factory")
        again, seconds = self.launch(app="Quiet Zenity")
        self.assertEqual(again["result"]["note"], "It was already open; brought its window to the front.")
        self.assertEqual(again["result"]["window"]["handle"], window["handle"])
        self.assertTrue(again["result"]["window"]["focused"])
        self.assertTrue(on_screen(window)[4], "the window manager has another window active")
        self.assertGreater(seconds, 5.5)
        self.close_window(window)
        self.close_window(factory["result"]["window"])

    def test_a_system_entry_by_name_with_a_file(self):
        reply, _ = self.launch(name="Print Editor", args=self.text_file)
        self.assertTrue(reply["ok"], reply)
        self.assertNotIn("note", reply["result"])
        self.assertIn(os.path.basename(self.text_file), reply["result"]["window"]["title"])
        _, title, argv, _, _ = on_screen(reply["result"]["window"])
        self.assertIn(os.path.basename(self.text_file), title)
        self.assertEqual(argv[-1], self.text_file)
        self.close_window(reply["result"]["window"])

    def test_launch_by_nickname_opens_the_found_entry(self):
        reply, _ = self.launch(name="zen dia")
        self.assertEqual(reply["result"]["app"], "Zen Dialog")
        self.assertEqual(reply["result"]["window"]["title"], "Zen")
        self.assertEqual(on_screen(reply["result"]["window"])[1:3], ("Zen", ZEN_ARGV))
        self.close_window(reply["result"]["window"])

    def test_launch_by_entry_path(self):
        reply, _ = self.launch(name=self.entry_path)
        self.assertEqual(reply["result"]["window"]["title"], "Zen")
        self.assertEqual(on_screen(reply["result"]["window"])[1:3], ("Zen", ZEN_ARGV))
        self.close_window(reply["result"]["window"])

    def test_a_file_and_a_file_url_open_with_their_default_handler(self):
        for target in (self.text_file, "file://" + quote(self.text_file)):
            reply, _ = self.launch(name=target)
            self.assertEqual(reply["result"]["window"]["title"], "Recorded", target)
            self.assertEqual(len(self.recorded()), 1, target)
            self.close_window(reply["result"]["window"])
            os.remove(self.record)

    def test_an_argument_reaches_the_app_whole_and_literally(self):
        hostile = HOSTILE.format(pwned=self.pwned)
        reply, _ = self.launch(name="Echo Recorder", args=hostile)
        self.assertEqual(self.recorded(), [hostile])
        self.assertFalse(os.path.exists(self.pwned))
        self.close_window(reply["result"]["window"])

    def test_a_window_two_seconds_late_is_waited_for(self):
        reply, seconds = self.launch(name="Slow Starter")
        self.assertEqual(reply["result"]["window"]["title"], "Slow")
        self.assertEqual(on_screen(reply["result"]["window"])[1:3],
                         ("Slow", ["zenity", "--info", "--title=Slow", "--text=late"]))
        self.assertNotIn("note", reply["result"])
        self.assertGreater(seconds, 2)
        self.close_window(reply["result"]["window"])

    def test_an_app_without_a_window_gets_the_no_window_note(self):
        reply, seconds = self.launch(name="Silent Helper")
        self.assertIsNone(reply["result"]["window"])
        self.assertTrue(reply["result"]["note"].startswith("Started; no window after 10 s"))
        self.assertGreater(seconds, 9.5)
        # It was started all the same: its process runs, with this test's environment.
        self.assertTrue(self.started(["sleep", "30"]), "no sleep 30 of this test runs")

    def test_an_unknown_name_quotes_the_launchers_reason(self):
        reply, _ = self.launch(name="Zqxj")
        self.assertEqual(reply["error"], "Could not find an app named \"Zqxj\" (Unable to find application named "
                                         "'Zqxj'). Use list_apps {installed: true} to see what is installed.")

    def test_installed_list_follows_the_menu_rules(self):
        names = self.desk.result("list_apps", installed=True)["installed"]
        for shown in ("Widget Factory", "Print Editor", "Zen Dialog", "Nested Tool", "Shadowing Demo"):
            self.assertIn(shown, names)
        for hidden in ("Hidden Helper", "Other Desktop Tool", "Missing Tool", "GTK+ Demo"):
            self.assertNotIn(hidden, names)
        self.assertEqual(names, sorted(set(names)))
        self.assertEqual(self.desk.result("list_apps", installed=True, query="zen d")["installed"], ["Zen Dialog"])


if __name__ == "__main__":
    unittest.main()
