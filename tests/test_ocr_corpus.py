"""ocr on the generated corpus (ocr_corpus.py): on every screen it reads at least as many of the words
shown as the tesseract command does from the same picture, with its default page layout."""

import os
import shutil
import tempfile
import unittest

import ocr_corpus
from deskclient import Desk


# Cases the server still reads worse than the command, each held to that until it is mended, so that
# a fix shows here as a failure that asks for the case to leave this list. None at present.
KNOWN_SHORTFALLS = set()


class OcrCorpus(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="zandrel-ocr-corpus-")
        self.env = dict(os.environ, TMPDIR=self.tmp)

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_every_case_reads_at_least_the_words_the_command_reads(self):
        desk = Desk(env=self.env).ready()
        table = []
        for name, path, shown in ocr_corpus.render(self.tmp):
            ours = ocr_corpus.recall(shown, ocr_corpus.our_words(desk.result("ocr", timeout=300, file=path)))
            theirs = ocr_corpus.recall(shown, ocr_corpus.command_words(path))
            table.append((name, ours, theirs, len(shown)))
        report = "\n".join(f"{name}: ours {ours}/{total}, command {theirs}/{total}" for name, ours, theirs, total in table)
        for name, ours, theirs, total in table:
            with self.subTest(case=name):
                if name in KNOWN_SHORTFALLS:
                    self.assertLess(ours, theirs, "mended: take it out of KNOWN_SHORTFALLS\n" + report)
                else:
                    self.assertGreaterEqual(ours, theirs, report)
        self.assertEqual(desk.close(), (0, b"", b""))


if __name__ == "__main__":
    unittest.main()
