/*
 * Plays whole dictation runs on a simulated machine and compares the events written, each with its
 * millisecond, with an expected timeline. A test first scripts what the recognizer hears and how
 * it answers the end of the audio, then launches with the silence end-point as a text argument,
 * schedules commands or faults at set times, and lets the virtual clock run. The script has to be
 * in place before the launch, because launching and running may be a single call. Exit status, the
 * order of audio engine calls and the times at which the audio was ended are checked beside the
 * timeline. Tests that loop over cases build a new simulated run for each, since a run can end its
 * process.
 */
#include "speech/dictation.h"

#include <cmath>

#include "speech/test_fixture.h"

namespace zandrel::speech {
namespace {

using DictationTest = SpeechRunTest;

// Reduces the engine's recorded calls to their names, so one comparison checks order, repeats and
// absence together.
std::vector<std::string> callNames(const sim::SimAudioEngine& audio) {
  std::vector<std::string> names;
  for (const auto& call : audio.calls) names.push_back(call.what);
  return names;
}

TEST_F(DictationTest, StartCapturesThenListensThenWritesReady) {
  recognition().onDevice = true;
  recognition().punctuation = true;
  machine.audio.format = {48000, 2};
  launchAndRun("1500");
  EXPECT_EQ(events(), (Timeline{{0, ready()}}));
  // The tap has to be in place before the engine starts, and the format is read first because the
  // tap is installed with it.
  EXPECT_EQ(callNames(machine.audio), (std::vector<std::string>{"inputFormat", "installTap", "start"}));
  EXPECT_EQ(machine.audio.tapBufferFrames, kTapBufferFrames);
  EXPECT_EQ(machine.audio.tapFormat.sampleRate, 48000);
  EXPECT_EQ(machine.audio.tapFormat.channelCount, 2u);
  EXPECT_EQ(recognition().tasksStarted, 1);
  EXPECT_TRUE(recognition().options.reportPartialResults);
  EXPECT_TRUE(recognition().options.requireOnDevice);
  EXPECT_TRUE(recognition().options.addPunctuation);
  // Listening goes on: nothing ends a run that hears nothing while end-pointing waits for text.
  EXPECT_FALSE(exitStatus());
}

TEST_F(DictationTest, OnDeviceAndPunctuationOnlyWhereSupported) {
  recognition().onDevice = false;
  recognition().punctuation = false;
  launchAndRun("1500");
  EXPECT_TRUE(recognition().options.reportPartialResults);
  EXPECT_FALSE(recognition().options.requireOnDevice);
  EXPECT_FALSE(recognition().options.addPunctuation);
}

TEST_F(DictationTest, UnusableInputFormatIsNoMicrophone) {
  // NaN is the subtle case: the code tests !(sampleRate > 0), which also catches NaN, whereas
  // sampleRate <= 0 would let it through.
  for (AudioFormat format : {AudioFormat{0, 1}, AudioFormat{16000, 0}, AudioFormat{-8000, 1}, AudioFormat{NAN, 1}}) {
    SimRun fresh;
    fresh.machine.audio.format = format;
    fresh.launchAndRun("1500");
    EXPECT_EQ(fresh.events(), (Timeline{{0, error(reason::kNoMicrophone, message::kNoMicrophone)}}));
    EXPECT_EQ(fresh.exitStatus(), 1);
    // The format is rejected before a tap is installed, so reading it is the only engine call.
    EXPECT_EQ(callNames(fresh.machine.audio), (std::vector<std::string>{"inputFormat"}));
    EXPECT_EQ(fresh.recognition().tasksStarted, 0);
  }
}

TEST_F(DictationTest, CaptureThatCannotStartIsReportedWithItsReason) {
  machine.audio.startError = "Connection refused";
  launchAndRun("1500");
  // Neither a ready event nor a recognition task appears, because start creates the task and
  // writes ready only after capture has begun.
  EXPECT_EQ(events(), (Timeline{{0, error(reason::kMicPermission, "The microphone couldn't start: Connection refused")}}));
  EXPECT_EQ(exitStatus(), 1);
  EXPECT_EQ(recognition().tasksStarted, 0);
}

TEST_F(DictationTest, AudioReachesTheRequestUntilTheAudioEnds) {
  // End-point 0 turns end-pointing off, so only the "finish" at 200 ends the audio.
  launch("0");
  machine.loop.at(100, [this] { machine.audio.deliver(1024); });
  machine.loop.at(164, [this] { machine.audio.deliver(1024); });
  finishAt(200);
  // This buffer comes after the tap was removed but before the final result, while the run is
  // still alive.
  machine.loop.at(250, [this] { machine.audio.deliver(1024); });
  run();
  // Two buffers of 1024 frames count and the third does not. endAudio stops the engine and removes
  // the tap before it ends the request, so no append can follow the end.
  EXPECT_EQ(recognition().framesAppended, 2048u);
  EXPECT_EQ(recognition().appendsAfterEnd, 0);
  EXPECT_EQ(callNames(machine.audio),
            (std::vector<std::string>{"inputFormat", "installTap", "start", "stop", "removeTap"}));
  EXPECT_EQ(machine.audio.faults, 0);
}

// Each partial cancels the pending silence item and schedules a new one. Only the last counts: 900
// + 1500 = 2400 ends the audio, and the answer 150 ms later gives the final at 2550. Without the
// cancelling, the first partial would end the audio at 1600.
TEST_F(DictationTest, SilenceEndpointFiresAfterTheLastPartial) {
  hears(100, "open");
  hears(400, "open the");
  hears(900, "open the door");
  answersEndOfAudio(150, "open the door");
  launchAndRun("1500");
  EXPECT_EQ(events(), (Timeline{{0, ready()},
                                {100, partial("open")},
                                {400, partial("open the")},
                                {900, partial("open the door")},
                                {2550, final("open the door")}}));
  EXPECT_EQ(recognition().endAudioAtMs, (std::vector<int64_t>{2400}));
  EXPECT_EQ(exitStatus(), 0);
}

TEST_F(DictationTest, EmptyPartialsNeverArmTheEndpoint) {
  hears(100, "");
  hears(200, "");
  hears(5000, "hello");
  launchAndRun("1500");
  // Counted from "hello", the first partial with text: 5000 + 1500. Had the empty partial at 100
  // armed the end-point, this would be 1600.
  EXPECT_EQ(recognition().endAudioAtMs, (std::vector<int64_t>{6500}));
  // The final result's text replaces the earlier text even when it is empty, so "hello" is not
  // kept.
  EXPECT_EQ(events().back(), (std::pair<int64_t, Json>{6700, final("")}));
}

TEST_F(DictationTest, EndpointZeroOrNegativeNeverEndsListening) {
  for (std::string_view argument : {"0", "-1500", "junk"}) {
    SCOPED_TRACE(argument);
    SimRun fresh;
    fresh.hears(100, "hello");
    fresh.hears(300, "hello there");
    fresh.launchAndRun(argument);
    // The three-second fallback is scheduled only by endAudio, so with end-pointing off nothing is
    // left that could end the run.
    EXPECT_TRUE(fresh.recognition().endAudioAtMs.empty());
    EXPECT_EQ(fresh.events().size(), 3u);
    EXPECT_FALSE(fresh.exitStatus());
  }
}

TEST_F(DictationTest, FinishEndsTheAudioAndTheRecognizerAnswers) {
  hears(100, "call mom");
  answersEndOfAudio(120, "call mom");
  launch("0");
  finishAt(800);
  run();
  EXPECT_EQ(recognition().endAudioAtMs, (std::vector<int64_t>{800}));
  EXPECT_EQ(events(), (Timeline{{0, ready()}, {100, partial("call mom")}, {920, final("call mom")}}));
  EXPECT_EQ(exitStatus(), 0);
}

// Ending by "finish" with nothing heard is a normal end: an empty final and status 0. The
// no-microphone error needs the input to have been lost as well.
TEST_F(DictationTest, FinishBeforeAnySpeechGivesAnEmptyFinal) {
  launch("1500");
  finishAt(300);
  run();
  EXPECT_EQ(events(), (Timeline{{0, ready()}, {500, final("")}}));
  EXPECT_EQ(exitStatus(), 0);
}

TEST_F(DictationTest, FallbackDeliversTheLastTextThreeSecondsAfterTheAudioEnds) {
  hears(100, "remind me");
  recognition().afterAudioEnds.reset();  // the recognizer never answers
  launchAndRun("1500");
  EXPECT_EQ(recognition().endAudioAtMs, (std::vector<int64_t>{1600}));
  // The end-point falls at 100 + 1500 = 1600, and the fallback 3000 ms later writes the stored
  // text.
  EXPECT_EQ(events().back(), (std::pair<int64_t, Json>{4600, final("remind me")}));
  EXPECT_EQ(exitStatus(), 0);
}

TEST_F(DictationTest, SecondFinishAndLateSilenceChangeNothing) {
  hears(900, "turn left");
  recognition().afterAudioEnds.reset();
  launch("1500");
  finishAt(1000);  // the end-point would have fired at 2400
  finishAt(1200);
  run();
  // The first "finish" cancels the pending silence item, and the second returns at the audioEnded_
  // check. The fallback therefore still counts from 1000 and fires at 4000, not 4200.
  EXPECT_EQ(recognition().endAudioAtMs, (std::vector<int64_t>{1000}));
  EXPECT_EQ(callNames(machine.audio),
            (std::vector<std::string>{"inputFormat", "installTap", "start", "stop", "removeTap"}));
  EXPECT_EQ(events(), (Timeline{{0, ready()}, {900, partial("turn left")}, {4000, final("turn left")}}));
}

// Results are ignored only once the run has ended, not once the audio has, so the partial at 1800
// is still written. It also arms a new end-point for 3300, but the final at 1600 + 500 = 2100
// comes first.
TEST_F(DictationTest, PartialWhileDrainingIsWrittenAndEndAudioStaysSingle) {
  hears(100, "one");
  hears(1800, "one two");  // after the end-point at 1600, before the final
  answersEndOfAudio(500, "one two three");
  launchAndRun("1500");
  EXPECT_EQ(events(), (Timeline{{0, ready()},
                                {100, partial("one")},
                                {1800, partial("one two")},
                                {2100, final("one two three")}}));
  EXPECT_EQ(recognition().endAudioAtMs, (std::vector<int64_t>{1600}));
}

TEST_F(DictationTest, FinalResultWithTextIsWrittenOnlyAsTheFinal) {
  // The result at 700 is already final, so its text must not appear as a partial too, and the
  // result at 800 must leave no trace.
  recognition().whileListening = {{100, RecognitionResult{"hi", false}, std::nullopt},
                                  {700, RecognitionResult{"hi there", true}, std::nullopt},
                                  {800, RecognitionResult{"later", false}, std::nullopt}};
  launchAndRun("1500");
  EXPECT_EQ(events(), (Timeline{{0, ready()}, {100, partial("hi")}, {700, final("hi there")}}));
  EXPECT_EQ(exitStatus(), 0);
  EXPECT_EQ(machine.process.writesAfterExit, 0);
}

TEST_F(DictationTest, RecognitionErrorsEndWithAFinalNotAnError) {
  struct Case {
    std::vector<sim::ScriptedAnswer> answers;
    Timeline expected;
  };
  // handleResult deals with the result before the error, so text that arrives together with an
  // error is stored before the final is written. An error alone falls back on the text stored
  // earlier, which may be empty.
  const Case cases[] = {
      // An interim result and an error together: the partial, then the final with the same text.
      {{{300, RecognitionResult{"book a table", false}, "Recognition failed"}},
       {{0, ready()}, {300, partial("book a table")}, {300, final("book a table")}}},
      {{{100, RecognitionResult{"book", false}, std::nullopt}, {500, std::nullopt, "Recognition failed"}},
       {{0, ready()}, {100, partial("book")}, {500, final("book")}}},
      {{{50, std::nullopt, "No speech"}}, {{0, ready()}, {50, final("")}}},
  };
  for (const Case& c : cases) {
    SimRun fresh;
    fresh.recognition().whileListening = c.answers;
    fresh.launchAndRun("1500");
    EXPECT_EQ(fresh.events(), c.expected);
    EXPECT_EQ(fresh.exitStatus(), 0);
  }
}

TEST_F(DictationTest, StopAfterPartialsWritesNoFinal) {
  hears(100, "draft");
  hears(300, "draft message");
  launch("1500");
  stopAt(500);
  run();
  EXPECT_EQ(events(), (Timeline{{0, ready()}, {100, partial("draft")}, {300, partial("draft message")}}));
  EXPECT_EQ(exitStatus(), 0);
  // "stop" ends the process without going through endAudio, so the recognizer is never asked for a
  // final result.
  EXPECT_TRUE(recognition().endAudioAtMs.empty());
}

TEST_F(DictationTest, ExactlyOneFinalAndNothingAfterIt) {
  // The recognizer answers the end of the audio twice and keeps sending interim results; the
  // fallback is due as well.
  hears(100, "a");
  hears(1700, "a b");
  hears(1800, "a b c");
  // A second final, 50 ms after the end-point at 1600 and the answer at 1700 have ended the run.
  recognition().whileListening.push_back({1750, RecognitionResult{"a b", true}, std::nullopt});
  answersEndOfAudio(100, "a");
  launchAndRun("1500");
  int finals = 0;
  for (const auto& [at, event] : events()) {
    // The ready event has no "partial" key, so its presence is checked before its value.
    if (event.contains("partial") && event["partial"] == false) ++finals;
  }
  EXPECT_EQ(finals, 1);
  // Only the last event is pinned, because the partial "a b" is due in the same millisecond.
  // Whichever is handled first, the final carries its own text.
  EXPECT_EQ(events().back(), (std::pair<int64_t, Json>{1700, final("a")}));
  EXPECT_EQ(machine.process.writesAfterExit, 0);
}

// The microphone going away mid-run (unplugged, or its sound server ended) must end the run even
// when nothing else would: end-pointing off, or no words yet.
TEST_F(DictationTest, LostMicrophoneEndsTheRun) {
  struct Case {
    const char* what;
    std::string_view endpoint;
    std::vector<sim::ScriptedAnswer> heard;
    // Without a value the recognizer never answers, which leaves the end to the fallback.
    std::optional<sim::ScriptedAnswer> afterAudioEnds;
    Timeline expected;
    int status;
  };
  using sim::ScriptedAnswer;
  // The microphone is lost at 1000 in each case, so an answer after 150 ms ends the run at 1150
  // and the fallback ends it at 4000. Whether the end is a final or an error is decided only then,
  // by whether the text is empty. An empty partial is written as an event but does not count as
  // words heard.
  const Case cases[] = {
      {"words heard: the recognizer finishes them",
       "0",
       {{100, RecognitionResult{"call mom", false}, std::nullopt}},
       ScriptedAnswer{150, RecognitionResult{"call mom now", true}, std::nullopt},
       {{0, ready()}, {100, partial("call mom")}, {1150, final("call mom now")}},
       0},
      {"words heard, the recognizer never answers: the fallback delivers them",
       "0",
       {{100, RecognitionResult{"call mom", false}, std::nullopt}},
       std::nullopt,
       {{0, ready()}, {100, partial("call mom")}, {4000, final("call mom")}},
       0},
      {"nothing heard", "1500", {}, ScriptedAnswer{150, RecognitionResult{"", true}, std::nullopt},
       {{0, ready()}, {1150, error(reason::kNoMicrophone, message::kNoMicrophone)}}, 1},
      {"words the recognizer had not reported yet still count", "0", {},
       ScriptedAnswer{150, RecognitionResult{"hello", true}, std::nullopt}, {{0, ready()}, {1150, final("hello")}}, 0},
      {"only empty partials, never answered", "1500", {{100, RecognitionResult{"", false}, std::nullopt}},
       std::nullopt, {{0, ready()}, {100, partial("")}, {4000, error(reason::kNoMicrophone, message::kNoMicrophone)}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimRun fresh;
    fresh.recognition().whileListening = c.heard;
    fresh.recognition().afterAudioEnds = c.afterAudioEnds;
    fresh.launch(c.endpoint);
    fresh.machine.loop.at(1000, [&fresh] { fresh.machine.audio.loseInput("Connection terminated"); });
    fresh.run();
    EXPECT_EQ(fresh.events(), c.expected);
    EXPECT_EQ(fresh.exitStatus(), c.status);
    // Even the runs that end in an error first end the audio and wait, since the recognizer may
    // still hold words it has not reported.
    EXPECT_EQ(fresh.recognition().endAudioAtMs, (std::vector<int64_t>{1000}));
    EXPECT_EQ(callNames(fresh.machine.audio),
              (std::vector<std::string>{"inputFormat", "installTap", "start", "stop", "removeTap"}));
  }
}

TEST_F(DictationTest, MicrophoneLostWhileDrainingChangesNothing) {
  launch("0");
  finishAt(500);
  // Reported by the platform in the same moment, so the news waits behind "finish" on the queue.
  machine.loop.at(500, [this] { machine.audio.loseInput("Connection terminated"); });
  run();
  // The loss is ignored once the audio has ended, so inputLost_ stays false and the empty text
  // gives a final instead of the no-microphone error.
  EXPECT_EQ(events(), (Timeline{{0, ready()}, {700, final("")}}));
  EXPECT_EQ(exitStatus(), 0);
}

TEST_F(DictationTest, CallbacksOfARunThatIsGoneDoNothing) {
  hears(100, "hello");
  hears(200, "hello again");
  launch("1500");
  // Stops between the two partials, with the first one written and its end-point pending for 1600.
  machine.loop.runUntil(150);
  ASSERT_NE(state.dictation, nullptr);
  // Shows that the tap works while the run exists, so the unchanged frame count later really comes
  // from the run being gone.
  machine.audio.deliver(1024);
  ASSERT_EQ(recognition().framesAppended, 1024u);
  // Destroying the run does not remove the tap, so the next buffer still reaches the callback. The
  // callbacks hold the run weakly and do nothing when it can no longer be locked.
  state.dictation.reset();
  machine.audio.deliver(1024);
  run();
  EXPECT_EQ(recognition().framesAppended, 1024u);
  EXPECT_EQ(events(), (Timeline{{0, ready()}, {100, partial("hello")}}));
  EXPECT_TRUE(recognition().endAudioAtMs.empty());
  // The pending silence item finds no run either, so nothing ends the audio or the process.
  EXPECT_FALSE(exitStatus());
}

}  // namespace
}  // namespace zandrel::speech
