"""30,000 mixed requests against the real zandrel-desk on a virtual desktop (run by bench/soak.sh).

Prints resident memory, open descriptors and the capture files in the temporary directory at
1k, 10k and 30k requests. Flat is the goal. Captures that no "ocr" consumed are left behind by
design (the host may still pass them on), so they are counted apart: files minus those captures
is what the server leaked."""

import json
import os
import random
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests"))
from deskclient import Desk  # noqa: E402

CHECKPOINTS = (1_000, 10_000, 30_000)

# (weight, op, args): cheap requests most of the time, a capture now and then, OCR and the probe
# copy of the permission check rarely, plus bad input of every kind the readers refuse.
MIX = [
    (30, "ping", {}), (8, "screen_size", {}), (8, "cursor_position", {}), (8, "move", {"x": 200, "y": 150}),
    (8, "list_windows", {}), (8, "front_window", {}), (4, "zoom", {"x": 10, "y": 10, "w": 160, "h": 40}),
    (1, "screenshot", {"maxWidth": 640, "maxHeight": 400}), (4, "press_key", {"key": "shift"}),
    (3, "focus_window", {"title": "no such window"}), (4, "move", {"x": "nan", "y": 1}),
    (4, "zoom", {"x": 0, "y": 0, "w": 9.3e18}), (4, "nonsense", {}), (1, "ocr", None),
    (0.2, "check_permissions", {}),
]


def status(pid):
    with open(f"/proc/{pid}/status") as f:
        rss = next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))
    return rss / 1024, len(os.listdir(f"/proc/{pid}/fd"))


def main():
    tmp = tempfile.mkdtemp(prefix="zandrel-soak-")
    env = dict(os.environ, TMPDIR=tmp)
    rng = random.Random(13)
    weights = [w for w, _, _ in MIX]
    unconsumed = set()
    print(f"load {os.getloadavg()[0]:.1f}")
    print(f"{'requests':>9} {'rss MB':>8} {'fds':>5} {'tmp files':>10} {'unconsumed':>11} {'leaked':>7} {'req/s':>7}")
    with Desk(env=env) as desk:
        started = time.monotonic()
        for n in range(1, CHECKPOINTS[-1] + 1):
            _, op, args = rng.choices(MIX, weights)[0]
            if op == "ocr":
                if not unconsumed:
                    continue
                shot = unconsumed.pop()
                reply = desk.call("ocr", timeout=60, file=shot[0], scale=shot[1])
            else:
                reply = desk.call(op, timeout=60, **args)
                result = reply.get("result")
                if reply["ok"] and isinstance(result, dict) and "ocrFile" in result:
                    unconsumed.add((result["ocrFile"], result["ocrScale"]))
            if n in CHECKPOINTS:
                rss, fds = status(desk.proc.pid)
                files = len([f for f in os.listdir(tmp) if f.startswith("zandrel-ocr-")])
                rate = n / (time.monotonic() - started)
                print(f"{n:>9} {rss:>8.1f} {fds:>5} {files:>10} {len(unconsumed):>11} {files - len(unconsumed):>7}"
                      f" {rate:>7.0f}", flush=True)
        desk.close()
    for name in os.listdir(tmp):
        os.unlink(os.path.join(tmp, name))
    os.rmdir(tmp)


if __name__ == "__main__":
    main()
