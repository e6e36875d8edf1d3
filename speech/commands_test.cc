#include "speech/commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/sim/speech/speech_sim.h"
#include "speech/dictation.h"
#include "speech/startup.h"

namespace zandrel::speech {
namespace {

TEST(CommandOf, TrimsHorizontalSpaceOnlyAndComparesExactly) {
  struct Case {
    std::string line;
    Command expected;
  };
  const Case cases[] = {
      {"finish", Command::finish},
      {"stop", Command::stop},
      {"  finish\t", Command::finish},
      {"\t\tstop  ", Command::stop},
      {"\xc2\xa0" "finish\xe3\x80\x80", Command::finish},  // no-break and ideographic spaces
      {"\xe2\x80\x83stop\xe2\x80\xaf", Command::stop},      // em space, narrow no-break space
      {"Finish", Command::other},
      {"STOP", Command::other},
      {"finish now", Command::other},
      {"finish\r", Command::other},  // a line break is not horizontal space
      {"\vstop", Command::other},
      {"finish\n", Command::other},
      {"\xe2\x80\x8b" "finish", Command::other},  // zero-width space is not a space separator
      {"finish\xc2", Command::other},             // a broken sequence is not white space
      {"\xa0stop", Command::other},               // nor is a stray continuation byte
      {"", Command::other},
      {"   ", Command::other},
      {"fin ish", Command::other},
  };
  for (const Case& c : cases) EXPECT_EQ(commandOf(c.line), c.expected) << c.line;
}

TEST(TrimHorizontal, KeepsInnerSpaceAndEmptiesBlankLines) {
  EXPECT_EQ(trimHorizontal(" \t a b \t "), "a b");
  EXPECT_EQ(trimHorizontal("\xe2\x80\x80\xe2\x80\x8a"), "");
  EXPECT_EQ(trimHorizontal("\xc3\xa9"), "\xc3\xa9");
}

// The command reader on the test's own thread, reading from a string as standard input.
struct ReaderTest : testing::Test {
  sim::SimSpeech machine;
  SpeechState state;

  // Runs the reader to its end; returns the exit status it ended the process with.
  int read(const std::string& input) {
    std::FILE* file = fmemopen(const_cast<char*>(input.data()), input.size(), "r");
    int status = -1;
    try {
      readCommands(file, state, machine.platform());
    } catch (const sim::SimExit& exit) {
      status = exit.status;
    }
    std::fclose(file);
    return status;
  }
};

TEST_F(ReaderTest, StopAndEndOfInputExitZeroWithoutWriting) {
  for (std::string input : {"stop\n", "stop", "  stop\r\n", "hello\nStop\n", ""}) {
    machine.loop.exitStatus.reset();
    EXPECT_EQ(read(input), 0) << input;
  }
  EXPECT_TRUE(machine.process.lines.empty());
  EXPECT_FALSE(machine.loop.hasPendingWork());
}

TEST_F(ReaderTest, LinesAfterStopAreNotRead) {
  EXPECT_EQ(read("stop\nfinish\n"), 0);
  EXPECT_FALSE(machine.loop.hasPendingWork());
}

TEST_F(ReaderTest, FinishIsHandedToTheMainQueue) {
  EXPECT_EQ(read("finish\r\n\t finish \n"), 0);
  // The reader does not act itself: two "finish" jobs wait for the main thread.
  EXPECT_TRUE(machine.process.lines.empty());
  EXPECT_TRUE(machine.loop.hasPendingWork());
  machine.loop.exitStatus.reset();
  machine.loop.run();
  // Before dictation has begun, "finish" ends the process silently.
  EXPECT_EQ(machine.loop.exitStatus, 0);
  EXPECT_TRUE(machine.process.lines.empty());
}

TEST_F(ReaderTest, LoneCarriageReturnStaysPartOfTheLastLine) {
  EXPECT_EQ(read("finish\r"), 0);
  EXPECT_FALSE(machine.loop.hasPendingWork());
}

}  // namespace
}  // namespace zandrel::speech
