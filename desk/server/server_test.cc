#include "desk/server/server.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

namespace zandrel {
namespace {

std::vector<std::string> linesOf(const std::string& input) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  std::thread writer([&] {
    size_t done = 0;
    while (done < input.size()) done += static_cast<size_t>(write(fds[1], input.data() + done, input.size() - done));
    close(fds[1]);
  });
  LineReader reader(fds[0]);
  std::vector<std::string> lines;
  std::string line;
  while (reader.next(line)) lines.push_back(line);
  writer.join();
  close(fds[0]);
  return lines;
}

TEST(LineReader, SplitsAtLineFeedsAndDropsCarriageReturns) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(linesOf(""), Lines{});
  EXPECT_EQ(linesOf("a\n\nb\r\nc"), (Lines{"a", "", "b", "c"}));
  EXPECT_EQ(linesOf("x\r\r\n"), (Lines{"x\r"}));
  std::string big(300000, 'z');
  EXPECT_EQ(linesOf(big + "\n" + big), (Lines{big, big}));
}

}  // namespace
}  // namespace zandrel
