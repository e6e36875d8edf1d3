"""A private PipeWire session for tests: its own runtime folder (mode 0700) and session bus, a PipeWire
daemon and WirePlumber in it, and helpers that start the test video source and the frame probe there.
Anything that does not come up fails the test loudly."""

import json
import os
import queue
import select
import shutil
import signal
import subprocess
import tempfile
import threading
import time


def _env_without_pipewire_settings(runtime, bus):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith('PIPEWIRE_') and k not in ('WAYLAND_DISPLAY', 'DISPLAY')}
    env['XDG_RUNTIME_DIR'] = runtime
    env['DBUS_SESSION_BUS_ADDRESS'] = bus
    return env


class PipeWireSession:
    def __init__(self):
        self.runtime = tempfile.mkdtemp(prefix='zandrel-pipewire-')
        os.chmod(self.runtime, 0o700)
        self.bus_process = subprocess.Popen(
            ['dbus-daemon', '--session', '--nofork', '--print-address=1'],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        ready, _, _ = select.select([self.bus_process.stdout], [], [], 10)
        if not ready:
            raise RuntimeError('the session bus did not start')
        self.bus = self.bus_process.stdout.readline().strip()
        self.env = _env_without_pipewire_settings(self.runtime, self.bus)
        self.daemon = None
        self.wireplumber = None
        self.children = []
        self.log = open(os.path.join(self.runtime, 'daemon.log'), 'ab')
        self.start_daemon()

    def start_daemon(self):
        log = self.log
        self.daemon = subprocess.Popen(['pipewire'], env=self.env, stdout=log, stderr=log)
        socket = os.path.join(self.runtime, 'pipewire-0')
        self._wait(lambda: os.path.exists(socket), 'the PipeWire daemon did not make its socket')
        self.wireplumber = subprocess.Popen(['wireplumber'], env=self.env, stdout=log, stderr=log)
        # WirePlumber is ready when it has registered itself as the session manager's client.
        self._wait(lambda: b'WirePlumber' in self._dump(), 'WirePlumber did not join the PipeWire daemon')

    def _dump(self):
        try:
            return subprocess.run(['pw-dump', '--no-colors'], env=self.env, capture_output=True, timeout=5).stdout
        except subprocess.TimeoutExpired:
            return b''

    @staticmethod
    def _wait(done, failure, limit=15.0):
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            if done():
                return
            time.sleep(0.05)
        raise RuntimeError(failure)

    def kill_daemon(self):
        for process in (self.wireplumber, self.daemon):
            process.kill()
            process.wait()
        # The daemon leaves its socket and lock behind when killed; a new one takes them over.

    def freeze(self, frozen):
        self.daemon.send_signal(signal.SIGSTOP if frozen else signal.SIGCONT)

    def source(self, *args):
        source = TestSource(self.env, list(args))
        self.children.append(source)
        return source

    def probe(self, *args):
        probe = Probe(self.env, list(args))
        self.children.append(probe)
        return probe

    def close(self):
        for child in self.children:
            child.close()
        for process in (self.wireplumber, self.daemon, self.bus_process):
            if process and process.poll() is None:
                process.send_signal(signal.SIGCONT)
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.bus_process.stdout.close()
        self.log.close()
        shutil.rmtree(self.runtime, ignore_errors=True)


class _Lines:
    """Reads a child's output lines in a thread, so that every read can have a time limit."""

    def __init__(self, stream):
        self.lines = queue.Queue()
        self.seen = []
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for line in stream:
            self.lines.put(line.rstrip('\n'))
        self.lines.put(None)

    def next(self, limit):
        try:
            line = self.lines.get(timeout=limit)
        except queue.Empty:
            raise AssertionError(f'no line within {limit} s')
        if line is None:
            raise AssertionError('the program ended')
        self.seen.append(line)
        return line

    def drain(self):
        while True:
            try:
                line = self.lines.get_nowait()
            except queue.Empty:
                return self.seen
            if line is not None:
                self.seen.append(line)


class TestSource:
    """The video source of known colours (tests/pipewire_source.cc)."""

    def __init__(self, env, args):
        self.process = subprocess.Popen([os.environ['ZANDREL_PIPEWIRE_SOURCE']] + args, env=env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.output = _Lines(self.process.stdout)
        deadline = time.monotonic() + 10
        line = ''
        while not line.startswith('node '):
            line = self.output.next(max(deadline - time.monotonic(), 0.01))
        self.node = int(line.split()[1])

    def events(self):
        return list(self.output.drain())

    def wait_for(self, event, limit=5.0, after=0):
        """Waits until the source has said `event` more than `after` times in all."""
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            if self.events().count(event) > after:
                return
            time.sleep(0.02)
        raise AssertionError(f'the source did not say {event!r} within {limit} s: {self.events()}')

    def colour(self, rgb):
        self.process.stdin.write(f'colour {rgb:06x}\n')
        self.process.stdin.flush()

    def close(self):
        if self.process.poll() is None:
            try:
                self.process.stdin.close()
                self.process.wait(5)
            except (subprocess.TimeoutExpired, BrokenPipeError):
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()


class Probe:
    """The frame reader in a program of its own (tests/pipewire_probe.cc)."""

    def __init__(self, env, args):
        self.process = subprocess.Popen([os.environ['ZANDREL_PIPEWIRE_PROBE']] + args, env=env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        text=True)
        self.output = _Lines(self.process.stdout)

    def ask(self, line, limit=30.0):
        self.process.stdin.write(line + '\n')
        self.process.stdin.flush()
        return json.loads(self.output.next(limit))

    def frame(self, node, limit_ms, points=(), wait=None):
        text = ' '.join(f'{x},{y}' for x, y in points)
        return self.ask(f'frame {node} {limit_ms} {text}', wait or limit_ms / 1000 + 10)

    def warm(self, node):
        return self.ask(f'warm {node}')['warm']

    def forget(self, node):
        return self.ask(f'forget {node}')

    def stderr(self):
        """Ends the probe and returns what it wrote on standard error."""
        self.process.stdin.close()
        self.process.wait(10)
        return self.process.stderr.read()

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for stream in (self.process.stdin, self.process.stdout, self.process.stderr):
            stream.close()
