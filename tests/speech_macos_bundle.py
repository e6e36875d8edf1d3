#!/usr/bin/python3
"""The macOS property list and entitlement of zandrel-speech hold exactly their agreed values: the
platform kills a command-line tool that uses the microphone or speech recognition without its own
usage texts, and the hardened runtime blocks audio input without the entitlement.

usage: speech_macos_bundle.py PATH-TO-speech/macos"""

import os
import plistlib
import sys

EXPECTED_INFO = {
    "CFBundleIdentifier": "com.zandrel.desktop.speech",
    "CFBundleName": "Zandrel Desktop Dictation",
    "NSMicrophoneUsageDescription":
        "Zandrel Desktop listens while you dictate a message or talk to a bot on a call.",
    "NSSpeechRecognitionUsageDescription":
        "Zandrel Desktop turns what you say into text for your messages and calls.",
}
EXPECTED_ENTITLEMENTS = {"com.apple.security.device.audio-input": True}


def main():
    directory = sys.argv[1]
    failed = 0
    for name, expected in (("Info.plist", EXPECTED_INFO), ("zandrel-speech.entitlements", EXPECTED_ENTITLEMENTS)):
        with open(os.path.join(directory, name), "rb") as f:
            found = plistlib.load(f)
        if found == expected:
            print(f"PASS {name}")
        else:
            failed += 1
            print(f"FAIL {name}: {found!r} differs from {expected!r}")
    print(f"{2 - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
