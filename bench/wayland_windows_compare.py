"""list_windows on headless sway with 20 windows, request to reply through zandrel-desk, next to one
`swaymsg -t get_tree` (a process that asks sway for the tree the list is built from and prints it),
interleaved in the same run.

Run inside tests/desktop --wayland (bench/wayland_windows_compare.sh does that, with two apps)."""

import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests"))
from deskclient import Desk  # noqa: E402

COUNT = int(os.environ.get("COUNT", "100"))


def timed(run):
    start = time.perf_counter()
    run()
    return (time.perf_counter() - start) * 1000


def main():
    extra = [subprocess.Popen(["zenity", "--info", f"--title=Window {i}", f"--text=filler {i}"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) for i in range(18)]
    try:
        with Desk() as desk:
            deadline = time.monotonic() + 60
            while len(desk.result("list_windows")["windows"]) < 20 and time.monotonic() < deadline:
                time.sleep(0.2)
            windows = len(desk.result("list_windows")["windows"])

            def ours():
                desk.result("list_windows")

            def peer():
                subprocess.run(["swaymsg", "-t", "get_tree"], check=True, capture_output=True)

            for run in (ours, peer) * 3:
                run()
            desk_times, peer_times = [], []
            for _ in range(COUNT):
                desk_times.append(timed(ours))
                peer_times.append(timed(peer))
        desk_ms, peer_ms = statistics.median(desk_times), statistics.median(peer_times)
        ratio = desk_ms / peer_ms
        print(f"list_windows, {windows} windows: median {desk_ms:.2f} ms, max {max(desk_times):.2f} ms; "
              f"swaymsg -t get_tree: median {peer_ms:.2f} ms ({COUNT} each, load {os.getloadavg()[0]:.1f})")
        print(f"ROW list_windows on sway, {windows} windows|{desk_ms:.2f} ms|{peer_ms:.2f} ms (swaymsg -t get_tree)|"
              f"{ratio:.2f}|<= 1x|{'yes' if ratio <= 1 else 'no'}")
    finally:
        for proc in extra:
            proc.kill()
            proc.wait()


if __name__ == "__main__":
    main()
