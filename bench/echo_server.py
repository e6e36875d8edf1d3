"""A minimal JSON-lines echo server in Python's standard library: the reference the tool server's
round trip is compared with."""

import json
import sys


def main():
    out = sys.stdout
    out.write(json.dumps({"ready": True}, separators=(",", ":")) + "\n")
    out.flush()
    for line in sys.stdin:
        line = line.rstrip("\r\n")
        if not line:
            continue
        try:
            request = json.loads(line)
        except ValueError:
            continue
        if not isinstance(request, dict):
            continue
        reply = {"id": request.get("id"), "ok": True, "result": "pong"}
        out.write(json.dumps(reply, separators=(",", ":")) + "\n")
        out.flush()


main()
