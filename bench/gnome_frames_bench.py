"""Frames of a headless Mutter's screen cast through the PipeWire frame reader (tests/pipewire_probe.cc):
the first frame of a new reader (connection, negotiation, first buffer), the first frame of a reader
already connected (negotiation and first buffer), and warm frames; then what Mutter offers on its node's
port (formats, buffers, metas). Run by bench/gnome_frames_bench.sh."""

import json
import os
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests'))
from pipewire_session import Mutter, PipeWireSession  # noqa: E402


def figures(name, values):
    values = sorted(values)
    p95 = values[min(len(values) - 1, int(len(values) * 0.95))]
    print(f'{name:55} median {statistics.median(values):8.3f} ms   p95 {p95:8.3f} ms   (n={len(values)})')


def offered(session, node):
    dump = json.loads(subprocess.run(['pw-dump', '--no-colors'], env=session.env, capture_output=True).stdout)
    for item in dump:
        if item['type'].endswith(':Port') and item['info']['props'].get('node.id') == node:
            params = item['info'].get('params', {})
            return {key: params.get(key) for key in ('EnumFormat', 'Format', 'Buffers', 'Meta')}
    return None


def main():
    size = sys.argv[1] if len(sys.argv) > 1 else '1920x1080'
    session = PipeWireSession()
    mutter = Mutter(session, size)
    try:
        node, _ = mutter.cast(mutter.connectors()[0])
        first = []
        for _ in range(10):
            probe = session.probe()
            answer = probe.frame(node, 5000)
            if 'error' in answer:
                raise SystemExit(answer['error'])
            first.append(answer['ms'])
            probe.stderr()  # ends it the way a program ends, giving its buffers back
        probe = session.probe()
        probe.frame(node, 5000)
        again = []
        for _ in range(10):
            probe.forget(node)
            again.append(probe.frame(node, 5000)['ms'])
        warm = [probe.frame(node, 5000)['ms'] for _ in range(200)]
        held = offered(session, node)
        # With the pointer painted in, each move makes Mutter send a new buffer: the frame after one
        # copies it out of the held buffer.
        painted, desktop = mutter.cast(mutter.connectors()[0], cursor_mode=1)
        width, height = (int(n) for n in size.split('x'))
        probe.frame(painted, 5000)
        fresh = []
        import time
        for i in range(60):
            mutter.move_pointer(desktop, 100 + (i * 37) % (width - 200), 100 + (i * 23) % (height - 200))
            time.sleep(0.05)
            fresh.append(probe.frame(painted, 5000)['ms'])
        print(f'Mutter virtual monitor {size}, node {node}')
        figures('first frame of a new reader (connect + negotiate)', first)
        figures('first frame of a connected reader (negotiate)', again)
        figures('warm frame, nothing new (the picture copied before)', warm)
        figures('warm frame after a pointer move (copied from the buffer)', fresh)
        print("what Mutter's port holds while linked:")
        for key, value in (held or {}).items():
            print(f'  {key}: {json.dumps(value)}')
    finally:
        mutter.close()
        session.close()


if __name__ == '__main__':
    main()
