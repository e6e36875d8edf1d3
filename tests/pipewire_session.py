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
        try:
            self.start_daemon()
        except BaseException:
            self.close()
            raise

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

    def probe(self, *args, env=None):
        probe = Probe(dict(self.env, **(env or {})), list(args))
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

    def resize(self, width, height):
        self.process.stdin.write(f'size {width}x{height}\n')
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


class Mutter:
    """Headless Mutter in the session (its virtual monitor named by size), with the screen-cast and
    remote-desktop sessions made over D-Bus as the GNOME backend makes them."""

    def __init__(self, session, size='1280x720'):
        from gi.repository import Gio, GLib
        self.Gio, self.GLib = Gio, GLib
        self.session = session
        self.process = subprocess.Popen(
            ['mutter', '--headless', '--wayland', '--no-x11', '--virtual-monitor', size],
            env=session.env, stdout=session.log, stderr=session.log)
        self.bus = Gio.DBusConnection.new_for_address_sync(
            session.bus, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        self.streams = {}  # the screen-cast stream of each remote-desktop session
        names = ('org.gnome.Mutter.ScreenCast', 'org.gnome.Mutter.RemoteDesktop', 'org.gnome.Mutter.DisplayConfig')
        try:
            session._wait(lambda: all(self._owned(n) for n in names), 'Mutter did not take its D-Bus names', 30)
        except BaseException:
            self.close()
            raise

    def _owned(self, name):
        if self.process.poll() is not None:
            raise RuntimeError(f'Mutter ended with status {self.process.returncode}')
        reply = self.bus.call_sync('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus',
                                   'NameHasOwner', self.GLib.Variant('(s)', (name,)), None,
                                   self.Gio.DBusCallFlags.NONE, 5000, None)
        return reply.unpack()[0]

    def _call(self, name, path, interface, method, args=None, reply='()'):
        return self.bus.call_sync(name, path, interface, method, args, self.GLib.VariantType(reply),
                                  self.Gio.DBusCallFlags.NONE, 5000, None).unpack()

    def connectors(self):
        """The connectors of the monitors DisplayConfig lists."""
        state = self._call('org.gnome.Mutter.DisplayConfig', '/org/gnome/Mutter/DisplayConfig',
                           'org.gnome.Mutter.DisplayConfig', 'GetCurrentState', None,
                           '(ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv})')
        return [monitor[0][0] for monitor in state[1]]

    def cast(self, connector='', cursor_mode=0):
        """Starts a remote-desktop session with a screen cast of the monitor; returns (node, session path).
        cursor_mode 1 paints the pointer into the frames."""
        GLib = self.GLib
        (desktop,) = self._call('org.gnome.Mutter.RemoteDesktop', '/org/gnome/Mutter/RemoteDesktop',
                                'org.gnome.Mutter.RemoteDesktop', 'CreateSession', None, '(o)')
        (session_id,) = self._call('org.gnome.Mutter.RemoteDesktop', desktop, 'org.freedesktop.DBus.Properties',
                                   'Get', GLib.Variant('(ss)', ('org.gnome.Mutter.RemoteDesktop.Session', 'SessionId')),
                                   '(v)')
        (cast,) = self._call('org.gnome.Mutter.ScreenCast', '/org/gnome/Mutter/ScreenCast',
                             'org.gnome.Mutter.ScreenCast', 'CreateSession',
                             GLib.Variant('(a{sv})', ({'remote-desktop-session-id': GLib.Variant('s', session_id)},)),
                             '(o)')
        (stream,) = self._call('org.gnome.Mutter.ScreenCast', cast, 'org.gnome.Mutter.ScreenCast.Session',
                               'RecordMonitor',
                               GLib.Variant('(sa{sv})', (connector, {'cursor-mode': GLib.Variant('u', cursor_mode)})),
                               '(o)')
        self.streams[desktop] = stream
        nodes = []
        loop = GLib.MainLoop()

        def added(_bus, _sender, _path, _interface, _signal, parameters):
            nodes.append(parameters.unpack()[0])
            loop.quit()

        subscription = self.bus.signal_subscribe('org.gnome.Mutter.ScreenCast', 'org.gnome.Mutter.ScreenCast.Stream',
                                                 'PipeWireStreamAdded', stream, None,
                                                 self.Gio.DBusSignalFlags.NONE, added)
        self._call('org.gnome.Mutter.RemoteDesktop', desktop, 'org.gnome.Mutter.RemoteDesktop.Session', 'Start')
        GLib.timeout_add(10000, loop.quit)
        loop.run()
        self.bus.signal_unsubscribe(subscription)
        if not nodes:
            raise RuntimeError('Mutter announced no PipeWire stream within 10 s')
        return nodes[0], desktop

    def move_pointer(self, desktop, x, y):
        """Moves the pointer to (x, y) of the session's screen-cast stream."""
        self._call('org.gnome.Mutter.RemoteDesktop', desktop, 'org.gnome.Mutter.RemoteDesktop.Session',
                   'NotifyPointerMotionAbsolute', self.GLib.Variant('(sdd)', (self.streams[desktop], x, y)))

    def stop(self, desktop):
        self._call('org.gnome.Mutter.RemoteDesktop', desktop, 'org.gnome.Mutter.RemoteDesktop.Session', 'Stop')

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.bus.close_sync(None)
