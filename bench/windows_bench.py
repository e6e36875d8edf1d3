#!/usr/bin/python3
"""Window list and accessibility-layer figures on a private virtual desktop, next to a pyatspi
walk of the same tree in the same run. Run through bench/windows_bench.sh (it starts the desktop).

Prints: list_windows latency with 20 windows; frontPid and focusedControl latency; the time to
read the widget factory's whole tree (role, name, states, extents of each element) through our
layer and through pyatspi, and their ratio."""

import json
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests"))
from deskclient import Desk  # noqa: E402

import pyatspi  # noqa: E402

ROUNDS = int(os.environ.get("ROUNDS", "7"))


class Probe:
    def __init__(self, path):
        self.proc = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def ask(self, **request):
        self.proc.stdin.write(json.dumps(request) + "\n")
        self.proc.stdin.flush()
        return json.loads(self.proc.stdout.readline())

    def close(self):
        self.proc.stdin.close()
        self.proc.wait()


def median_ms(samples):
    return statistics.median(samples) * 1000


def pyatspi_walk(accessible, depth=0):
    accessible.getRole()
    accessible.name
    accessible.getState().getStates()
    try:
        accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    except NotImplementedError:
        pass
    count = 1
    if depth < 14:
        for child in accessible:
            if child is not None:
                count += pyatspi_walk(child, depth + 1)
    return count


def factory_window(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return [w for w in app if w is not None]
    raise SystemExit("the widget factory is not on the accessibility bus")


def main():
    probe = Probe(os.environ["ZANDREL_AX_PROBE"])
    extra = [subprocess.Popen(["zenity", "--info", f"--title=Window {i}", f"--text=filler {i}"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) for i in range(18)]
    try:
        with Desk() as desk:
            deadline = time.monotonic() + 30
            while len(desk.result("list_windows")["windows"]) < 20 and time.monotonic() < deadline:
                time.sleep(0.2)
            windows = desk.result("list_windows")["windows"]
            samples = []
            for _ in range(100):
                start = time.perf_counter()
                desk.result("list_windows")
                samples.append(time.perf_counter() - start)
            print(f"list_windows, {len(windows)} windows: median {median_ms(samples):.2f} ms, "
                  f"max {max(samples) * 1000:.2f} ms (100 requests, protocol included)")
            factory = next(w for w in windows if w["process"] == "Widget Factory")
            desk.result("focus_window", handle=factory["handle"])

        front = [probe.ask(op="frontPid")["us"] for _ in range(100)]
        focused = [probe.ask(op="focused")["us"] for _ in range(30)]
        print(f"frontPid: median {statistics.median(front) / 1000:.2f} ms; "
              f"focusedControl: median {statistics.median(focused) / 1000:.2f} ms")

        pid = factory["pid"]
        ours, theirs, counts = [], [], set()
        slow = probe.ask(op="tree", pid=pid, batch=False)
        for _ in range(ROUNDS):
            fast = probe.ask(op="tree", pid=pid, batch=True)
            ours.append(fast["us"] / 1e6)
            counts.add(fast["count"])
            start = time.perf_counter()
            counts.add(sum(pyatspi_walk(w) for w in factory_window(pid)))
            theirs.append(time.perf_counter() - start)
        same = fast["tree"] == slow["tree"]
        print(f"whole tree, {sorted(counts)} elements: ours {median_ms(ours):.1f} ms (request by request "
              f"{slow['us'] / 1000:.1f} ms, same tree: {same}), pyatspi {median_ms(theirs):.1f} ms")
        print(f"ratio pyatspi / ours: {statistics.median(theirs) / statistics.median(ours):.2f}")
    finally:
        probe.close()
        for proc in extra:
            proc.kill()
            proc.wait()


if __name__ == "__main__":
    main()
