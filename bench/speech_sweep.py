#!/usr/bin/python3
"""Decoder settings against speed and word errors: each setting decodes the same espeak-ng
sentences with speech_decode_bench (the dictation recognizer fed as fast as it takes audio) and
prints the CPU real-time factor and the word error rate, so that a setting is chosen from the
curve rather than from one point. The benchmark's five sentences come first; the others are held
out, so that a setting that only suits those five shows up.

usage: speech_sweep.py PATH-TO-speech_decode_bench [SETTING]...
  SETTING: decoder options separated by spaces, e.g. "-beam 1e-40 -pbeam 1e-40"; "defaults" is
  PocketSphinx's own defaults and "dictation" the settings dictation ships with. Without any,
  a built-in list is tried."""

import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from speech_harness import synthesize, words  # noqa: E402
from speech_bench import SENTENCES, edit_distance  # noqa: E402

HELD_OUT = [
    "call my sister and ask her when she will arrive",
    "schedule a meeting with the team for next monday morning",
    "how far is it from here to the airport",
    "add eggs cheese and coffee to my shopping list",
    "set an alarm for six thirty in the morning",
    "read me the last message from my boss",
    "what is the capital of france",
    "play some music in the living room",
    "send an email to john about the report",
    "cancel my appointment with the doctor on friday",
]

DEFAULT_SWEEP = [
    "defaults",
    "dictation",
    "-maxhmmpf 10000",
    "-maxhmmpf 3000",
    "-beam 1e-40 -pbeam 1e-40",
    "-beam 1e-35 -pbeam 1e-35",
    "-beam 1e-30 -pbeam 1e-30",
    "-wbeam 1e-20 -lpbeam 1e-30",
    "-topn 2",
    "-ds 2",
    "-pl_window 10",
    "-remove_noise no",
    "-fwdflat no",
]


def decode(bench, setting, raws):
    arguments = [bench]
    if setting == "defaults":
        arguments.append("--decoder-defaults")
    elif setting != "dictation":
        arguments += setting.split()
    done = subprocess.run(arguments + raws, capture_output=True, check=True)
    return [json.loads(line) for line in done.stdout.decode().splitlines()]


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    bench = os.path.abspath(sys.argv[1])
    settings = sys.argv[2:] or DEFAULT_SWEEP
    sentences = SENTENCES + HELD_OUT
    with tempfile.TemporaryDirectory(prefix="zandrel-speech-sweep-") as directory:
        raws = []
        for index, sentence in enumerate(sentences):
            synthesize(sentence, directory, f"s{index}")
            raws.append(os.path.join(directory, f"s{index}.raw"))
        total_words = sum(len(words(s)) for s in sentences)
        bench_words = sum(len(words(s)) for s in SENTENCES)
        print(f"{'setting':44} {'cpu rtf':>8} {'WER':>6} {'bench WER':>9} {'held-out WER':>12}")
        for setting in settings:
            rows = decode(bench, setting, raws)
            failed = [r for r in rows if "error" in r]
            if failed:
                print(f"{setting:44} the decoder did not load: {failed[0]['error']}", flush=True)
                continue
            errors = [edit_distance(words(s), words(r.get("text", ""))) for s, r in zip(sentences, rows)]
            cpu = sum(r["cpuMs"] for r in rows) / 1000 / sum(r["audioSeconds"] for r in rows)
            bench_errors = sum(errors[:len(SENTENCES)])
            print(f"{setting:44} {cpu:8.3f} {sum(errors) / total_words:6.1%} "
                  f"{bench_errors / bench_words:9.1%} "
                  f"{(sum(errors) - bench_errors) / (total_words - bench_words):12.1%}", flush=True)
    print(f"load average: {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
    return 0


if __name__ == "__main__":
    sys.exit(main())
