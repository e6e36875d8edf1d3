"""Reply times of a screenshot and of a click with the journal on and off, interleaved, each after a
pause; and a click followed at once by a ping, which also pays for the after-picture and shares the
processors with its encoding. Run by journal_compare.sh inside tests/desktop."""

import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests"))
from deskclient import Desk  # noqa: E402

ROUNDS = 40


def timed(desk, op, **args):
    # The pictures of the step before are encoded by then: this is the request's own cost.
    time.sleep(0.15)
    start = time.perf_counter()
    desk.result(op, **args)
    return (time.perf_counter() - start) * 1000


def main():
    folder = tempfile.mkdtemp()
    plain = Desk().ready()
    journalled = Desk(env={**os.environ, "ZANDREL_JOURNAL": os.path.join(folder, "j")}).ready()
    times = {(name, op): [] for name in ("off", "on") for op in ("screenshot", "click", "click+ping")}
    for desk in (plain, journalled):  # warm: libraries loaded, first capture made
        desk.result("screenshot")
        desk.result("click", x=5, y=5)
    for _ in range(ROUNDS):
        for name, desk in (("off", plain), ("on", journalled)):
            times[(name, "screenshot")].append(timed(desk, "screenshot"))
            times[(name, "click")].append(timed(desk, "click", x=5, y=5))
            # A click and the next request at once: the after-picture is taken before the next line is
            # read, and its encoding shares the processors with that request.
            time.sleep(0.15)
            start = time.perf_counter()
            desk.result("click", x=5, y=5)
            desk.result("ping")
            times[(name, "click+ping")].append((time.perf_counter() - start) * 1000)
    for desk in (plain, journalled):
        status, _, err = desk.close()
        assert status == 0 and not err, (status, err)
    print(f"{'request':<12} {'journal off':>12} {'journal on':>12} {'difference':>11}   (median ms of {ROUNDS})")
    for op in ("screenshot", "click", "click+ping"):
        off = statistics.median(times[("off", op)])
        on = statistics.median(times[("on", op)])
        print(f"{op:<12} {off:12.2f} {on:12.2f} {on - off:+11.2f}")
    pictures = [n for n in os.listdir(os.path.join(folder, "j")) if n.endswith(".jpg")]
    size = sum(os.path.getsize(os.path.join(folder, "j", n)) for n in pictures)
    print(f"{len(pictures)} pictures, {size / len(pictures) / 1024:.1f} KiB each on average")
    shutil.rmtree(folder)


if __name__ == "__main__":
    main()
