#include "platform/linux/speech/speech_main_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace zandrel::speech::linux {
namespace {

TEST(SpeechMainLoop, JobsFirstThenDueItemsByDeadlineAndCancelledNever) {
  SteadyClock clock;
  SpeechMainLoop loop(clock);
  std::vector<std::string> ran;
  auto item = [&](std::string name) { return std::make_shared<WorkItem>([&ran, name] { ran.push_back(name); }); };

  loop.after(60, item("late"));
  loop.after(20, item("early"));
  auto cancelled = item("cancelled");
  loop.after(10, cancelled);
  // Clamped to a delay of 0, so it is due at once, yet both jobs still run before it.
  loop.after(-5, item("negative delay"));
  loop.post([&] { ran.push_back("job 1"); });
  loop.post([&] {
    ran.push_back("job 2");
    cancelled->cancel();
  });
  loop.after(100, std::make_shared<WorkItem>([&] { loop.stop(); }));
  loop.run();
  EXPECT_EQ(ran, (std::vector<std::string>{"job 1", "job 2", "negative delay", "early", "late"}));
}

TEST(SpeechMainLoop, JobsPostedFromOtherThreadsRunOnTheLoopThreadInOrder) {
  SteadyClock clock;
  SpeechMainLoop loop(clock);
  std::vector<int> ran;
  std::vector<std::thread::id> threads;
  std::thread poster([&] {
    for (int i = 0; i < 100; ++i) {
      loop.post([&, i] {
        ran.push_back(i);
        threads.push_back(std::this_thread::get_id());
      });
    }
    // Posted last, so all 100 jobs have run by the time the loop stops.
    loop.post([&] { loop.stop(); });
  });
  loop.run();
  poster.join();
  ASSERT_EQ(ran.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[i], i);
  for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(SpeechMainLoop, FarDeadlinesDoNotOverflow) {
  SteadyClock clock;
  SpeechMainLoop loop(clock);
  bool ranFar = false;
  // Unclamped, the sum with the current time would overflow and might look long overdue. The clamp
  // makes it 2^40 ms, about 35 years.
  loop.after(INT64_MAX, std::make_shared<WorkItem>([&] { ranFar = true; }));
  loop.after(1, std::make_shared<WorkItem>([&] { loop.stop(); }));
  loop.run();
  EXPECT_FALSE(ranFar);
}

}  // namespace
}  // namespace zandrel::speech::linux
