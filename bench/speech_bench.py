#!/usr/bin/python3
"""Dictation benchmark: zandrel-speech next to pocketsphinx_continuous on the same five espeak-ng
sentences, in the same run. For every sentence it measures

  - the recognizer's real-time factor: decoding time over audio time, with the audio handed over
    as fast as it is taken (speech_decode_bench), and the peer's decoding from its own log;
  - the whole program streaming from a private PulseAudio server in real time with a 1500 ms
    end-point: time from the end of speech to the final event, and from the moment the end-point
    fires (1.5 s after the last partial) to the final event;
  - word error rates of both against the sentence.

usage: speech_bench.py PATH-TO-zandrel-speech PATH-TO-speech_decode_bench"""

import json
import os
import re
import resource
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from speech_harness import (BYTES_PER_SECOND, Dictation, Microphone, SoundServer, is_final, is_partial,
                            require, synthesize, to_wav, voice_end, words)

SENTENCES = [
    "open the calculator and tell me the weather for tomorrow",
    "please send a message to my brother saying i will be late",
    "what time does the next train leave for the city",
    "remind me to buy milk and bread on the way home",
    "turn off the lights in the kitchen and lock the front door",
]
ENDPOINT_MS = 1500


def edit_distance(reference, hypothesis):
    row = list(range(len(hypothesis) + 1))
    for i, r in enumerate(reference, 1):
        previous, row[0] = row[0], i
        for j, h in enumerate(hypothesis, 1):
            previous, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, previous + (r != h))
    return row[-1]


def peer(wav):
    """pocketsphinx_continuous on the file: its text, its wall and CPU time, and the time of its
    decoding passes from its own log."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    started = time.monotonic()
    done = subprocess.run([require("pocketsphinx_continuous"), "-infile", wav], capture_output=True)
    wall = time.monotonic() - started
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    log = done.stderr.decode(errors="replace")
    # Its log ends with the real-time factor of each search pass, in CPU and in wall time.
    passes = r"TOTAL (?:fwdtree|fwdflat|bestpath) [\d.]+ {} ([\d.]+) xRT"
    return {"text": " ".join(done.stdout.decode().split()), "wall": wall,
            "cpu": (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime),
            "decode_cpu_rtf": sum(float(x) for x in re.findall(passes.format("CPU"), log)),
            "decode_wall_rtf": sum(float(x) for x in re.findall(passes.format("wall"), log))}


def ours_decoding(decode_bench, raw_path):
    done = subprocess.run([decode_bench, raw_path], capture_output=True, check=True)
    return json.loads(done.stdout.decode().splitlines()[0])


def ours_streaming(binary, server, microphone, speech):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    run = Dictation(binary, server.client_env(), ENDPOINT_MS)
    try:
        run.wait_for(lambda events: events[:1] == [{"ready": True}], 30, "ready event")
        microphone.say(speech)
        status = run.wait_exit(60)
    finally:
        run.kill()
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    events = run.plain_events()
    if status != 0 or not events or not is_final(events[-1]):
        raise RuntimeError(f"zandrel-speech ended with {status}: {events}")
    final_at = run.times(is_final)[0]
    partials = run.times(is_partial)
    spoken_until = microphone.speech_started_at + voice_end(speech)
    return {"text": events[-1]["text"],
            "speech_to_final_ms": (final_at - spoken_until) * 1000,
            "endpoint_to_final_ms": (final_at - (partials[-1] + ENDPOINT_MS / 1000)) * 1000 if partials else float("nan"),
            "cpu": (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime),
            "partials": len(partials)}


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    binary, decode_bench = (os.path.abspath(p) for p in sys.argv[1:])
    rows = []
    with tempfile.TemporaryDirectory(prefix="zandrel-speech-bench-") as directory:
        server = SoundServer(directory)
        microphone = Microphone(server.fifo)
        try:
            for index, sentence in enumerate(SENTENCES):
                speech = synthesize(sentence, directory, f"s{index}")
                raw_path = os.path.join(directory, f"s{index}.raw")
                wav = to_wav(speech, directory, f"s{index}")
                reference = words(sentence)
                seconds = len(speech) / BYTES_PER_SECOND
                them = peer(wav)
                decoded = ours_decoding(decode_bench, raw_path)
                streamed = ours_streaming(binary, server, microphone, speech)
                microphone.wait_said(30)
                rows.append({
                    "sentence": sentence, "words": len(reference), "seconds": seconds,
                    "peer_wall": them["wall"] / seconds, "peer_cpu": them["cpu"] / seconds,
                    "peer_dec_cpu": them["decode_cpu_rtf"], "peer_dec_wall": them["decode_wall_rtf"],
                    "peer_errors": edit_distance(reference, words(them["text"])), "peer_text": them["text"],
                    "ours_dec_cpu": decoded["cpuMs"] / 1000 / seconds,
                    "ours_dec_wall": decoded["decodeMs"] / 1000 / seconds, "ours_load_ms": decoded["loadMs"],
                    "ours_cpu": streamed["cpu"] / seconds,
                    "ours_errors": edit_distance(reference, words(streamed["text"])), "ours_text": streamed["text"],
                    "file_errors": edit_distance(reference, words(decoded["text"])),
                    "speech_to_final_ms": streamed["speech_to_final_ms"],
                    "endpoint_to_final_ms": streamed["endpoint_to_final_ms"],
                })
        finally:
            microphone.stop()
            server.stop()
    report(rows)
    return 0


COLUMNS = [  # key, heading, format
    ("seconds", "audio s", "{:.2f}"),
    ("peer_wall", "peer wall", "{:.2f}"), ("peer_cpu", "peer cpu", "{:.2f}"),
    ("peer_dec_wall", "p.dec wall", "{:.2f}"), ("peer_dec_cpu", "p.dec cpu", "{:.2f}"),
    ("ours_dec_wall", "o.dec wall", "{:.2f}"), ("ours_dec_cpu", "o.dec cpu", "{:.2f}"),
    ("ours_cpu", "our cpu", "{:.2f}"),
    ("peer_wer", "peer WER", "{:.0%}"), ("ours_wer", "our WER", "{:.0%}"),
    ("speech_to_final_ms", "speech>final", "{:.0f} ms"), ("endpoint_to_final_ms", "endpt>final", "{:.0f} ms"),
]


def report(rows):
    for r in rows:
        r["peer_wer"] = r["peer_errors"] / r["words"]
        r["ours_wer"] = r["ours_errors"] / r["words"]
    total_seconds = sum(r["seconds"] for r in rows)
    total_words = sum(r["words"] for r in rows)
    # Rates over all sentences are weighted by audio time; word error rates by words.
    total = {key: sum(r[key] * r["seconds"] for r in rows) / total_seconds for key, _, _ in COLUMNS}
    total["seconds"] = total_seconds
    total["peer_wer"] = sum(r["peer_errors"] for r in rows) / total_words
    total["ours_wer"] = sum(r["ours_errors"] for r in rows) / total_words
    total["speech_to_final_ms"] = sum(r["speech_to_final_ms"] for r in rows) / len(rows)
    total["endpoint_to_final_ms"] = max(r["endpoint_to_final_ms"] for r in rows)
    file_wer = sum(r["file_errors"] for r in rows) / total_words

    widths = [max(len(heading), 8) for _, heading, _ in COLUMNS]
    print("  # " + " ".join(h.rjust(w) for (_, h, _), w in zip(COLUMNS, widths)))
    for name, row in [(str(i), r) for i, r in enumerate(rows, 1)] + [("all", total)]:
        print(f"{name:>3} " + " ".join(f.format(row[k]).rjust(w) for (k, _, f), w in zip(COLUMNS, widths)))
    print()
    print("Real-time factors (time over audio time). peer: pocketsphinx_continuous -infile, the whole")
    print("command (model loading included); p.dec: its search passes alone, from its own log. o.dec: our")
    print("recognizer fed as fast as it takes audio, model loading excluded (mean load "
          f"{sum(r['ours_load_ms'] for r in rows) / len(rows):.0f} ms); our cpu: the")
    print("whole zandrel-speech process streaming in real time. cpu columns count CPU time, which other")
    print("work on the machine does not inflate; wall columns count elapsed time.")
    print(f"our WER: the streamed final (fed from the file: {file_wer:.0%}). speech>final: end of voice to the")
    print(f"final event, mean; endpt>final: the end-point firing ({ENDPOINT_MS} ms after the last partial)")
    print("to the final event, worst; 'all' rows weight rates by audio time.")
    print()
    for i, r in enumerate(rows, 1):
        print(f"{i}. said: {r['sentence']}\n   peer: {r['peer_text']}\n   ours: {r['ours_text']}")
    print()
    verdict = lambda ok: "met" if ok else "NOT met"
    print(f"goal: word errors no worse than the peer: {total['ours_wer']:.0%} vs {total['peer_wer']:.0%} -> "
          f"{verdict(total['ours_wer'] <= total['peer_wer'])}")
    print(f"goal: real-time factor at most 0.4: cpu {total['ours_dec_cpu']:.2f}, wall {total['ours_dec_wall']:.2f} -> "
          f"{verdict(total['ours_dec_cpu'] <= 0.4)} (cpu), {verdict(total['ours_dec_wall'] <= 0.4)} (wall)")
    print(f"goal: final within 300 ms of the end-point: worst {total['endpoint_to_final_ms']:.0f} ms -> "
          f"{verdict(total['endpoint_to_final_ms'] <= 300)}")
    print(f"load average while measuring: {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")


if __name__ == "__main__":
    sys.exit(main())
