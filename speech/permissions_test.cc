/*
 * Drives the start-up chain with integer access statuses on a simulated machine and checks the
 * events, their times and the exit status. The table tests build a fresh SimRun for each row, so
 * no prompt count, event or exit status carries over from the row before. The other tests use the
 * fixture's own machine and change its settings before the launch.
 */
#include "speech/permissions.h"

#include "speech/test_fixture.h"

namespace zandrel::speech {
namespace {

using PermissionsTest = SpeechRunTest;
using sim::Availability;

// Without a speech answer the chain rests after its first request: the end-point is already
// stored, but neither the microphone status nor a recognizer has been asked for.
TEST_F(PermissionsTest, StartUpReadsTheEndpointAndAsksForSpeechFirst) {
  machine.authorisation.speechAnswerAfterMs.reset();  // the prompt is still showing
  launchAndRun("+1500");
  EXPECT_EQ(state.endpointMs, 1500);
  EXPECT_EQ(machine.authorisation.speechRequests, 1);
  EXPECT_EQ(machine.authorisation.micStatusReads, 0);
  EXPECT_TRUE(machine.recognizers.asked.empty());
  EXPECT_TRUE(machine.process.lines.empty());
  EXPECT_FALSE(exitStatus());
}

TEST_F(PermissionsTest, SpeechAnswers) {
  struct Case {
    int status;
    std::string_view message;  // empty: granted
  };
  // Statuses 1 and 2 share the turned-off message, while 0 and the unnamed 4 and -1 must all give
  // the not-allowed one.
  const Case cases[] = {
      {3, ""},
      {1, message::kSpeechTurnedOff},
      {2, message::kSpeechTurnedOff},
      {0, message::kSpeechNotAllowed},
      {4, message::kSpeechNotAllowed},
      {-1, message::kSpeechNotAllowed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    SimRun fresh;
    fresh.machine.authorisation.speechStatus = c.status;
    fresh.machine.authorisation.speechAnswerAfterMs = 2000;
    fresh.launchAndRun(std::nullopt);
    if (c.message.empty()) {
      // Ready comes at 2000 ms, the moment of the speech answer, so the later steps add no
      // simulated time here.
      EXPECT_EQ(fresh.events(), (Timeline{{2000, ready()}}));
      EXPECT_FALSE(fresh.exitStatus());
    } else {
      EXPECT_EQ(fresh.events(), (Timeline{{2000, error(reason::kSpeechPermission, c.message)}}));
      EXPECT_EQ(fresh.exitStatus(), 1);
      // A refused speech answer never touches the microphone.
      EXPECT_EQ(fresh.machine.authorisation.micStatusReads, 0);
      EXPECT_TRUE(fresh.machine.audio.calls.empty());
      EXPECT_TRUE(fresh.machine.recognizers.asked.empty());
    }
  }
}

TEST_F(PermissionsTest, MicrophoneAnswers) {
  struct Case {
    int status;
    bool promptGranted;
    int prompts;
    std::string_view message;  // empty: granted
  };
  // Rows without a prompt set promptGranted against the expected outcome, so a chain that took
  // notice of it would fail them.
  const Case cases[] = {
      {3, false, 0, ""},
      {0, true, 1, ""},
      {0, false, 1, message::kMicNotAllowed},
      {1, true, 0, message::kMicTurnedOff},
      {2, true, 0, message::kMicTurnedOff},
      {7, true, 0, message::kMicTurnedOff},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    SimRun fresh;
    fresh.machine.authorisation.micStatus = c.status;
    fresh.machine.authorisation.micGranted = c.promptGranted;
    fresh.machine.authorisation.micAnswerAfterMs = 700;
    fresh.launchAndRun("1500");
    EXPECT_EQ(fresh.machine.authorisation.micRequests, c.prompts);
    // One prompt puts the outcome at 1 * 700 = 700 ms; without a prompt it comes at 0.
    int64_t answeredAt = c.prompts * 700;
    if (c.message.empty()) {
      EXPECT_EQ(fresh.events(), (Timeline{{answeredAt, ready()}}));
    } else {
      EXPECT_EQ(fresh.events(), (Timeline{{answeredAt, error(reason::kMicPermission, c.message)}}));
      EXPECT_EQ(fresh.exitStatus(), 1);
      // No recognizer is made before both permissions are granted.
      EXPECT_TRUE(fresh.machine.recognizers.asked.empty());
      EXPECT_TRUE(fresh.machine.audio.calls.empty());
    }
  }
}

// The asked list fixes the order as well as the choice: en-US is tried second, and only if the
// user's language has no recognizer.
TEST_F(PermissionsTest, RecognizerChoice) {
  struct Case {
    Availability user;
    Availability usEnglish;
    std::vector<std::string> asked;
    bool ready;
  };
  const Case cases[] = {
      {Availability::available, Availability::available, {"user"}, true},
      {Availability::none, Availability::available, {"user", "en-US"}, true},
      // A recognizer for the user's language that is unavailable right now is not replaced.
      {Availability::unavailable, Availability::available, {"user"}, false},
      {Availability::none, Availability::unavailable, {"user", "en-US"}, false},
      {Availability::none, Availability::none, {"user", "en-US"}, false},
  };
  for (const Case& c : cases) {
    SimRun fresh;
    fresh.machine.recognizers.userLanguage = c.user;
    fresh.machine.recognizers.usEnglish = c.usEnglish;
    fresh.launchAndRun("1500");
    EXPECT_EQ(fresh.machine.recognizers.asked, c.asked);
    if (c.ready) {
      EXPECT_EQ(fresh.events(), (Timeline{{0, ready()}}));
      EXPECT_NE(fresh.state.dictation, nullptr);
    } else {
      EXPECT_EQ(fresh.events(), (Timeline{{0, error(reason::kEngineError, message::kNoRecognizer)}}));
      EXPECT_EQ(fresh.exitStatus(), 1);
      // startUp() cleared the pointer, and begin() fails before it makes a Dictation.
      EXPECT_EQ(fresh.state.dictation, nullptr);
      EXPECT_TRUE(fresh.machine.audio.calls.empty());
    }
  }
}

TEST_F(PermissionsTest, FinishWhilePromptIsShowingExitsSilently) {
  machine.authorisation.speechAnswerAfterMs = 60000;
  launch("1500");
  finishAt(4000);
  run();
  EXPECT_EQ(exitStatus(), 0);
  // The speech answer is due only at 60000 ms, so ending at 4000 shows that finish does not wait
  // for it.
  EXPECT_EQ(machine.loop.nowMs(), 4000);
  EXPECT_TRUE(machine.process.lines.empty());
  EXPECT_EQ(machine.authorisation.micStatusReads, 0);
}

TEST_F(PermissionsTest, FinishDuringTheMicrophonePromptExitsSilently) {
  machine.authorisation.micStatus = kMicrophoneNotDetermined;
  machine.authorisation.micAnswerAfterMs = 5000;
  launch("1500");
  finishAt(1000);
  run();
  EXPECT_EQ(exitStatus(), 0);
  EXPECT_TRUE(machine.process.lines.empty());
  EXPECT_TRUE(machine.audio.calls.empty());
}

TEST_F(PermissionsTest, ErrorLineIsCompactJsonWithItsLineFeed) {
  machine.authorisation.speechStatus = kSpeechDenied;
  launchAndRun(std::nullopt);
  // nlohmann::json sorts object keys by name, so error comes before reason.
  EXPECT_EQ(machine.process.written,
            "{\"error\":\"Speech Recognition access is turned off for Zandrel Desktop.\","
            "\"reason\":\"speech-permission\"}\n");
}

}  // namespace
}  // namespace zandrel::speech
