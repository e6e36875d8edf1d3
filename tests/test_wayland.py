"""A Wayland session, told by its variables, on the virtual desktop: without an X display every
tool that needs the desktop says the session runs Wayland; under XWayland the tools work and the
permission note says native Wayland windows are out of reach.

Runs inside tests/desktop (which provides the X display used as the XWayland stand-in)."""

import os
import unittest

from deskclient import Desk

WAYLAND = dict(WAYLAND_DISPLAY="wayland-0", XDG_SESSION_TYPE="wayland")
NO_X_PREFIX = "WaylandSession: The desktop runs Wayland without an X11 display, "


def session(keep_display, **variables):
    env = dict(os.environ, **variables)
    if not keep_display:
        env.pop("DISPLAY", None)
    return env


class WaylandWithoutX(unittest.TestCase):
    def test_each_way_of_saying_wayland_makes_every_desktop_tool_say_so(self):
        tools = [("screenshot", {}), ("zoom", {"x": 1, "y": 1}), ("screen_size", {}), ("move", {"x": 1, "y": 1}),
                 ("click", {}), ("scroll", {}), ("cursor_position", {}), ("list_windows", {}),
                 ("front_window", {}), ("focus_window", {"title": "x"}), ("press_key", {"key": "a"}),
                 ("type_text", {"text": "a"})]
        for variables in (WAYLAND, {"WAYLAND_DISPLAY": "wayland-1"}, {"XDG_SESSION_TYPE": "wayland"}):
            with Desk(env=session(False, **variables)) as desk:
                for op, args in tools:
                    with self.subTest(variables=variables, op=op):
                        reply = desk.call(op, **args)
                        self.assertFalse(reply["ok"], reply)
                        self.assertTrue(reply["error"].startswith(NO_X_PREFIX), reply["error"])
                self.assertEqual(desk.result("ping"), "pong")
                status = desk.result("check_permissions")
                self.assertEqual((status["screenRecording"], status["accessibility"]), (False, False))
                self.assertTrue(status["note"].startswith(NO_X_PREFIX[len("WaylandSession: "):]), status["note"])

    def test_an_x11_session_without_a_display_keeps_the_plain_answers(self):
        with Desk(env=session(False, XDG_SESSION_TYPE="x11")) as desk:
            self.assertEqual(desk.result("list_windows"), {"windows": []})
            self.assertNotIn("Wayland", desk.result("check_permissions")["note"])


class UnderXWayland(unittest.TestCase):
    def test_tools_work_and_the_note_says_wayland_windows_are_not_seen(self):
        with Desk(env=session(True, **WAYLAND)) as desk:
            self.assertIn("windows", desk.result("list_windows"))
            self.assertEqual(desk.result("screenshot", maxWidth=200)["width"], 200)
            note = desk.result("check_permissions")["note"]
            self.assertTrue(note.startswith("The desktop runs Wayland: only X11 apps running under XWayland"), note)
            self.assertTrue(note.endswith("All permissions granted."), note)


if __name__ == "__main__":
    unittest.main()
