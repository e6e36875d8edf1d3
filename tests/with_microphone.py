#!/usr/bin/python3
"""Runs a command with a private PulseAudio server whose microphone speaks on request, for tests
written in other languages.

usage: with_microphone.py -- COMMAND...

The command gets PULSE_SERVER pointing at the server, ZANDREL_TEST_SAY naming a FIFO (each line
written to it makes the microphone say the test sentence once) and ZANDREL_TEST_SENTENCE. Exits
with the command's status, or 125 when the server cannot be started."""

import os
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from speech_harness import Microphone, SetupError, SoundServer, synthesize

SENTENCE = "open the calculator and tell me the weather for tomorrow"


def serve_requests(fifo, microphone, speech):
    # Reopened after each writer closes, so every test can ask as often as it likes.
    while True:
        with open(fifo, "rb") as requests:
            for _ in requests:
                microphone.say(speech)


def main():
    command = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else sys.argv[1:]
    if not command:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory(prefix="zandrel-microphone-") as directory:
        try:
            server = SoundServer(directory, "microphone")
        except SetupError as error:
            print(f"with_microphone: {error}", file=sys.stderr)
            sys.exit(125)
        microphone = Microphone(server.fifo)
        try:
            speech = synthesize(SENTENCE, directory, "sentence")
            fifo = os.path.join(directory, "say.fifo")
            os.mkfifo(fifo)
            threading.Thread(target=serve_requests, args=(fifo, microphone, speech), daemon=True).start()
            env = dict(server.client_env(), ZANDREL_TEST_SAY=fifo, ZANDREL_TEST_SENTENCE=SENTENCE)
            status = subprocess.run(command, env=env).returncode
        finally:
            microphone.stop()
            server.stop()
    sys.exit(status)


if __name__ == "__main__":
    main()
