// platform/tests/win32/file_lock_win32_test.cpp — two processes taking the same FileLock in turn.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/tests/win32/win32_test_support.h"

namespace morlo::platform {
namespace {

using namespace win32_testing;
namespace fs = std::filesystem;

// How long a lock that must not be had is given to show it was had anyway; not a bound on speed.
constexpr auto SETTLE = std::chrono::milliseconds(300);

TEST(Win32FileLockTest, SecondProcessWaitsForTheFirst) {
  TempDir dir;
  const fs::path target = dir / "shared" / "state.json";  // the lock's folder is made by the child
  const ProcessId child = start_child({"lock", utf8(target), utf8(dir.path())});
  ASSERT_TRUE(wait_until([&] { return fs::exists(dir / "locked"); }));
  EXPECT_TRUE(fs::exists(dir / "shared" / "state.json.lock"));

  std::atomic<bool> had{false};
  std::thread taker([&] {
    FileLock lock(target);
    had = lock.held();
  });
  std::this_thread::sleep_for(SETTLE);
  EXPECT_FALSE(had) << "the lock was had while the other process held it";
  write_text(dir / "release", "");
  taker.join();
  EXPECT_TRUE(had);
  EXPECT_EQ(wait_for_exit(child, std::chrono::seconds(60)), 0);
}

TEST(Win32FileLockTest, ChildWaitsWhileThisProcessHoldsIt) {
  TempDir dir;
  const fs::path target = dir / "state.json";
  std::optional<FileLock> lock;
  lock.emplace(target);
  ASSERT_TRUE(lock->held());
  const ProcessId child = start_child({"lock", utf8(target), utf8(dir.path())});
  std::this_thread::sleep_for(SETTLE);
  EXPECT_FALSE(fs::exists(dir / "locked"));
  EXPECT_TRUE(process_alive(child));
  lock.reset();
  ASSERT_TRUE(wait_until([&] { return fs::exists(dir / "locked"); }));
  write_text(dir / "release", "");
  EXPECT_EQ(wait_for_exit(child, std::chrono::seconds(60)), 0);
  // Gone with the child's end, so this process has it again at once.
  FileLock again(target);
  EXPECT_TRUE(again.held());
}

}  // namespace
}  // namespace morlo::platform
