"""Controls in real apps beyond the toolkit demos: a Chromium-based browser showing a local page.

Runs inside tests/desktop. Each app is started here, in a process group of its own, and that group
is ended afterwards."""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import unittest

from deskclient import Desk
from gtkapps import wait_until

GREETING = "Gr\u00fc\u00dfe aus Z\u00fcrich \u2014 \u6771\u4eac \U0001F680 \u2713"
PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>Message form</title></head><body>
<h1>Send a message</h1>
<p><label for="message">Message</label> <input id="message" size="60" value="%s"
   oninput="document.title = this.value"></p>
<p><label for="subject">Subject</label> <input id="subject" size="40"></p>
<p><button>Send now</button> <a href="#">Read the rules</a></p>
</body></html>""" % GREETING


def element_id(line):
    return int(re.match(r"\[(\d+)\]", line).group(1))


class RealApps(unittest.TestCase):
    def setUp(self):
        self.assertIn("DISPLAY", os.environ, "run me inside tests/desktop")
        self.tmp = tempfile.mkdtemp(prefix="zandrel-real-apps-")
        self.groups = []
        self.desk = Desk().ready()
        self.desk.result("request_permissions")

    def tearDown(self):
        for proc in self.groups:
            if proc.poll() is None:
                os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
        status, _, err = self.desk.close()
        shutil.rmtree(self.tmp, ignore_errors=True)
        self.assertEqual((status, err), (0, b""))

    def start(self, argv, title_part, env=None):
        proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                env=dict(os.environ, **(env or {})), start_new_session=True, cwd=self.tmp)
        self.groups.append(proc)
        return wait_until(f"a window of {argv[0]} titled …{title_part}…", lambda: next(
            (w for w in self.desk.result("list_windows")["windows"] if title_part in w["title"]), None), 60, interval=0.2)

    def find(self, window, query, typeable=False, timeout=30.0):
        """The lines find_element gives for the query, once the app lists at least one."""
        def ask():
            reply = self.desk.call("find_element", timeout=timeout, handle=window["handle"], query=query,
                                   typeable=typeable)
            if not reply["ok"] or reply["result"]["matches"].startswith("(no control"):
                return None
            return reply["result"]["matches"].split("\n")
        return wait_until(f"a control matching {query!r}", ask, timeout, interval=0.2)

    def browser(self):
        page = os.path.join(self.tmp, "form.html")
        with open(page, "w", encoding="utf-8") as f:
            f.write(PAGE)
        # Debian's wrapper reads its flags and starts the browser; running as root needs --no-sandbox.
        argv = ["chromium", "--no-sandbox", "--no-first-run", "--no-default-browser-check", "--disable-gpu",
                "--password-store=basic", "--force-renderer-accessibility", f"--user-data-dir={self.tmp}/profile",
                f"file://{page}"]
        window = self.start(argv, "Message form")
        self.find(window, "message", typeable=True)
        return window

    def test_browser_page_appends_sets_values_and_lists_the_page_after_typing(self):
        window = self.browser()
        box = element_id(self.find(window, "message", typeable=True)[0])

        typed = self.desk.result("type_into", timeout=60, id=box, text=" + more", clear=False)
        self.assertEqual(typed["valueAfterTyping"], GREETING + " + more", typed)
        self.assertTrue(typed["verified"])

        # Typing retitles the window at every key; the tree read at once still lists the page.
        self.desk.result("type_text", text=" ok")
        tree = self.desk.result("get_accessibility_tree", app="chromium", limit=500)["elements"]
        self.assertRegex(tree, r'Button "Send now"')
        self.assertRegex(tree, r'(Hyperlink|Link) "Read the rules"')

        box = element_id(self.find(window, "message", typeable=True)[0])
        # Plain text: Chromium under Xvfb drops characters typed through a lent keycode (noted as a
        # defect of its own), and the fallback types when the page ignores the write.
        value = "Set without typing, read back whole"
        self.assertEqual(self.desk.result("set_value", timeout=60, id=box, value=value)["valueAfterTyping"], value)


if __name__ == "__main__":
    unittest.main()
