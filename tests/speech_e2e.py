#!/usr/bin/python3
"""End-to-end tests of zandrel-speech: the real binary against a private PulseAudio server whose
microphone is a pipe source fed, in real time, with speech made by espeak-ng.

usage: speech_e2e.py PATH-TO-zandrel-speech"""

import os
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from speech_harness import (Dictation, Microphone, SetupError, SoundServer, is_final, is_partial,
                            synthesize, voice_end, words)

SENTENCE = "open the calculator and tell me the weather for tomorrow"
LONG_WAIT = 30  # seconds; generous, so that a slow sanitizer build still passes


def check_clean_output(run):
    """Every line is one JSON event with its line feed, and nothing reaches standard error."""
    assert run.stderr == b"", f"standard error was written: {run.stderr[:500]!r}"
    for line in run.raw_lines:
        assert line.endswith(b"\n") and line.count(b"\n") == 1, f"bad line {line!r}"
    for event in run.plain_events():
        assert set(event) in ({"ready"}, {"partial", "text"}, {"error", "reason"}), event


def speak_and_await_partials(run, microphone, speech):
    run.wait_for(lambda events: events[:1] == [{"ready": True}], LONG_WAIT, "ready event")
    microphone.say(speech)
    run.wait_for(lambda events: any(is_partial(e) and e["text"] for e in events), LONG_WAIT,
                 "partial with text")


def overlap(text):
    heard = set(words(text))
    spoken = words(SENTENCE)
    return sum(1 for w in spoken if w in heard) / len(spoken)


def test_silence_endpoint_ends_the_run(context):
    server, microphone, speech = context["server"], context["microphone"], context["speech"]
    run = Dictation(context["binary"], server.client_env(), 1500)
    try:
        speak_and_await_partials(run, microphone, speech)
        status = run.wait_exit(LONG_WAIT)  # nothing is sent: silence alone must end it
    finally:
        run.kill()
    check_clean_output(run)
    events = run.plain_events()
    assert status == 0, (status, events)
    assert events[0] == {"ready": True}
    finals = [e for e in events if is_final(e)]
    assert len(finals) == 1 and is_final(events[-1]), events
    assert sum(1 for e in events if is_partial(e)) >= 2, events
    assert overlap(finals[0]["text"]) >= 0.5, f"final {finals[0]['text']!r} is far from {SENTENCE!r}"
    # Nothing but the end-point can have ended it, and that fires only after 1.5 s without new
    # words; the last new words come at the latest during the last spoken word, well under half a
    # second before the voice ends. (The last partials themselves are no reference: when the
    # machine is busy the recognizer lags behind the voice and they can arrive with the final.)
    spoken_until = microphone.speech_started_at + voice_end(speech)
    final_at = run.times(is_final)[0]
    assert final_at - spoken_until >= 1.0, (final_at - spoken_until, events)


def test_finish_ends_at_once(context):
    server, microphone, speech = context["server"], context["microphone"], context["speech"]
    run = Dictation(context["binary"], server.client_env(), 0)
    try:
        speak_and_await_partials(run, microphone, speech)
        microphone.wait_said(LONG_WAIT)
        time.sleep(1.0)
        sent = time.monotonic()
        run.send("  finish\t")
        status = run.wait_exit(LONG_WAIT)
    finally:
        run.kill()
    check_clean_output(run)
    events = run.plain_events()
    assert status == 0, (status, events)
    assert is_final(events[-1]) and sum(1 for e in events if is_final(e)) == 1, events
    assert overlap(events[-1]["text"]) >= 0.5, events[-1]
    # How soon the recognizer answers depends on the machine's load; that it answers before the
    # 3-second fallback is the simulated recognizer's test (speech/dictation_test.cc), and its speed a
    # benchmark's. Here the run ends within the fallback and a busy machine's margin.
    took = run.times(is_final)[0] - sent
    print(f"finish to final: {took:.2f} s", flush=True)
    assert took < 3.0 + 10.0, took


def test_endpoint_zero_keeps_listening(context):
    server, microphone, speech = context["server"], context["microphone"], context["speech"]
    run = Dictation(context["binary"], server.client_env(), 0)
    try:
        speak_and_await_partials(run, microphone, speech)
        microphone.wait_said(LONG_WAIT)
        time.sleep(3.0)
        assert run.process.poll() is None, "the run ended although end-pointing is off"
        run.send("finish")
        status = run.wait_exit(LONG_WAIT)
    finally:
        run.kill()
    check_clean_output(run)
    assert status == 0 and is_final(run.plain_events()[-1])


def stop_after_partials(context, how):
    server, microphone, speech = context["server"], context["microphone"], context["speech"]
    run = Dictation(context["binary"], server.client_env(), 1500)
    try:
        speak_and_await_partials(run, microphone, speech)
        if how == "stop":
            run.send("stop")
        else:
            run.close_input()
        status = run.wait_exit(LONG_WAIT)
        microphone.wait_said(LONG_WAIT)  # leave the microphone quiet for the next test
    finally:
        run.kill()
    check_clean_output(run)
    events = run.plain_events()
    assert status == 0, (status, events)
    assert not any(is_final(e) for e in events), events
    assert events[0] == {"ready": True} and all(is_partial(e) for e in events[1:]), events


def test_stop_after_partials_writes_no_final(context):
    stop_after_partials(context, "stop")


def test_end_of_input_is_like_stop(context):
    stop_after_partials(context, "end of input")


def expect_single_error(run, reason, message):
    try:
        status = run.wait_exit(LONG_WAIT)
    finally:
        run.kill()
    check_clean_output(run)
    events = run.plain_events()
    assert status == 1, (status, events)
    assert events == [{"error": message, "reason": reason}], events


def test_sink_monitor_is_no_microphone(context):
    for kind in ("monitor", "bare"):
        with tempfile.TemporaryDirectory(prefix="zandrel-speech-e2e-") as directory:
            server = SoundServer(directory, kind)
            try:
                run = Dictation(context["binary"], server.client_env(), 1500)
                expect_single_error(run, "no-microphone", "No microphone input is available.")
            finally:
                server.stop()


def test_no_server_cannot_start(context):
    with tempfile.TemporaryDirectory(prefix="zandrel-speech-e2e-") as directory:
        env = dict(os.environ, PULSE_SERVER=f"unix:{directory}/no-server.sock", HOME=directory)
        run = Dictation(context["binary"], env, 1500)
        expect_single_error(run, "mic-permission", "The microphone couldn't start: Connection refused")


def fault_run(context, endpoint_ms, fault, say):
    """A run on a server of its own, which fault(server) then breaks, with or without speech
    first; returns the run after its exit."""
    with tempfile.TemporaryDirectory(prefix="zandrel-speech-e2e-") as directory:
        server = SoundServer(directory)
        microphone = Microphone(server.fifo)
        run = Dictation(context["binary"], server.client_env(), endpoint_ms)
        try:
            if say:
                speak_and_await_partials(run, microphone, context["speech"])
                microphone.wait_said(LONG_WAIT)
            else:
                run.wait_for(lambda events: events[:1] == [{"ready": True}], LONG_WAIT, "ready event")
                time.sleep(0.5)
            fault(server)
            # Without its microphone the run must end by itself: no "finish" is ever sent.
            run.status = run.wait_exit(LONG_WAIT)
        finally:
            run.kill()
            microphone.stop()
            server.stop()
    check_clean_output(run)
    return run


def expect_no_microphone_after_ready(run):
    events = run.plain_events()
    assert run.status == 1, (run.status, events)
    assert events == [{"ready": True}, {"error": "No microphone input is available.", "reason": "no-microphone"}], events


def test_server_dying_before_words_is_no_microphone(context):
    expect_no_microphone_after_ready(fault_run(context, 0, SoundServer.kill, say=False))


def test_server_dying_after_words_delivers_them(context):
    run = fault_run(context, 0, SoundServer.kill, say=True)
    events = run.plain_events()
    assert run.status == 0 and is_final(events[-1]), (run.status, events)
    assert overlap(events[-1]["text"]) >= 0.5, events


def test_unplugged_microphone_is_not_replaced_by_the_speakers(context):
    # The server would otherwise move the recording to the null sink's monitor and keep it going.
    expect_no_microphone_after_ready(fault_run(context, 1500, SoundServer.unload_microphone, say=False))


TESTS = [test_silence_endpoint_ends_the_run, test_finish_ends_at_once, test_endpoint_zero_keeps_listening,
         test_stop_after_partials_writes_no_final, test_end_of_input_is_like_stop,
         test_sink_monitor_is_no_microphone, test_no_server_cannot_start,
         test_server_dying_before_words_is_no_microphone, test_server_dying_after_words_delivers_them,
         test_unplugged_microphone_is_not_replaced_by_the_speakers]


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    binary = os.path.abspath(sys.argv[1])
    passed = failed = 0
    with tempfile.TemporaryDirectory(prefix="zandrel-speech-e2e-") as directory:
        try:
            speech = synthesize(SENTENCE, directory, "sentence")
            server = SoundServer(directory)
        except SetupError as error:
            print(f"speech_e2e: cannot run: {error}", file=sys.stderr)
            return 1
        microphone = Microphone(server.fifo)
        context = {"binary": binary, "server": server, "microphone": microphone, "speech": speech}
        try:
            for test in TESTS:
                started = time.monotonic()
                try:
                    test(context)
                    passed += 1
                    print(f"PASS {test.__name__} ({time.monotonic() - started:.1f} s)", flush=True)
                except Exception:  # a failed check, a setup error or a bug in the test all count
                    failed += 1
                    print(f"FAIL {test.__name__}", flush=True)
                    traceback.print_exc()
        finally:
            microphone.stop()
            server.stop()
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
