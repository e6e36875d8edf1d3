#include "speech/startup.h"

#include "speech/test_fixture.h"

namespace zandrel::speech {
namespace {

using StartupTest = SpeechRunTest;
using sim::Availability;

// While the speech prompt is unanswered, only the end-point and the one speech request may show;
// the process stays alive and writes nothing.
TEST_F(StartupTest, StartUpReadsTheEndpointAndAsksForSpeechFirst) {
  machine.authorisation.speechAnswerAfterMs.reset();  // the prompt is still showing
  launchAndRun("+1500");
  EXPECT_EQ(state.endpointMs, 1500);
  EXPECT_EQ(machine.authorisation.speechRequests, 1);
  EXPECT_EQ(machine.authorisation.micStatusReads, 0);
  EXPECT_TRUE(machine.recognizers.asked.empty());
  EXPECT_TRUE(machine.process.lines.empty());
  EXPECT_FALSE(exitStatus());
}

TEST_F(StartupTest, SpeechAnswers) {
  struct Case {
    SpeechAccess status;
    std::string_view message;  // empty: granted
  };
  // Each SpeechAccess value used by onSpeechAnswer() has a row: two share the turned-off message
  // and two the not-allowed one.
  const Case cases[] = {
      {SpeechAccess::authorised, ""},
      {SpeechAccess::denied, message::kSpeechTurnedOff},
      {SpeechAccess::restricted, message::kSpeechTurnedOff},
      {SpeechAccess::notDetermined, message::kSpeechNotAllowed},
      {SpeechAccess::unknown, message::kSpeechNotAllowed},
  };
  for (const Case& c : cases) {
    // The enum is cast so that a failing row is reported by its number.
    SCOPED_TRACE(static_cast<int>(c.status));
    SimRun fresh;
    fresh.machine.authorisation.speechStatus = c.status;
    fresh.machine.authorisation.speechAnswerAfterMs = 2000;
    fresh.launchAndRun(std::nullopt);
    if (c.message.empty()) {
      // The default microphone setting lets the chain run straight on, so ready carries the same
      // 2000 ms as the speech answer.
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

TEST_F(StartupTest, MicrophoneAnswers) {
  struct Case {
    MicrophoneAccess status;
    bool promptGranted;
    int prompts;
    std::string_view message;  // empty: granted
  };
  // promptGranted matters only in the two notDetermined rows. Elsewhere it contradicts the
  // expected outcome, to show that the status alone decides.
  const Case cases[] = {
      {MicrophoneAccess::authorised, false, 0, ""},
      {MicrophoneAccess::notDetermined, true, 1, ""},
      {MicrophoneAccess::notDetermined, false, 1, message::kMicNotAllowed},
      {MicrophoneAccess::restricted, true, 0, message::kMicTurnedOff},
      {MicrophoneAccess::denied, true, 0, message::kMicTurnedOff},
      {MicrophoneAccess::unknown, true, 0, message::kMicTurnedOff},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.status));
    SimRun fresh;
    fresh.machine.authorisation.micStatus = c.status;
    fresh.machine.authorisation.micGranted = c.promptGranted;
    fresh.machine.authorisation.micAnswerAfterMs = 700;
    fresh.launchAndRun("1500");
    EXPECT_EQ(fresh.machine.authorisation.micRequests, c.prompts);
    // The only delay is the prompt's answer: 1 * 700 gives 700 ms, and 0 * 700 gives an outcome at
    // time 0.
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

TEST_F(StartupTest, RecognizerChoice) {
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
      EXPECT_EQ(fresh.events(), (Timeline{{0, error(reason::kEngineError, macSpeechWords().noRecognizer)}}));
      EXPECT_EQ(fresh.exitStatus(), 1);
      EXPECT_EQ(fresh.state.dictation, nullptr);
      EXPECT_TRUE(fresh.machine.audio.calls.empty());
    }
  }
}

// Finish at 4000 ms comes long before the answer due at 60000, and must end the process with
// status 0 and no event.
TEST_F(StartupTest, FinishWhilePromptIsShowingExitsSilently) {
  machine.authorisation.speechAnswerAfterMs = 60000;
  launch("1500");
  finishAt(4000);
  run();
  EXPECT_EQ(exitStatus(), 0);
  EXPECT_EQ(machine.loop.nowMs(), 4000);
  EXPECT_TRUE(machine.process.lines.empty());
  EXPECT_EQ(machine.authorisation.micStatusReads, 0);
}

// Here speech access is already granted and the microphone answer is due at 5000 ms; finish at
// 1000 must end the run before any audio call.
TEST_F(StartupTest, FinishDuringTheMicrophonePromptExitsSilently) {
  machine.authorisation.micStatus = MicrophoneAccess::notDetermined;
  machine.authorisation.micAnswerAfterMs = 5000;
  launch("1500");
  finishAt(1000);
  run();
  EXPECT_EQ(exitStatus(), 0);
  EXPECT_TRUE(machine.process.lines.empty());
  EXPECT_TRUE(machine.audio.calls.empty());
}

TEST_F(StartupTest, ErrorLineIsCompactJsonWithItsLineFeed) {
  machine.authorisation.speechStatus = SpeechAccess::denied;
  launchAndRun(std::nullopt);
  // Compares the raw output, so spacing, key order and the closing line feed all count. The keys
  // appear in name order because nlohmann::json sorts them.
  EXPECT_EQ(machine.process.written,
            "{\"error\":\"Speech Recognition access is turned off for Zandrel Desktop.\","
            "\"reason\":\"speech-permission\"}\n");
}

}  // namespace
}  // namespace zandrel::speech
