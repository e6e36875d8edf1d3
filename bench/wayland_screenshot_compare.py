"""A full "screenshot" request through zandrel-desk on sway (the JPEG reply and the full-resolution
PNG copy on disk) next to grim writing a PNG of the same output, in the same run, interleaved: grim
at its default compression (the peer the goal is about) and at level 1 (its fastest).

Run through bench/wayland_screenshot_compare.sh, which starts headless sway at 1920 × 1080 with apps."""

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

COUNT = int(os.environ.get("COUNT", "30"))


def timed(run):
    start = time.perf_counter()
    run()
    return (time.perf_counter() - start) * 1000


def output_name():
    outputs = json.loads(subprocess.run(["swaymsg", "--raw", "-t", "get_outputs"], check=True,
                                        capture_output=True, text=True).stdout)
    return next(o["name"] for o in outputs if o["active"])


def desk_shot(desk, sizes):
    def run():
        line = desk.call("screenshot", timeout=30)
        assert line["ok"], line.get("error")
        path = line["result"]["ocrFile"]
        sizes["png"] = os.path.getsize(path)
        os.unlink(path)
    return run


def grim(output, path, level=None):
    argv = ["grim", "-o", output, "-t", "png"] + (["-l", str(level)] if level is not None else []) + [path]

    def run():
        subprocess.run(argv, check=True, capture_output=True)
    return run


def set_wallpaper(workdir):
    """A photograph-like background (fractal plasma), far harder to compress than flat colour. sway's
    wallpaper helper runs as sway's user, so the picture must be readable by it."""
    path = os.path.join(workdir, "plasma.png")
    subprocess.run(["convert", "-size", "1920x1080", "-seed", "7", "plasma:fractal", path], check=True)
    os.chmod(workdir, 0o755)
    os.chmod(path, 0o644)
    subprocess.run(["swaymsg", f"output * bg {path} fill"], check=True, capture_output=True)
    time.sleep(1.5)


def report(scene, workdir):
    output = output_name()
    peers = {"grim (PNG, its default level)": grim(output, os.path.join(workdir, "grim.png")),
             "grim -l 1 (PNG, fastest level)": grim(output, os.path.join(workdir, "grim1.png"), 1)}
    sizes = {}
    with Desk() as desk:
        ours = desk_shot(desk, sizes)
        for run in [ours] * 3 + list(peers.values()):
            run()  # warm-up: the connection, shared memory, caches
        desk_times, peer_times = [], {name: [] for name in peers}
        for _ in range(COUNT):
            desk_times.append(timed(ours))
            for name, run in peers.items():
                peer_times[name].append(timed(run))
    desk_ms = statistics.median(desk_times)
    print(f"== {scene} (load average {os.getloadavg()[0]:.1f} at the end)")
    print(f"zandrel-desk screenshot (request to reply, PNG copy on disk, {sizes['png']} bytes): "
          f"{desk_ms:7.1f} ms median of {COUNT}")
    for name, times in peer_times.items():
        ms = statistics.median(times)
        size = os.path.getsize(os.path.join(workdir, "grim.png" if "default" in name else "grim1.png"))
        print(f"  {name:32s} {ms:7.1f} ms ({size} bytes)  ours / peer {desk_ms / ms:5.2f}")
    grim_ms = statistics.median(peer_times["grim (PNG, its default level)"])
    ratio = desk_ms / grim_ms
    print(f"ROW screenshot on sway, {scene}|{desk_ms:.1f} ms|{grim_ms:.1f} ms (grim, PNG)|{ratio:.2f}|"
          f"<= 1x grim|{'yes' if ratio <= 1 else 'no'}")


def main():
    workdir = tempfile.mkdtemp(prefix="zandrel-bench-")
    # Floating, as windows stand on other desktops: tiled, they would cover every pixel of the background.
    subprocess.run(["swaymsg", "[app_id=.] floating enable"], check=True, capture_output=True)
    time.sleep(1)
    try:
        report("apps on sway's plain background", workdir)
        set_wallpaper(workdir)
        report("apps on a photograph-like wallpaper", workdir)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
