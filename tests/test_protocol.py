"""What only the real binary shows of the line protocol: framing on a real pipe, big lines, and end of
input. Requests and replies themselves are covered by the unit tests of handle()."""

import json
import subprocess
import unittest

from deskclient import Desk, desk_binary


class Protocol(unittest.TestCase):
    def test_malformed_lines_get_no_reply_and_do_not_disturb_the_next(self):
        desk = Desk().ready()
        junk = [b"\n", b"[1,2]\n", b"hello\n", b"\xff\xfe{\"op\":\"ping\"}\n", b"{\"op\":\"ping\"\n",
                b"{\"id\":0,\"op\":\"ping\"}\0junk\n", b"[" * 100000 + b"\n",
                b"{\"id\":" + b"[" * 5000 + b"]" * 5000 + b",\"op\":\"ping\"}\n"]
        for line in junk:
            desk.write(line)
        desk.write(b'{"id":1,"op":"ping"}\r\n')
        self.assertEqual(json.loads(desk.read_line()), {"id": 1, "ok": True, "result": "pong"})
        status, rest, err = desk.close()
        self.assertEqual((status, rest, err), (0, b"", b""))

    def test_big_lines(self):
        with Desk() as desk:
            desk.write(b'{"id":"big","op":"ping","args":{"pad":"' + b"x" * 10_000_000 + b'"}}\n')
            self.assertEqual(json.loads(desk.read_line()), {"id": "big", "ok": True, "result": "pong"})
            # A hundred megabytes of junk is read through in one pass; the limit only catches a hang.
            chunk = b"j" * (1 << 20)
            for _ in range(100):
                desk.write(chunk)
            desk.write(b'\n{"id":"after","op":"ping"}\n')
            self.assertEqual(json.loads(desk.read_line(timeout=30)), {"id": "after", "ok": True, "result": "pong"})

    def test_end_of_input_after_requests_answers_them_all_then_exits_zero(self):
        lines = b"".join(b'{"id":%d,"op":"ping"}\n' % i for i in range(200)) + b'{"id":200,"op":"ping"}'
        done = subprocess.run([desk_binary()], input=lines, capture_output=True, timeout=20)
        self.assertEqual(done.returncode, 0)
        self.assertEqual(done.stderr, b"")
        replies = done.stdout.decode().splitlines()
        self.assertEqual(replies[0], '{"ready":true}')
        self.assertEqual([json.loads(r)["id"] for r in replies[1:]], list(range(201)))

    def test_no_input_at_all(self):
        done = subprocess.run([desk_binary()], stdin=subprocess.DEVNULL, capture_output=True, timeout=20)
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, b'{"ready":true}\n', b""))


if __name__ == "__main__":
    unittest.main()
