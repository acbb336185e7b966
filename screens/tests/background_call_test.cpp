// screens/tests/background_call_test.cpp — a slow call runs off the caller's thread, its result is
// taken once, and a second call waits for the first.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "screens/background_call.h"

namespace morlo::screens {
namespace {

using namespace std::chrono_literals;

TEST(BackgroundCallTest, SlowJobDoesNotHoldTheCallerAndIsTakenOnce) {
  BackgroundCall<int> call;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> ended{false};
  // The job waits to be released; a start that waited for it would come back only after the hang
  // guard, with the job ended.
  call.start([&, released] {
    released.wait_for(60s);
    ended = true;
    return 7;
  });
  EXPECT_FALSE(ended) << "start waited for the job";
  EXPECT_TRUE(call.busy());
  EXPECT_FALSE(call.take().has_value());
  release.set_value();
  call.wait();
  EXPECT_EQ(call.take(), 7);
  EXPECT_FALSE(call.take().has_value());
  EXPECT_FALSE(call.busy());
}

TEST(BackgroundCallTest, SecondCallWaitsForTheFirstsResultToBeTaken) {
  BackgroundCall<int> call;
  std::atomic<int> running{0}, most{0};
  auto job = [&](int v) {
    return [&, v] {
      most = std::max(most.load(), ++running);
      std::this_thread::sleep_for(20ms);
      --running;
      return v;
    };
  };
  call.start(job(1));
  call.start(job(2));
  call.wait();
  EXPECT_EQ(call.take(), 1);  // the waiting one starts now
  EXPECT_TRUE(call.busy());
  call.wait();
  EXPECT_EQ(call.take(), 2);
  EXPECT_EQ(most.load(), 1);
}

}  // namespace
}  // namespace morlo::screens
