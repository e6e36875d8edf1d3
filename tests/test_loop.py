"""Bots that act in loops, on a real desktop: wait_for sees a window that opens late, and the journal
records a session that the trace viewer then shows in a real browser (headless Chromium).

Runs inside tests/desktop; starts its own zenity windows."""

import json
import os
import stat
import subprocess
import tempfile
import unittest

from deskclient import Desk


def zenity(title, kind="--entry", delay=0):
    """A zenity dialog that opens after delay seconds; the Popen is zenity itself."""
    return subprocess.Popen(["sh", "-c", f'sleep {delay}; exec zenity {kind} --title="$0" --text=Type', title],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def wait_for(desk, **args):
    """wait_for's result; its "timeout" argument is the tool's, so the request is written here."""
    desk.write((json.dumps({"id": 0, "op": "wait_for", "args": args}) + "\n").encode())
    reply = json.loads(desk.read_line(40))
    assert reply["ok"], reply
    return reply["result"]


def end(process):
    process.kill()
    process.wait()


class WaitForTest(unittest.TestCase):
    def test_a_window_that_opens_late_is_waited_for_and_so_is_its_going(self):
        late = zenity("Late arrival", delay=1)
        try:
            with Desk() as desk:
                came = wait_for(desk, condition="window", title="Late arrival", timeout=15000)
                self.assertTrue(came["met"], came)
                self.assertGreaterEqual(came["afterMs"], 700)
                self.assertEqual(came["window"]["title"], "Late arrival")
                box = wait_for(desk, condition="element", title="Late arrival", typeable=True,
                                  timeout=10000)
                self.assertRegex(box["matches"], r"^\[1\] Edit")
                missing = wait_for(desk, condition="window", title="No such window", timeout=300)
                self.assertFalse(missing["met"])
                self.assertTrue(300 <= missing["afterMs"] < 1000, missing)
                end(late)
                went = wait_for(desk, condition="window", title="Late arrival", gone=True, timeout=10000)
                self.assertTrue(went["met"], went)
                status, rest, err = desk.close()
                self.assertEqual((status, rest, err), (0, b"", b""))
        finally:
            end(late)


class JournalTest(unittest.TestCase):
    def test_a_session_is_journalled_and_the_trace_page_shows_it(self):
        scratch = tempfile.TemporaryDirectory()
        folder = os.path.join(scratch.name, "journal")
        dialog = zenity("Journal entry")
        try:
            with Desk(env={**os.environ, "ZANDREL_JOURNAL": folder}) as desk:
                wait_for(desk, condition="window", title="Journal entry", timeout=15000)
                desk.result("screenshot")
                found = wait_for(desk, condition="element", title="Journal entry", typeable=True,
                                    timeout=10000)
                box = int(found["matches"][1:found["matches"].index("]")])
                typed = desk.result("type_into", id=box, text="hunter2 secret")
                self.assertTrue(typed["verified"], typed)
                self.assertFalse(desk.call("click_element", id=9999)["ok"])
                desk.result("move", x=20, y=20)
                status, rest, err = desk.close()
                self.assertEqual((status, rest, err), (0, b"", b""))

            with open(os.path.join(folder, "journal.jsonl")) as record:
                records = [json.loads(line) for line in record]
            steps = [r for r in records if "step" in r]
            self.assertEqual([s["op"] for s in steps],
                             ["wait_for", "screenshot", "wait_for", "type_into", "click_element", "move"])
            self.assertEqual(steps[3]["args"]["textLength"], 14)
            self.assertIn("mark", steps[3])
            self.assertEqual(stat.S_IMODE(os.stat(folder).st_mode), 0o700)
            for name in os.listdir(folder):
                self.assertEqual(stat.S_IMODE(os.stat(os.path.join(folder, name)).st_mode), 0o600, name)
                with open(os.path.join(folder, name), "rb") as file:
                    self.assertNotIn(b"hunter2", file.read(), name)
            for step in steps[3:]:
                for which in ("before", "after"):
                    with open(os.path.join(folder, step[which]), "rb") as picture:
                        self.assertEqual(picture.read(3), b"\xff\xd8\xff")
            self.check_page(os.path.join(folder, "trace.html"), scratch.name)
        finally:
            end(dialog)
            scratch.cleanup()

    def check_page(self, page, scratch):
        browser = ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                   f"--user-data-dir={scratch}/chromium", "--window-size=1280,2400"]
        dom = subprocess.run(browser + ["--dump-dom", "file://" + page], capture_output=True, text=True,
                             timeout=120).stdout
        self.assertEqual(dom.count('<section class="step'), 6, dom[-2000:])
        self.assertEqual(dom.count('<section class="step error"'), 1)
        self.assertIn('<header id="summary">6 steps<span class="errors">1 error</span></header>', dom)
        # Pictures that could not be loaded are replaced by a note; these all loaded.
        self.assertEqual(dom.count("<img"), 6)
        self.assertNotIn('class="gone"', dom)

        shot = os.path.join(scratch, "trace.png")
        subprocess.run(browser + [f"--screenshot={shot}", "file://" + page], capture_output=True, timeout=120,
                       check=True)
        from PIL import Image
        image = Image.open(shot).convert("RGB")
        colours = image.getcolors(1 << 24)
        count = lambda wanted: sum(n for n, rgb in colours if wanted(rgb))
        # The error step's badge and border, the marks drawn on the pictures, and the desktop itself.
        self.assertGreater(count(lambda c: c[0] > 200 and c[1] < 30 and c[2] < 30), 500)
        self.assertGreater(count(lambda c: c[0] > 230 and c[1] < 30 and c[2] > 230), 100)
        self.assertGreater(len(colours), 1000)


if __name__ == "__main__":
    unittest.main()
