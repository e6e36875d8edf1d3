"""Drives a zandrel-desk binary through its standard input and output, as the host does."""

import json
import os
import select
import subprocess
import time


def desk_binary():
    return os.environ.get("ZANDREL_DESK", os.path.join(os.path.dirname(__file__), "..", "build", "zandrel-desk"))


class Desk:
    def __init__(self, *args, env=None):
        self.proc = subprocess.Popen([desk_binary(), *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, env=env)
        self.buffer = b""
        self.next_id = 1

    def write(self, data: bytes):
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def read_line(self, timeout=10.0):
        """The next line of standard output without its line feed, or None at end of output."""
        deadline = time.monotonic() + timeout
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError(f"no line within {timeout} s; have {self.buffer[:200]!r}")
            ready, _, _ = select.select([self.proc.stdout], [], [], left)
            if ready:
                chunk = os.read(self.proc.stdout.fileno(), 1 << 20)
                if not chunk:
                    if self.buffer:
                        line, self.buffer = self.buffer, b""
                        return line
                    return None
                self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line

    def ready(self):
        line = self.read_line()
        assert json.loads(line) == {"ready": True}, line
        return self

    def call(self, op, timeout=30.0, **args):
        """Sends one request and returns the whole reply object."""
        request_id = self.next_id
        self.next_id += 1
        self.write((json.dumps({"id": request_id, "op": op, "args": args}) + "\n").encode())
        reply = json.loads(self.read_line(timeout))
        assert reply["id"] == request_id, reply
        return reply

    def result(self, op, timeout=30.0, **args):
        """Sends one request and returns its result, failing when the tool failed."""
        reply = self.call(op, timeout, **args)
        if not reply["ok"]:
            raise AssertionError(f"{op} failed: {reply['error']}")
        return reply["result"]

    def close(self, timeout=10.0):
        """Closes standard input and returns (exit status, remaining output, standard error)."""
        if not self.proc.stdin.closed:
            self.proc.stdin.close()
        try:
            self.proc.wait(timeout)
        finally:
            if self.proc.poll() is None:
                self.proc.kill()
                self.proc.wait()
        rest = self.buffer + self.proc.stdout.read()
        err = self.proc.stderr.read()
        self.proc.stdout.close()
        self.proc.stderr.close()
        return self.proc.returncode, rest, err

    def finish(self, status=0):
        """Closes standard input and fails unless the program then exits with that status and wrote
        nothing to standard error (the sanitizer build reports leaks and crashes there at exit)."""
        code, _, err = self.close()
        if (code, err) != (status, b""):
            raise AssertionError(f"zandrel-desk ended with status {code} (expected {status}) and standard error "
                                 f"{err.decode(errors='replace')[:2000]!r}")

    def __enter__(self):
        return self.ready()

    def __exit__(self, exc_type, *exc):
        if self.proc.stdout.closed:
            return
        if exc_type is not None:
            # The test has failed already: end the program without hiding why.
            self.close()
            return
        self.finish()


class Probe:
    """The accessibility-layer probe (tests/ax_probe.cc, named by ZANDREL_AX_PROBE): one JSON request
    per line."""

    def __init__(self):
        self.proc = subprocess.Popen([os.environ["ZANDREL_AX_PROBE"]], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)

    def ask(self, **request):
        self.proc.stdin.write(json.dumps(request) + "\n")
        self.proc.stdin.flush()
        return json.loads(self.proc.stdout.readline())

    def at(self, pid, role, x, y, text=""):
        """The probe's id of the control of that role whose frame holds the screen point, or None."""
        return self.ask(op="find", pid=pid, role=role, text=text, x=x, y=y).get("id")

    def value(self, element):
        return self.ask(op="get", id=element, attribute="AXValue")["value"]

    def close(self):
        """Ends the probe and returns what it wrote to standard error."""
        self.proc.stdin.close()
        self.proc.wait(10)
        err = self.proc.stderr.read()
        self.proc.stdout.close()
        self.proc.stderr.close()
        return err
