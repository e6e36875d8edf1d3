#include "desk/server/server.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "platform/sim/sim_desktop.h"

namespace zandrel {
namespace {

struct Reading {
  std::vector<std::string> lines;
  size_t searched = 0;
};

// Feeds the input through a pipe in pieces of `piece` bytes, as a slow host would.
Reading read(const std::string& input, size_t piece = 1 << 20) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  std::thread writer([&] {
    size_t done = 0;
    while (done < input.size()) {
      done += static_cast<size_t>(write(fds[1], input.data() + done, std::min(piece, input.size() - done)));
    }
    close(fds[1]);
  });
  LineReader reader(fds[0]);
  Reading reading;
  std::string line;
  while (reader.next(line)) reading.lines.push_back(line);
  writer.join();
  close(fds[0]);
  reading.searched = reader.bytesSearched();
  return reading;
}

std::vector<std::string> linesOf(const std::string& input) { return read(input).lines; }

TEST(LineReader, SplitsAtLineFeedsAndDropsCarriageReturns) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(linesOf(""), Lines{});
  EXPECT_EQ(linesOf("a\n\nb\r\nc"), (Lines{"a", "", "b", "c"}));
  EXPECT_EQ(linesOf("x\r\r\n"), (Lines{"x\r"}));
  std::string big(300000, 'z');
  EXPECT_EQ(linesOf(big + "\n" + big), (Lines{big, big}));
}

// A long line arrives in many reads; each byte must be searched once, not once per read.
TEST(LineReader, LongLinesCostWorkInProportionToTheirLength) {
  std::string big(16 << 20, 'x');
  Reading reading = read(big + "\n{}\n", 4096);
  ASSERT_EQ(reading.lines.size(), 2u);
  EXPECT_EQ(reading.lines[0].size(), big.size());
  EXPECT_LE(reading.searched, big.size() + 4);
}

struct Collect : LineSink {
  std::string text;
  void write(std::string_view bytes) override { text += bytes; }
};

// The request loop, end to end: every request answered once, in order, then status 0.
TEST(Serve, AnswersEveryRequestInOrderThenEndsAtEndOfInput) {
  sim::SimDesktop desktop;
  DeskState state;
  std::string input;
  std::string expected;
  for (int i = 0; i < 2000; ++i) {
    input += "{\"id\":" + std::to_string(i) + ",\"op\":\"ping\"}\n\n";
    expected += "{\"id\":" + std::to_string(i) + ",\"ok\":true,\"result\":\"pong\"}\n";
  }
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::thread writer([&] {
    size_t done = 0;
    while (done < input.size()) done += static_cast<size_t>(write(fds[1], input.data() + done, input.size() - done));
    close(fds[1]);
  });
  Collect out;
  EXPECT_EQ(serve(state, desktop.platform(), fds[0], out), 0);
  writer.join();
  close(fds[0]);
  EXPECT_EQ(out.text, expected);
}

// A reply that ends the process ends the loop at once: the lines after it are not read.
TEST(Serve, StopsRightAfterAReplyThatEndsTheProcess) {
  sim::SimDesktop desktop;
  DeskState state;
  state.exitAfterReply = true;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string input = "{\"id\":1,\"op\":\"ping\"}\n{\"id\":2,\"op\":\"ping\"}\n";
  ASSERT_EQ(write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  // The input ends here, so a loop that read on would answer the second line and stop, not hang.
  close(fds[1]);
  Collect out;
  EXPECT_EQ(serve(state, desktop.platform(), fds[0], out), 0);
  EXPECT_EQ(out.text, "{\"id\":1,\"ok\":true,\"result\":\"pong\"}\n");
  close(fds[0]);
}

}  // namespace
}  // namespace zandrel
