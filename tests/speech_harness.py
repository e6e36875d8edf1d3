"""A private sound server with a microphone fed by synthetic speech, and a driver for the real
zandrel-speech binary, shared by the end-to-end tests and the benchmarks. Standard library only."""

import json
import os
import queue
import shutil
import subprocess
import threading
import time

RATE = 16000                 # samples per second, mono, signed 16-bit little-endian
BYTES_PER_SECOND = RATE * 2
CHUNK = 2048                 # bytes: 1024 samples, 64 ms
VOICE = "en-us+klatt2"       # the espeak-ng voice PocketSphinx understands best


class SetupError(RuntimeError):
    """A component the tests need could not be started; the tests fail, they are not skipped."""


def require(program):
    path = shutil.which(program)
    if not path:
        raise SetupError(f"{program} is not installed (scripts/install-deps installs it)")
    return path


def synthesize(text, directory, name):
    """Speech for text as raw 16 kHz mono samples, converted without dither so that every run
    feeds the same bytes."""
    wav = os.path.join(directory, name + ".wav")
    raw = os.path.join(directory, name + ".raw")
    subprocess.run([require("espeak-ng"), "-v", VOICE, "-w", wav, text], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run([require("sox"), "-D", wav, "-t", "raw", "-r", str(RATE), "-c", "1", "-b", "16",
                    "-e", "signed", raw], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    with open(raw, "rb") as f:
        return f.read()


def to_wav(raw, directory, name):
    """The same samples as a WAV file, for tools that read files."""
    raw_path = os.path.join(directory, name + ".16k.raw")
    wav_path = os.path.join(directory, name + ".16k.wav")
    with open(raw_path, "wb") as f:
        f.write(raw)
    subprocess.run([require("sox"), "-D", "-t", "raw", "-r", str(RATE), "-c", "1", "-b", "16",
                    "-e", "signed", raw_path, wav_path], check=True)
    return wav_path


class SoundServer:
    """A private PulseAudio server. With a microphone its default source is a pipe source whose
    FIFO the Microphone below writes; without one it has only a null sink, whose monitor becomes
    the default source; bare, it has no sink and no source at all."""

    def __init__(self, directory, kind="microphone"):
        self.directory = directory
        self.socket = os.path.join(directory, "pulse.sock")
        self.fifo = os.path.join(directory, "mic.fifo")
        self.home = os.path.join(directory, "home")
        os.makedirs(self.home, mode=0o700, exist_ok=True)
        modules = [f"module-native-protocol-unix auth-anonymous=1 socket={self.socket}"]
        if kind in ("microphone", "monitor"):
            modules.append("module-null-sink sink_name=vsink")
        if kind == "microphone":
            # The module makes the FIFO itself.
            modules.append(f"module-pipe-source source_name=vmic file={self.fifo} format=s16le "
                           f"rate={RATE} channels=1")
        command = [require("pulseaudio"), "-n", "--daemonize=no", "--exit-idle-time=-1",
                   "--use-pid-file=no"]
        for module in modules:
            command += ["-L", module]
        self.log = open(os.path.join(directory, "pulseaudio.log"), "wb")
        env = dict(os.environ, HOME=self.home, XDG_RUNTIME_DIR=self.home,
                   XDG_CONFIG_HOME=os.path.join(self.home, ".config"))
        env.pop("PULSE_SERVER", None)
        self.process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        self.drain = None
        try:
            self._wait_until_up(kind)
            if kind == "microphone":
                # The pipe source reads its FIFO only while something records from it. A listener
                # that never stops keeps it reading, as a real microphone keeps producing sound,
                # so no stale audio waits in the FIFO for the next recording.
                self.drain = subprocess.Popen([require("parec"), "-d", "vmic", "--raw"],
                                              env=self.client_env(), stdin=subprocess.DEVNULL,
                                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except BaseException:
            self.stop()
            raise

    def _wait_until_up(self, kind):
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                break
            if os.path.exists(self.socket) and (kind != "microphone" or os.path.exists(self.fifo)):
                probe = subprocess.run([require("pactl"), "info"], env=self.client_env(),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                if probe.returncode == 0:
                    return
            time.sleep(0.05)
        with open(self.log.name, "rb") as f:
            log = f.read().decode(errors="replace")
        raise SetupError(f"the PulseAudio test server did not start:\n{log}")

    def unload_microphone(self):
        """Takes the pipe source away, as when a USB microphone is unplugged."""
        modules = subprocess.run([require("pactl"), "list", "short", "modules"], env=self.client_env(),
                                 capture_output=True, check=True).stdout.decode()
        for line in modules.splitlines():
            fields = line.split("\t")
            if len(fields) > 1 and fields[1] == "module-pipe-source":
                subprocess.run([require("pactl"), "unload-module", fields[0]], env=self.client_env(),
                               check=True)
                return
        raise SetupError(f"the test server has no pipe source to unload:\n{modules}")

    def kill(self):
        """Ends the server at once, as a crash would."""
        self.process.kill()
        self.process.wait()

    def client_env(self):
        env = dict(os.environ, PULSE_SERVER=f"unix:{self.socket}", HOME=self.home)
        env.pop("PULSE_SINK", None)
        env.pop("PULSE_SOURCE", None)
        return env

    def stop(self):
        if self.drain and self.drain.poll() is None:
            self.drain.kill()
            self.drain.wait()
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()


class Microphone(threading.Thread):
    """Writes the server's FIFO in real time, as a microphone would: silence, and speech when
    asked to say something. The pipe source is not paced by itself."""

    def __init__(self, fifo):
        super().__init__(daemon=True)
        self.fifo = fifo
        self.pending = queue.Queue()
        self.stopping = threading.Event()
        self.said = threading.Event()
        self.speech_started_at = None
        self.speech_ended_at = None
        self.start()

    def say(self, raw):
        """Queues speech; the time its last sample went out is speech_ended_at."""
        self.said.clear()
        raw = raw + b"\0" * (-len(raw) % CHUNK)
        self.pending.put(raw)

    def wait_said(self, timeout):
        if not self.said.wait(timeout):
            raise AssertionError("the microphone did not finish speaking in time")

    def stop(self):
        self.stopping.set()
        self.join(timeout=5)

    def run(self):
        # Non-blocking, so that sound nobody takes is lost, as it is with a real microphone;
        # writes of one chunk are smaller than the pipe's atomic size, so none is torn.
        fd = os.open(self.fifo, os.O_WRONLY | os.O_NONBLOCK)
        try:
            speech = b""
            speaking = False
            due = time.monotonic()
            while not self.stopping.is_set():
                if not speech:
                    try:
                        speech = self.pending.get_nowait()
                        speaking = True
                        self.speech_started_at = None
                    except queue.Empty:
                        pass
                delay = due - time.monotonic()
                if delay > 0:
                    time.sleep(delay)
                if speech:
                    if self.speech_started_at is None:
                        self.speech_started_at = time.monotonic()
                    chunk, speech = speech[:CHUNK], speech[CHUNK:]
                else:
                    chunk = b"\0" * CHUNK
                try:
                    os.write(fd, chunk)
                except BlockingIOError:
                    pass
                except BrokenPipeError:
                    break  # the pipe source is gone: the microphone was unplugged
                due += CHUNK / BYTES_PER_SECOND
                if speaking and not speech:
                    speaking = False
                    self.speech_ended_at = time.monotonic()
                    self.said.set()
        finally:
            os.close(fd)


class Dictation:
    """The real zandrel-speech binary, driven as the host drives it: event lines with the time
    each arrived, commands on standard input, its exit status and its standard error."""

    def __init__(self, binary, env, endpoint_ms):
        self.process = subprocess.Popen([binary, str(endpoint_ms)], env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.started_at = time.monotonic()
        self.events = []          # (arrival time, event)
        self.raw_lines = []
        self.changed = threading.Condition()
        self.stderr = b""
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.error_reader = threading.Thread(target=self._read_errors, daemon=True)
        self.error_reader.start()

    def _read(self):
        for line in self.process.stdout:
            now = time.monotonic()
            with self.changed:
                self.raw_lines.append(line)
                try:
                    self.events.append((now, json.loads(line)))
                except ValueError:
                    self.events.append((now, {"unparsable": line.decode(errors="replace")}))
                self.changed.notify_all()
        with self.changed:
            self.changed.notify_all()

    def _read_errors(self):
        self.stderr = self.process.stderr.read()

    def wait_for(self, predicate, timeout, what):
        """Waits until predicate(events) holds; fails with what was seen."""
        with self.changed:
            if not self.changed.wait_for(lambda: predicate([e for _, e in self.events]), timeout):
                raise AssertionError(f"no {what} within {timeout} s; events: {self.plain_events()}")

    def send(self, line):
        self.process.stdin.write(line.encode() + b"\n")
        self.process.stdin.flush()

    def close_input(self):
        self.process.stdin.close()

    def wait_exit(self, timeout):
        try:
            status = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise AssertionError(f"did not exit within {timeout} s; events: {self.plain_events()}")
        self.reader.join(timeout=5)
        self.error_reader.join(timeout=5)
        return status

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def plain_events(self):
        with self.changed:
            return [e for _, e in self.events]

    def times(self, predicate):
        with self.changed:
            return [t for t, e in self.events if predicate(e)]


def is_partial(event):
    return event.get("partial") is True


def is_final(event):
    return event.get("partial") is False


def voice_end(raw, threshold=300):
    """Seconds from the start of raw to the end of its last sample louder than threshold."""
    for index in range(len(raw) - 2, -1, -2):
        if abs(int.from_bytes(raw[index:index + 2], "little", signed=True)) > threshold:
            return (index + 2) / BYTES_PER_SECOND
    return 0.0


def words(text):
    return [w for w in "".join(c.lower() if c.isalnum() or c == "'" else " " for c in text).split()]
