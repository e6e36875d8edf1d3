"""A full "screenshot" request through zandrel-desk next to peer pipelines that make the same two
artefacts (a JPEG of at most 1366 × 768 and a full-resolution PNG) from the same screen, in the same
run; then zoom, the sum of the bare steps and the breakdown of one screenshot.

Run through bench/screenshot_compare.sh, which starts a 1920 × 1080 virtual desktop with apps."""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests"))
from deskclient import Desk  # noqa: E402


def timed(run):
    start = time.perf_counter()
    run()
    return (time.perf_counter() - start) * 1000


def desk_request(desk, op, args):
    """Sends one request and waits for its whole reply line, as the host does; returns the line."""
    desk.write((json.dumps({"id": 1, "op": op, "args": args}) + "\n").encode())
    return desk.read_line(30)


class DeskShots:
    def __init__(self, desk):
        self.desk = desk
        self.sizes = {}

    def shot(self):
        line = desk_request(self.desk, "screenshot", {})
        reply = json.loads(line)
        path = reply["result"]["ocrFile"]
        assert reply["ok"] and os.path.isfile(path), reply.get("error")
        self.sizes["reply"] = len(line) + 1
        self.sizes["png"] = os.path.getsize(path)
        os.unlink(path)

    def zoom(self):
        """A zoom of the default 300 × 200 image pixels, timed alone after a display screenshot."""
        os.unlink(json.loads(desk_request(self.desk, "screenshot", {}))["result"]["ocrFile"])
        start = time.perf_counter()
        reply = json.loads(desk_request(self.desk, "zoom", {"x": 600, "y": 300}))
        elapsed = (time.perf_counter() - start) * 1000
        os.unlink(reply["result"]["ocrFile"])
        return elapsed


def command_pipeline(grab, workdir):
    full = os.path.join(workdir, "full.png")
    small = os.path.join(workdir, "small.jpg")

    def run():
        subprocess.run(grab + [full], check=True, capture_output=True)
        subprocess.run(["convert", full, "-resize", "1366x768", "-quality", "72", small], check=True,
                       capture_output=True)
    return run


def pil_pipeline(workdir, level):
    from PIL import Image, ImageGrab
    full = os.path.join(workdir, "full.png")
    small = os.path.join(workdir, "small.jpg")

    def run():
        image = ImageGrab.grab()
        image.save(full, compress_level=level)
        image.resize((1365, 768), Image.BOX).save(small, quality=72)
    return run


def bare_steps(bench):
    """Medians of the steps measured alone by screen_steps_bench, in milliseconds."""
    out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_repetitions=5",
                          "--benchmark_report_aggregates_only=true",
                          "--benchmark_filter=BM_(CaptureShm|Scale|Jpeg/72|Png/filter:3/level:1/threads:0|"
                          "Base64|JsonReply|WriteCopy|CaptureWhole)"],
                         check=True, capture_output=True, text=True).stdout
    steps = {}
    for entry in json.loads(out)["benchmarks"]:
        if entry.get("aggregate_name") == "median":
            name = entry["run_name"].split("/")[0].removeprefix("BM_")
            steps[name] = entry["real_time"]
    return steps


def set_wallpaper():
    """A photograph-like background (fractal plasma), far harder to compress than flat colour."""
    with tempfile.NamedTemporaryFile(suffix=".png") as file:
        subprocess.run(["convert", "-size", "1920x1080", "-seed", "7", "plasma:fractal", file.name], check=True)
        subprocess.run(["display", "-window", "root", file.name], capture_output=True)


def report(scene, args, goal):
    workdir = tempfile.mkdtemp(prefix="zandrel-bench-")
    try:
        peers = {
            "maim + convert": command_pipeline(["maim", "-u"], workdir),
            "scrot + convert": command_pipeline(["scrot", "-o"], workdir),
            "PIL (PNG level 6)": pil_pipeline(workdir, 6),
            "PIL (PNG level 1)": pil_pipeline(workdir, 1),
        }
        with Desk() as desk:
            shots = DeskShots(desk)
            for run in [shots.shot] * 3 + list(peers.values()):
                run()  # warm-up: connections, shared memory, caches
            # Rounds of one run each, so that every contender meets the machine's load alike; the
            # peers are slow, so they run in every third round only.
            desk_times, peer_times = [], {name: [] for name in peers}
            for turn in range(args.count):
                desk_times.append(timed(shots.shot))
                if turn % 3 == 0:
                    for name, run in peers.items():
                        peer_times[name].append(timed(run))
            zoom = statistics.median(shots.zoom() for _ in range(args.count))
        steps = bare_steps(args.steps_bench)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    desk_ms = statistics.median(desk_times)
    peer_ms = {name: statistics.median(times) for name, times in peer_times.items()}
    bare = steps["CaptureShm"] + steps["Scale"] + steps["Jpeg"] + steps["Png"]
    print(f"== {scene} (load average {os.getloadavg()[0]:.1f} at the end)")
    print(f"zandrel-desk screenshot (request to reply, OCR copy on disk): {desk_ms:7.1f} ms median of {len(desk_times)}")
    for name, ms in peer_ms.items():
        print(f"  {name:20s} {ms:7.1f} ms   {ms / desk_ms:5.1f} x slower")
    fastest = min(peer_ms, key=peer_ms.get)
    print(f"  fastest peer: {fastest}, ratio {peer_ms[fastest] / desk_ms:.1f}")
    print(f"  bare steps alone: capture {steps['CaptureShm']:.2f} + scale {steps['Scale']:.2f} + JPEG "
          f"{steps['Jpeg']:.2f} + PNG {steps['Png']:.2f} = {bare:.1f} ms; request / bare = {desk_ms / bare:.2f} "
          "(goal at most 1.5)")
    print(f"  other steps: base64 {steps['Base64']:.2f}, JSON {steps['JsonReply']:.2f}, write copy "
          f"{steps['WriteCopy']:.2f} ms; capture() in-process {steps['CaptureWhole']:.1f} ms")
    print(f"  reply line {shots.sizes['reply']} bytes, PNG copy {shots.sizes['png']} bytes")
    print(f"zandrel-desk zoom (300 × 200 image pixels): {zoom:7.1f} ms median")
    pil = peer_ms["PIL (PNG level 1)"]
    print(f"ROW screenshot, {scene}|{desk_ms:.1f} ms|{pil:.1f} ms (PIL, PNG level 1)|{pil / desk_ms:.1f}|"
          f">= {goal}x faster|{'yes' if pil / desk_ms >= goal else 'no'}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--steps-bench", required=True)
    parser.add_argument("--count", type=int, default=30)
    args = parser.parse_args()
    report("apps on a black desktop", args, 8)
    set_wallpaper()
    report("apps on a photograph-like wallpaper", args, 5)


if __name__ == "__main__":
    main()
