"""The desk-windows@zandrel extension's files, for the variants no shell on this machine runs: each
extension.js parses as what its shell loads it as (a script for 43 and 44, an ES module for 45 and
later), and each metadata.json names the extension's folder and a range of shell versions of its own.
test_gnome_shell runs the 43 variant in a real shell."""

import json
import os
import shutil
import subprocess
import tempfile
import unittest

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "platform", "linux", "gnome-shell")
UUID = "desk-windows@zandrel"
VARIANTS = {"43": ("script", range(43, 45)), "45": ("module", range(45, 49))}


class ExtensionFiles(unittest.TestCase):
    def test_variants_parse_and_cover_their_shells(self):
        node = shutil.which("node")
        self.assertIsNotNone(node, "node is needed to parse the extension (scripts/install-deps)")
        covered = []
        self.assertEqual(sorted(v for v in os.listdir(SOURCE) if v.isdigit()), sorted(VARIANTS))
        for variant, (kind, versions) in VARIANTS.items():
            with self.subTest(variant):
                folder = os.path.join(SOURCE, variant, UUID)
                with open(os.path.join(folder, "metadata.json")) as f:
                    metadata = json.load(f)
                self.assertEqual(metadata["uuid"], UUID)
                self.assertEqual(metadata["shell-version"], [str(v) for v in versions])
                covered += versions
                # node tells a module from a script by the file's extension.
                with tempfile.TemporaryDirectory() as temp:
                    copy = os.path.join(temp, "extension." + ("mjs" if kind == "module" else "cjs"))
                    shutil.copy(os.path.join(folder, "extension.js"), copy)
                    run = subprocess.run([node, "--check", copy], capture_output=True, text=True, timeout=60)
                self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(sorted(covered), list(range(43, 49)))


if __name__ == "__main__":
    unittest.main()
