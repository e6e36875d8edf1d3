"""OCR recall and time of zandrel-desk next to the tesseract command on the generated corpus
(tests/ocr_corpus.py): every case rendered afresh, read by our ocr tool (warm, median of the rounds)
and by the command with its default page layout at the picture's size and with sparse text on the
picture enlarged three times (one thread each). Prints one table row per case.

Usage: bench/ocr_corpus_compare.sh [BUILD_DIR] (or this script with ZANDREL_DESK set)."""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests"))
import ocr_corpus  # noqa: E402
from deskclient import Desk  # noqa: E402

PEER_SCALE = 3


def timed(action):
    start = time.monotonic()
    value = action()
    return value, time.monotonic() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=3)
    options = parser.parse_args()
    work = tempfile.mkdtemp(prefix="zandrel-ocr-corpus-")
    short = True
    rows = []
    try:
        print("| case | words | zandrel | tesseract (psm 3, 1x) | tesseract (psm 11, 3x) | time ratio to psm 11 3x |")
        print("|---|---|---|---|---|---|")
        with Desk() as desk:
            for name, path, shown in ocr_corpus.render(work):
                enlarged = path.replace(".png", "-3x.png")
                subprocess.run(["convert", path, "-filter", "Triangle", "-resize", f"{PEER_SCALE * 100}%", enlarged],
                               check=True)
                desk.result("ocr", timeout=600, file=path)
                ours, plain, sparse = [], [], []
                for _ in range(options.rounds):
                    result, took = timed(lambda: desk.result("ocr", timeout=600, file=path))
                    ours.append(took)
                    read_plain, took = timed(lambda: ocr_corpus.command_words(path))
                    plain.append(took)
                    read_sparse, took = timed(lambda: ocr_corpus.command_words(enlarged, "--psm", "11"))
                    sparse.append(took)
                hits = ocr_corpus.recall(shown, ocr_corpus.our_words(result))
                hits_plain = ocr_corpus.recall(shown, read_plain)
                hits_sparse = ocr_corpus.recall(shown, read_sparse)
                t, tp, ts = statistics.median(ours), statistics.median(plain), statistics.median(sparse)
                # The time goal is against the setting that reads UI screens best (sparse text, 3x); the
                # recall goal against whichever setting read more of this case.
                met = hits >= max(hits_plain, hits_sparse) and t <= 1.0 and t <= ts / 3
                short = short and hits >= max(hits_plain, hits_sparse)
                print(f"| {name} | {len(shown)} | {hits}/{len(shown)}, {t:.2f} s | {hits_plain}/{len(shown)}, "
                      f"{tp:.2f} s | {hits_sparse}/{len(shown)}, {ts:.2f} s | {t / ts:.2f} |", flush=True)
                rows.append(f"ROW ocr corpus, {name}|{hits}/{len(shown)}, {t:.2f} s|{max(hits_plain, hits_sparse)}/"
                            f"{len(shown)} (tesseract, better of psm 3 1x and psm 11 3x: {tp:.2f} s, {ts:.2f} s)|"
                            f"{t / ts:.2f}|recall >= peer, <= 1 s, <= 0.33 of psm 11 3x|{'yes' if met else 'no'}")
        print(f"load average: {os.getloadavg()[0]:.1f}")
        print("\n".join(rows))
        print("recall at least the command's best on every case:", "yes" if short else "no")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
