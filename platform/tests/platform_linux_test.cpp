// platform/tests/platform_linux_test.cpp — the Linux side of the portable layer: folders from the
// environment, detached children, the cross-process file lock, opening addresses and the error box.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/support/temp_dir.h"

namespace morlo::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using morlo::testing::read_text;
using morlo::testing::ScopedEnv;
using morlo::testing::TempDir;
using morlo::testing::write_text;

// Waits until a file exists and is not empty (children write their reports asynchronously).
std::string wait_for_file(const fs::path& path, std::chrono::milliseconds timeout = 60s) {
  // The steady clock keeps the deadline in place when the wall clock is adjusted.
  auto until = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < until) {
    std::string text = read_text(path);
    if (!text.empty()) return text;
    std::this_thread::sleep_for(10ms);
  }
  // One last read catches a report that landed during the final sleep. On a real time-out the
  // caller gets whatever is there and its own comparison fails.
  return read_text(path);
}

// The permissions call replaces the whole mode, here with 0744, so the owner can run the script.
// It comes after the write because the file has to exist first.
void make_executable(const fs::path& path, const std::string& script) {
  write_text(path, script);
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

// ---- Folders -------------------------------------------------------------------------------

struct DataDirCase {
  // Becomes the end of the generated test name, so it must be unique in the suite and hold only
  // letters, digits and underscores.
  const char* name;
  // Absent means the variable is unset, and "" means it is set but empty. Both must lead to the
  // next choice in line.
  std::optional<std::string> local_app_data;
  std::optional<std::string> xdg_data_home;
  std::string expected;  // "HOME" stands for the test's home folder
};

class UserDataDirTest : public ::testing::TestWithParam<DataDirCase> {};

// All three variables are pinned for each case, so the folders of whoever runs the tests cannot
// leak into the answer.
TEST_P(UserDataDirTest, FollowsLocalAppDataThenXdgThenHome) {
  const auto& param = GetParam();
  TempDir home;
  ScopedEnv home_env("HOME", home.path().string());
  ScopedEnv local_env("LOCALAPPDATA", param.local_app_data);
  ScopedEnv xdg_env("XDG_DATA_HOME", param.xdg_data_home);
  std::string expected = param.expected;
  // Only the first four letters are swapped: "HOME/.local/share" becomes the temporary folder's
  // path followed by "/.local/share". An absolute expectation such as "/tmp/lad" passes through as
  // it is.
  if (expected.rfind("HOME", 0) == 0) expected = home.path().string() + expected.substr(4);
  EXPECT_EQ(user_data_dir(), fs::path(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserDataDirTest,
    ::testing::Values(DataDirCase{"local_app_data_wins", "/tmp/lad", "/tmp/xdg", "/tmp/lad"},
                      DataDirCase{"xdg_without_local_app_data", std::nullopt, "/tmp/xdg", "/tmp/xdg"},
                      DataDirCase{"empty_local_app_data_ignored", "", "/tmp/xdg", "/tmp/xdg"},
                      DataDirCase{"home_fallback", std::nullopt, std::nullopt, "HOME/.local/share"},
                      DataDirCase{"relative_xdg_ignored", std::nullopt, "relative/data", "HOME/.local/share"},
                      DataDirCase{"empty_xdg_ignored", std::nullopt, "", "HOME/.local/share"}),
    [](const auto& info) { return std::string(info.param.name); });

// get_env keeps the difference that the folder lookups drop: for them an empty variable counts as
// unset.
TEST(EnvironmentTest, GetEnvTellsUnsetFromEmpty) {
  ScopedEnv unset("MORLO_PLATFORM_TEST_UNSET", std::nullopt);
  ScopedEnv empty("MORLO_PLATFORM_TEST_EMPTY", "");
  EXPECT_EQ(get_env("MORLO_PLATFORM_TEST_UNSET"), std::nullopt);
  EXPECT_EQ(get_env("MORLO_PLATFORM_TEST_EMPTY"), std::optional<std::string>(""));
}

// environment() cuts each entry at its first equals sign, so "NAME=a=b=c" gives the value "a=b=c".
// Cutting at the last one would move "=a=b" into the name.
TEST(EnvironmentTest, EnvironmentKeepsValuesWithEqualsSigns) {
  ScopedEnv value("MORLO_PLATFORM_TEST_VALUE", "a=b=c");
  auto env = environment();
  ASSERT_TRUE(env.count("MORLO_PLATFORM_TEST_VALUE"));
  EXPECT_EQ(env["MORLO_PLATFORM_TEST_VALUE"], "a=b=c");
}

TEST(DesktopDirTest, ReadsUserDirsFileThenFallsBackToDesktop) {
  TempDir home;
  ScopedEnv home_env("HOME", home.path().string());
  // Points the lookup into the temporary folder, so a real user-dirs.dirs of the person running
  // the test is not read.
  ScopedEnv config_env("XDG_CONFIG_HOME", (home / "config").string());
  // This variable is asked before the file is, so a value left in it would hide both results
  // below.
  ScopedEnv desktop_env("XDG_DESKTOP_DIR", std::nullopt);
  // The config folder does not exist yet. The stream fails to open, its read loop ends at once and
  // the fallback answers.
  EXPECT_EQ(desktop_dir(), home / "Desktop");
  // The comment line and the download line must be skipped. In the third line the quotes and
  // "$HOME/" are stripped, leaving "Bureau" to be joined to the home folder. The changed answer
  // also shows that desktop_dir reads the file anew on each call.
  write_text(home / "config" / "user-dirs.dirs",
             "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
  EXPECT_EQ(desktop_dir(), home / "Bureau");
}

TEST(SystemFontDirsTest, ListsUserFontFoldersOnlyWhenTheyExist) {
  TempDir home;
  ScopedEnv home_env("HOME", home.path().string());
  // With this unset, the data folder falls back to .local/share under the temporary home, where
  // the test can create it.
  ScopedEnv xdg_env("XDG_DATA_HOME", std::nullopt);
  auto has = [](const std::vector<fs::path>& dirs, const fs::path& dir) {
    return std::find(dirs.begin(), dirs.end(), dir) != dirs.end();
  };
  auto before = system_font_dirs();
  EXPECT_FALSE(has(before, home / ".local/share/fonts"));
  EXPECT_FALSE(has(before, home / ".fonts"));
  fs::create_directories(home / ".local/share/fonts");
  fs::create_directories(home / ".fonts");
  // The folders are looked up on disk again at this call; a list kept from the first call would
  // miss the two new ones.
  auto after = system_font_dirs();
  EXPECT_TRUE(has(after, home / ".local/share/fonts"));
  EXPECT_TRUE(has(after, home / ".fonts"));
  // This covers the machine's shared font folders as well, which may or may not exist where the
  // test runs.
  for (const auto& dir : after) EXPECT_TRUE(fs::is_directory(dir)) << dir;
}

TEST(ExecutablePathTest, NamesThisTestProgram) {
  fs::path self = executable_path();
  EXPECT_TRUE(self.is_absolute());
  // Tied to the name of the built test program, so renaming that target means changing this string
  // too.
  EXPECT_EQ(self.filename(), "morlo_platform_tests");
  EXPECT_EQ(current_process_id(), static_cast<ProcessId>(::getpid()));
}

// ---- Processes -----------------------------------------------------------------------------

TEST(SpawnDetachedTest, ChildGetsItsEnvironmentArgumentsAndWorkingFolder) {
  TempDir dir;
  fs::create_directories(dir / "work");
  // After "-c" and the script, "sh" becomes $0 and the last argument $1. That argument holds a
  // semicolon and a command substitution, which would be acted on if a shell re-read the command
  // line on the way.
  auto result = spawn_detached({.program = "/bin/sh",
                                .args = {"-c", "printf '%s|%s|%s' \"$FOO\" \"$1\" \"$(pwd)\" > out.txt", "sh",
                                         "one arg; $(not run)"},
                                .working_dir = dir / "work",
                                .env = {{"FOO", "bar baz"}, {"PATH", "/usr/bin:/bin"}}});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_GT(result.pid, 0);
  EXPECT_EQ(wait_for_exit(result.pid, 10s), std::optional<int>(0));
  // The script writes to a relative name, so finding the file in "work" shows where the child ran.
  // The path is made canonical because the child's environment has no PWD and its shell prints the
  // resolved folder.
  EXPECT_EQ(read_text(dir / "work" / "out.txt"),
            "bar baz|one arg; $(not run)|" + fs::canonical(dir / "work").string());
}

TEST(SpawnDetachedTest, EmptyEnvironmentMeansTheCallersOwn) {
  TempDir dir;
  // Set before the spawn, since an empty env map makes launch pass on this process's environment
  // as it stands at that moment.
  ScopedEnv marker("MORLO_PLATFORM_TEST_MARKER", "inherited");
  auto result = spawn_detached({.program = "/bin/sh",
                                .args = {"-c", "printf '%s' \"$MORLO_PLATFORM_TEST_MARKER\" > out.txt"},
                                .working_dir = dir.path()});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(wait_for_exit(result.pid, 10s), std::optional<int>(0));
  EXPECT_EQ(read_text(dir / "out.txt"), "inherited");
}

TEST(SpawnDetachedTest, ProcessAliveTurnsFalseWhenTheChildEnds) {
  // Thirty seconds is far longer than the checks need, so the child is still running until the
  // signal below ends it.
  auto result = spawn_detached({.program = "/bin/sleep", .args = {"30"}});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_TRUE(process_alive(result.pid));
  // A time-out and an unknown process both answer absent; the process_alive check just before
  // tells which one this is.
  EXPECT_EQ(wait_for_exit(result.pid, 50ms), std::nullopt);
  ASSERT_EQ(::kill(static_cast<pid_t>(result.pid), SIGTERM), 0);
  // A child ended by a signal has no exit code of its own, so it is reported as 128 plus the
  // signal number: 128 + 15 = 143 for SIGTERM.
  EXPECT_EQ(wait_for_exit(result.pid, 10s), std::optional<int>(128 + SIGTERM));
  // No polling is needed here. The wait returned because the collector had marked the child
  // finished, and process_alive reads that same mark.
  EXPECT_FALSE(process_alive(result.pid));
}

TEST(SpawnDetachedTest, FinishedChildIsCollectedWithoutBeingAskedFor) {
  auto result = spawn_detached({.program = "/bin/true"});
  ASSERT_TRUE(result.ok) << result.error;
  // Nothing here calls wait_for_exit, so only the background collector can turn the answer to
  // false. The deadline keeps a failure from looping forever.
  auto until = std::chrono::steady_clock::now() + 10s;
  while (process_alive(result.pid) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
  EXPECT_FALSE(process_alive(result.pid));
  // Collected, not left as a zombie for this process to reap.
  int status = 0;
  // With WNOHANG a leftover zombie would give its id and a running child 0. The -1 says that this
  // process has no such child any more.
  EXPECT_EQ(::waitpid(static_cast<pid_t>(result.pid), &status, WNOHANG), -1);
}

TEST(SpawnDetachedTest, ReportsTheExitCode) {
  auto result = spawn_detached({.program = "/bin/sh", .args = {"-c", "exit 7"}});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(wait_for_exit(result.pid, 10s), std::optional<int>(7));
  // The code stays known after the first wait.
  EXPECT_EQ(wait_for_exit(result.pid, 0ms), std::optional<int>(7));
}

TEST(SpawnDetachedTest, ChildRunsInItsOwnSessionAndProcessGroup) {
  auto result = spawn_detached({.program = "/bin/sleep", .args = {"30"}});
  ASSERT_TRUE(result.ok) << result.error;
  auto pid = static_cast<pid_t>(result.pid);
  // A new session makes the child the leader of both its session and its group, so both ids equal
  // its own. They are read while it sleeps, because a collected process has neither.
  EXPECT_EQ(::getpgid(pid), pid);
  EXPECT_EQ(::getsid(pid), pid);
  EXPECT_NE(::getpgid(pid), ::getpgrp());
  ::kill(pid, SIGKILL);
  // SIGKILL is 9, so the code is 137. The wait also makes sure the sleeper is gone before the next
  // test.
  EXPECT_EQ(wait_for_exit(result.pid, 10s), std::optional<int>(128 + SIGKILL));
}

TEST(SpawnDetachedTest, BareNameIsFoundOnPath) {
  TempDir dir;
  // "sh" has no folder part, so the launch goes through the PATH search of posix_spawnp instead of
  // taking the name as a file.
  auto result = spawn_detached({.program = "sh", .args = {"-c", "echo found > out.txt"}, .working_dir = dir.path()});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(wait_for_exit(result.pid, 10s), std::optional<int>(0));
  EXPECT_EQ(read_text(dir / "out.txt"), "found\n");
}

TEST(SpawnDetachedTest, RelativeProgramPathIsTakenFromTheCallersFolder) {
  TempDir dir;
  // The script reports the folder it runs in, which must be the requested one and not the one its
  // own path was resolved from.
  make_executable(dir / "tools" / "report.sh", "#!/bin/sh\npwd > where.txt\n");
  fs::create_directories(dir / "elsewhere");
  fs::path previous = fs::current_path();
  // The current folder belongs to the whole process, so it is put back right after the spawn and
  // before the first assertion that could leave the test early.
  fs::current_path(dir.path());
  // The relative path is made absolute before the launch. Left as it is, it would be looked up
  // after the child's change of folder, as elsewhere/tools/report.sh, which does not exist.
  auto result = spawn_detached({.program = "tools/report.sh", .working_dir = dir / "elsewhere"});
  fs::current_path(previous);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(wait_for_exit(result.pid, 10s), std::optional<int>(0));
  EXPECT_EQ(read_text(dir / "elsewhere" / "where.txt"), fs::canonical(dir / "elsewhere").string() + "\n");
}

TEST(SpawnDetachedTest, MissingProgramIsNotOk) {
  TempDir dir;
  // posix_spawn hands a failed exec back as an error number, so a missing program shows up here as
  // a failed start and not as a child that exits with 127.
  auto result = spawn_detached({.program = dir / "no-such-program"});
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.pid, 0);
  EXPECT_NE(result.error.find("no-such-program"), std::string::npos) << result.error;

  // A bare name takes the other route, the PATH search, which has to report its failure as well.
  auto bare = spawn_detached({.program = "morlo-no-such-program-anywhere"});
  EXPECT_FALSE(bare.ok);
  EXPECT_FALSE(bare.error.empty());
}

TEST(SpawnDetachedTest, MissingWorkingFolderIsNotOk) {
  TempDir dir;
  // The folder is checked before anything is started. The program exists, so the error must name
  // the folder; a failed launch would name /bin/true instead.
  auto result = spawn_detached({.program = "/bin/true", .working_dir = dir / "missing"});
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("missing"), std::string::npos) << result.error;
}

TEST(SpawnDetachedTest, ChildInheritsNoDescriptorsBeyondTheStandardThree) {
  TempDir dir;
  int stray = ::open((dir / "stray.txt").c_str(), O_RDWR | O_CREAT, 0600);  // deliberately not close-on-exec
  // The child closes everything from descriptor 3 up. A lower number would be one of the standard
  // streams and prove nothing about that.
  ASSERT_GE(stray, 3);
  auto result = spawn_detached(
      {.program = "/bin/sh", .args = {"-c", "ls -l /proc/$$/fd > fds.txt"}, .working_dir = dir.path()});
  ::close(stray);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(wait_for_exit(result.pid, 10s), std::optional<int>(0));
  std::string listing = read_text(dir / "fds.txt");
  // Seeing the output file in the listing shows that descriptors were really listed, so the
  // absence of stray.txt below is not just the absence of any text.
  EXPECT_NE(listing.find("fds.txt"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("stray.txt"), std::string::npos) << listing;
  EXPECT_NE(listing.find("0 -> /dev/null"), std::string::npos) << listing;
}

TEST(ProcessAliveTest, AnswersForThisProcessAndRefusesGroupIds) {
  // This process is not in the registry of started children, so the answer comes from signal 0 and
  // the state letter in /proc.
  EXPECT_TRUE(process_alive(current_process_id()));
  EXPECT_FALSE(process_alive(0));
  EXPECT_FALSE(process_alive(-1));
  // 2^40 does not fit a pid_t. Its low 32 bits are all zero, so a plain cast would turn it into 0,
  // the caller's own process group, and kill would report that as present.
  EXPECT_FALSE(process_alive(static_cast<ProcessId>(1) << 40));
}

TEST(WaitForExitTest, ProcessNotStartedHereAnswersAbsentAtOnce) {
  // Given a year, a wait that sat out its time-out would never come back within the hang guard.
  auto answer = std::make_shared<std::promise<std::optional<int>>>();
  std::future<std::optional<int>> done = answer->get_future();
  // The thread is detached and shares ownership of the promise. A wait that hangs then cannot
  // block the test in a join, and the promise is still there if the answer comes after the test
  // has failed.
  std::thread([answer] { answer->set_value(wait_for_exit(current_process_id(), std::chrono::hours(24 * 365))); })
      .detach();
  // An assertion, because done.get() below would block without limit if the answer were not there.
  ASSERT_TRUE(done.wait_for(60s) == std::future_status::ready) << "still waiting after the hang guard";
  EXPECT_EQ(done.get(), std::nullopt);
}

// ---- File lock -----------------------------------------------------------------------------

// Tries the lock from another process without blocking: true when that process could take it.
bool free_for_another_process(const fs::path& lock_file) {
  // A flock belongs to the open file description, so the child opens the file afresh and competes
  // as a stranger would. Whatever it takes is dropped again when it exits.
  pid_t pid = ::fork();
  if (pid == 0) {
    int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT, 0644);
    // _exit leaves without running the test program's exit handlers or flushing output buffers
    // copied by the fork. The result travels back as exit code 0 for taken and 1 for refused.
    _exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Waits until the kernel lists a taker queued behind the lock on `lock_file` ("->" in /proc/locks),
// or `took_it` says the taker got the lock instead; true only for the queued taker.
bool wait_for_queued_taker(const fs::path& lock_file, const std::function<bool()>& took_it) {
  struct stat info{};
  // The lock file must already exist, so callers take the first lock before they come here.
  if (::stat(lock_file.c_str(), &info) != 0) return false;
  // A line in /proc/locks gives the file as device numbers and inode, such as "08:01:5678 ". The
  // colon in front and the space behind keep inode 567 from matching 5678, and 678 from matching
  // it too.
  const std::string inode = ":" + std::to_string(info.st_ino) + " ";
  const auto until = std::chrono::steady_clock::now() + 60s;
  // When the lock fails to exclude, took_it ends the loop early instead of letting it run the full
  // minute.
  while (std::chrono::steady_clock::now() < until && !took_it()) {
    // Opened anew on each round to get the current state of the locks.
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
      // The arrow marks a waiting request; the holder's own line names the same inode but has no
      // arrow.
      if (line.find("-> FLOCK") != std::string::npos && line.find(inode) != std::string::npos) return true;
    }
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

TEST(FileLockTest, ExcludesAnotherProcessUntilReleased) {
  TempDir dir;
  fs::path target = dir / "state.json";
  {
    FileLock lock(target);
    ASSERT_TRUE(lock.held());
    // The suffix is added after the whole name, giving "state.json.lock" and not "state.lock". The
    // data file itself is neither created nor opened.
    EXPECT_TRUE(fs::exists(dir / "state.json.lock"));
    EXPECT_FALSE(free_for_another_process(dir / "state.json.lock"));
  }
  EXPECT_TRUE(free_for_another_process(dir / "state.json.lock"));
}

TEST(FileLockTest, SecondHolderInAnotherProcessWaitsForTheFirst) {
  TempDir dir;
  fs::path target = dir / "shared.json";
  // Held through a pointer so that the lock can be released at a chosen point, before the end of
  // the test.
  auto lock = std::make_unique<FileLock>(target);
  ASSERT_TRUE(lock->held());
  pid_t pid = ::fork();
  if (pid == 0) {
    // The child blocks inside this constructor until the parent lets go, so the marker file on the
    // next line can appear only after the lock was granted.
    FileLock second(target);
    int fd = ::open((dir / "second-had-it").c_str(), O_WRONLY | O_CREAT, 0644);
    // _exit runs no destructors; the second lock ends when the kernel closes the child's
    // descriptors.
    _exit(second.held() && fd >= 0 ? 0 : 1);
  }
  // Without this wait, a missing marker could simply mean that the child had not reached the lock
  // yet. Once it is queued, the missing marker shows that it is being kept out.
  ASSERT_TRUE(wait_for_queued_taker(dir / "shared.json.lock", [&] { return fs::exists(dir / "second-had-it"); }));
  EXPECT_FALSE(fs::exists(dir / "second-had-it"));
  // The forked child also holds a copy of the first lock's descriptor, so a close alone would
  // leave that lock in force and the child waiting on it. The explicit LOCK_UN in the destructor
  // releases it for both copies.
  lock.reset();
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(fs::exists(dir / "second-had-it"));
}

TEST(FileLockTest, TwoLocksInOneProcessExcludeEachOther) {
  TempDir dir;
  auto first = std::make_unique<FileLock>(dir / "doc");
  // Atomic because the main thread polls it while the other thread may be writing it.
  std::atomic<bool> second_held{false};
  std::thread other([&] {
    // Each FileLock opens the file for itself, so the two have separate open file descriptions and
    // flock sets them against each other even inside one process.
    FileLock second(dir / "doc");
    second_held = second.held();
  });
  // The result is stored and checked with EXPECT. An ASSERT that returned here would destroy a
  // thread that is not joined, which terminates the whole test program.
  const bool queued = wait_for_queued_taker(dir / "doc.lock", [&] { return second_held.load(); });
  EXPECT_TRUE(queued);
  EXPECT_FALSE(second_held);
  // Must come before the join, since the other thread finishes only after it has been given the
  // lock.
  first.reset();
  other.join();
  EXPECT_TRUE(second_held);
}

TEST(FileLockTest, MakesTheMissingFolder) {
  TempDir dir;
  // Neither "a" nor "b" exists, so more than one level has to be created before the lock file can
  // be opened.
  FileLock lock(dir / "a" / "b" / "doc.json");
  EXPECT_TRUE(lock.held());
  EXPECT_TRUE(fs::exists(dir / "a" / "b" / "doc.json.lock"));
}

TEST(FileLockTest, UnopenableLockFileIsNotHeld) {
  TempDir dir;
  // Making the parent folder fails and that error is passed over; the open then fails too, and the
  // handle keeps its invalid value.
  write_text(dir / "file", "x");
  // A lock under a regular file cannot exist.
  FileLock lock(dir / "file" / "doc.json");
  EXPECT_FALSE(lock.held());
}

TEST(FileLockTest, SpawnedChildDoesNotKeepTheLock) {
  TempDir dir;
  auto lock = std::make_unique<FileLock>(dir / "doc");
  ASSERT_TRUE(lock->held());
  // The sleeper outlasts the checks, so the lock is tried again while the child is still running.
  auto child = spawn_detached({.program = "/bin/sleep", .args = {"30"}});
  ASSERT_TRUE(child.ok) << child.error;
  lock.reset();
  EXPECT_TRUE(free_for_another_process(dir / "doc.lock"));
  ::kill(static_cast<pid_t>(child.pid), SIGKILL);
  // Waits for the killed child to be collected, so no sleeper outlives the test.
  wait_for_exit(child.pid, 10s);
}

// ---- Opening addresses ---------------------------------------------------------------------

class OpenUrlTest : public ::testing::Test {
 protected:
  // The script writes its record to a side file and renames it into place, so a polling reader
  // finds a whole record or none. The list of runs is appended before that, so once a record
  // shows, its run is already listed.
  void SetUp() override {
    // A stand-in for xdg-open that writes its argument count and each argument, bracketed, after
    // adding its arguments to the list of every run.
    make_executable(dir_ / "bin" / "xdg-open",
                    "#!/bin/sh\n"
                    "printf '%s\\n' \"$*\" >> \"$MORLO_URL_RECORD.runs\"\n"
                    "{ echo \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > \"$MORLO_URL_RECORD.tmp\"\n"
                    "mv \"$MORLO_URL_RECORD.tmp\" \"$MORLO_URL_RECORD\"\n");
  }
  fs::path record() const { return dir_ / "record.txt"; }
  // Opens one good address and waits for its run; an opener wrongly started before it was started
  // earlier, so the list of runs then shows it too.
  std::string runs_up_to_a_last_open() {
    const std::string last = "https://last.example/";
    if (!open_url(last)) return "the last open was refused";
    const std::string its_record = "1\n[" + last + "]\n";
    const auto hang_guard = std::chrono::steady_clock::now() + 60s;
    // Compares the whole text, because the record may still hold an earlier run's address, which a
    // test for mere existence would accept.
    while (read_text(record()) != its_record && std::chrono::steady_clock::now() < hang_guard) {
      std::this_thread::sleep_for(10ms);
    }
    return read_text(dir_ / "record.txt.runs");
  }

  // Declared first because the two members below build their values from it. Members are destroyed
  // in reverse order, so the folder also outlives them.
  TempDir dir_;
  // The script's folder leads, so its xdg-open is found before an installed one. The system
  // folders stay because the script itself needs mv.
  ScopedEnv path_{"PATH", (dir_ / "bin").string() + ":/usr/bin:/bin"};
  ScopedEnv record_{"MORLO_URL_RECORD", (dir_ / "record.txt").string()};
};

TEST_F(OpenUrlTest, AddressArrivesAsOneArgumentUnexpanded) {
  // Packed with characters a shell would act on: separators, substitutions, quotes, a pipe, a
  // redirection and a wildcard. If a shell ran the substitution, the "pwned" file would appear.
  std::string url = "https://shop.example/checkout?a=1&b=2;echo $(touch " + (dir_ / "pwned").string() +
                    ") `id` 'q' \"d\" | x > y *";
  ASSERT_TRUE(open_url(url));
  // The leading 1 shows that the spaces did not split the address. The call returns without
  // waiting for the script, so the record is polled for.
  EXPECT_EQ(wait_for_file(record()), "1\n[" + url + "]\n");
  EXPECT_FALSE(fs::exists(dir_ / "pwned"));
}

TEST_F(OpenUrlTest, SchemeLetterCaseDoesNotMatter) {
  ASSERT_TRUE(open_url("HTTP://127.0.0.1:8080/checkout"));
  // The check ignores letter case, yet the address is handed on with its capitals unchanged.
  EXPECT_EQ(wait_for_file(record()), "1\n[HTTP://127.0.0.1:8080/checkout]\n");
}

TEST_F(OpenUrlTest, RefusesWhatIsNotAWebAddress) {
  for (const char* url : {"", "--help", "-x https://a.example/", "file:///etc/passwd", "/usr/bin/xterm",
                          "javascript:alert(1)", "https://", "ftp://files.example/"}) {
    EXPECT_FALSE(open_url(url)) << url;
  }
  // A refused address leaves nothing to wait for. One good address is opened afterwards instead,
  // and the list must hold that run alone.
  EXPECT_EQ(runs_up_to_a_last_open(), "https://last.example/\n");
}

TEST_F(OpenUrlTest, InstalledOpenerReplacesTheBrowserAfterTheCheck) {
  std::vector<std::string> opened;
  set_url_opener([&](const std::string& url) {
    opened.push_back(url);
    // Answering false shows that open_url returns the opener's own answer instead of assuming
    // success.
    return false;
  });
  EXPECT_FALSE(open_url("https://pay.example/session/1"));
  // This false comes from the address check, which runs before the opener is asked. The list
  // compared below therefore holds just the first address.
  EXPECT_FALSE(open_url("file:///etc/passwd"));
  // The opener refers to a local variable, so it has to be removed before the test returns.
  set_url_opener({});
  EXPECT_EQ(opened, std::vector<std::string>{"https://pay.example/session/1"});
  // With the opener taken away again, the system's runs, and only for that address.
  EXPECT_EQ(runs_up_to_a_last_open(), "https://last.example/\n");
}

TEST_F(OpenUrlTest, MissingOpenerIsFalse) {
  // The script is still in place, but PATH now names a folder that does not exist, so the search
  // finds no xdg-open and the start fails.
  ScopedEnv empty_path("PATH", (dir_ / "nothing-here").string());
  EXPECT_FALSE(open_url("https://shop.example/"));
}

// ---- Desktop -------------------------------------------------------------------------------

TEST(ErrorBoxTest, InstalledHandlerReceivesTheMessage) {
  std::vector<std::pair<std::string, std::string>> shown;
  set_error_box_handler([&](const std::string& title, const std::string& text) { shown.emplace_back(title, text); });
  show_error_box("Morlo failed to start", "no window");
  // The handler holds a reference to "shown" and stays installed for the whole process, so it is
  // taken out before that variable goes away.
  set_error_box_handler({});
  // Asserted, since the lines below index the first element.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].first, "Morlo failed to start");
  EXPECT_EQ(shown[0].second, "no window");
}

TEST(ErrorBoxTest, WithoutDisplayGoesToStandardError) {
  // Both variables are cleared because either one is enough to count as a display, and a dialog
  // could then open and block the test.
  ScopedEnv display("DISPLAY", std::nullopt);
  ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
  ::testing::internal::CaptureStderr();
  show_error_box("Morlo failed to start", "Update your graphics driver, then try again.");
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Morlo failed to start: Update your graphics driver, then try again.\n");
}

// Stand-ins for the dialog tools: each records what it was given, after a pause that shows
// whether the caller waited for it.
class ErrorDialogTest : public ::testing::Test {
 protected:
  fs::path record() const { return dir_ / "dialog.txt"; }
  // The sleep is given by its full path because PATH holds nothing but the test's own folder. Its
  // 0.3 seconds delay the record, so a caller that did not wait would find none.
  void add_tool(const std::string& name, const std::string& body) {
    make_executable(dir_ / "bin" / name, "#!/bin/sh\n/bin/sleep 0.3\n" + body);
  }

  TempDir dir_;
  // It is enough that a display is named: the scripts never connect to it.
  ScopedEnv display_{"DISPLAY", ":77"};
  // Only the stand-ins, so an installed dialog tool is never picked instead.
  ScopedEnv path_{"PATH", (dir_ / "bin").string()};
  ScopedEnv record_{"MORLO_DIALOG_RECORD", (dir_ / "dialog.txt").string()};
};

TEST_F(ErrorDialogTest, ZenityGetsTheTextAsOneLiteralArgumentAndIsWaitedFor) {
  // The loop and printf are built into the shell, so the script works with the narrowed PATH.
  add_tool("zenity", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$MORLO_DIALOG_RECORD\"\n");
  ::testing::internal::CaptureStderr();
  // The text mixes markup, a substitution and quotes, so a change made by either a shell or a
  // markup step would show in the record.
  show_error_box("Morlo failed to start", "<b>$(id)</b> & \"x\"");
  ::testing::internal::GetCapturedStderr();
  // Read straight after the call and without polling: this passes only if show_error_box waited
  // for the tool.
  EXPECT_EQ(read_text(record()),
            "[--error]\n[--no-markup]\n[--title=Morlo failed to start]\n[--text=<b>$(id)</b> & \"x\"]\n");
}

TEST_F(ErrorDialogTest, XmessageReadsTheMessageFromAFileWhenThereIsNoZenity) {
  // Walks the arguments until it meets "-file" and copies the file named after it. The copy is
  // made while the tool runs, so the message file must still exist then.
  add_tool("xmessage",
           "while [ $# -gt 0 ]; do if [ \"$1\" = -file ]; then /bin/cat \"$2\" > \"$MORLO_DIALOG_RECORD\"; fi; shift; done\n");
  ::testing::internal::CaptureStderr();
  // Looks like xmessage options on purpose; passed as arguments, these words could change the
  // window instead of being shown.
  show_error_box("Morlo failed to start", "-geometry 1x1 -bg red");
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(read_text(record()), "Morlo failed to start\n\n-geometry 1x1 -bg red\n");
}

// A stand-in zenity that records its arguments and answers as the script says.
class OpenFileDialogTest : public ::testing::Test {
 protected:
  fs::path record() const { return dir_ / "args.txt"; }
  // Records the arguments, writes a line to the error stream and then runs the given ending. That
  // line must not turn up in the chosen path, which is built from standard output alone.
  void zenity(const std::string& answer) {
    make_executable(dir_ / "bin" / "zenity",
                    "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$MORLO_DIALOG_RECORD\"\n"
                    "echo 'noise on the error stream' >&2\n" + answer);
  }
  static OpenFileDialog images() {
    // The title carries a substitution and quotes to show that it stays one literal argument. The
    // second filter exercises the change of "*.*" into "*".
    return {.title = "Pick $(id) \"x\"",
            .filters = {{"Images", {"*.png", "*.jpg"}}, {"All files", {"*.*"}}}};
  }

  TempDir dir_;
  ScopedEnv display_{"DISPLAY", ":77"};
  ScopedEnv path_{"PATH", (dir_ / "bin").string()};
  ScopedEnv record_{"MORLO_DIALOG_RECORD", (dir_ / "args.txt").string()};
};

TEST_F(OpenFileDialogTest, ChosenFileComesBackAndArgumentsAreLiteral) {
  // The single quotes in the script keep $(x) as plain text. The dialog code strips the closing
  // line break but must leave the space and the brackets in the path alone.
  zenity("printf '/tmp/a b/$(x).png\\n'\nexit 0\n");
  OpenFileResult result = open_file_dialog(images());
  EXPECT_EQ(result.outcome, DialogOutcome::Chosen);
  EXPECT_EQ(result.path, fs::path("/tmp/a b/$(x).png"));
  EXPECT_EQ(read_text(record()),
            "[--file-selection]\n[--title=Pick $(id) \"x\"]\n[--file-filter=Images | *.png *.jpg]\n"
            "[--file-filter=All files | *]\n");
}

struct DialogEndCase {
  const char* name;
  std::string answer;
  DialogOutcome outcome;
  std::string error;
};
// Adds the parameter interface to an existing fixture. TestWithParam would not do here, as it
// brings a second copy of the Test base that OpenFileDialogTest already has.
class OpenFileDialogEnds : public OpenFileDialogTest, public ::testing::WithParamInterface<DialogEndCase> {};

TEST_P(OpenFileDialogEnds, ExitCodeDecides) {
  zenity(GetParam().answer);
  OpenFileResult result = open_file_dialog(images());
  EXPECT_EQ(result.outcome, GetParam().outcome);
  EXPECT_EQ(result.error, GetParam().error);
  // Holds for the "broken" case too, where a path was printed before the exit with 5: the exit
  // code outweighs the output.
  EXPECT_TRUE(result.path.empty());
}
// Exit 0 with no output counts as cancelled, just like exit 1, since there is no file to return.
// Other codes are failures and are named in the error.
INSTANTIATE_TEST_SUITE_P(Ends, OpenFileDialogEnds,
                         ::testing::Values(DialogEndCase{"cancelled", "exit 1\n", DialogOutcome::Cancelled, ""},
                                           DialogEndCase{"nothing_chosen", "exit 0\n", DialogOutcome::Cancelled, ""},
                                           DialogEndCase{"broken", "echo /x.png\nexit 5\n", DialogOutcome::Failed,
                                                         "zenity ended with code 5"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpenFileDialogTest, MissingZenityIsAFailure) {
  // No script was written, so the PATH search finds nothing. The end of the message is the
  // system's text for that error.
  OpenFileResult result = open_file_dialog(images());
  EXPECT_EQ(result.outcome, DialogOutcome::Failed);
  EXPECT_EQ(result.error, "cannot start zenity: No such file or directory");
}

TEST_F(OpenFileDialogTest, WithoutADisplayItFailsRatherThanLookCancelled) {
  // Exit 1 would be read as a cancelled dialog, so getting Failed shows that the display was
  // checked before zenity could answer.
  zenity("exit 1\n");
  ScopedEnv display("DISPLAY", std::nullopt);
  ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
  OpenFileResult result = open_file_dialog(images());
  EXPECT_EQ(result.outcome, DialogOutcome::Failed);
  EXPECT_EQ(result.error, "no display for the file dialog");
  // No record means that zenity was not even started.
  EXPECT_FALSE(fs::exists(record()));
}

TEST_F(OpenFileDialogTest, InstalledHandlerAnswersInsteadOfZenity) {
  zenity("echo /never.png\n");
  std::string seen;
  set_open_file_handler([&](const OpenFileDialog& dialog) {
    seen = dialog.title;
    return OpenFileResult{.outcome = DialogOutcome::Chosen, .path = "/picked.png"};
  });
  OpenFileResult result = open_file_dialog(images());
  // The handler refers to the local "seen", so it is removed before the test ends and zenity is
  // used again.
  set_open_file_handler({});
  EXPECT_EQ(seen, "Pick $(id) \"x\"");
  EXPECT_EQ(result.path, fs::path("/picked.png"));
  // The script records its arguments before it answers, so the missing record shows that the
  // handler replaced the program entirely.
  EXPECT_FALSE(fs::exists(record()));
}

TEST(KeyboardRepeatTest, DefaultsWithoutADisplay) {
  // In a fresh process, as the answer is kept for the life of the process.
  int fds[2];
  // The pipe carries the child's two numbers back, as memory changed after a fork is not shared.
  ASSERT_EQ(::pipe(fds), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::unsetenv("DISPLAY");
    KeyRepeat repeat = keyboard_repeat();
    int values[2] = {repeat.delay_ms, repeat.interval_ms};
    // _exit keeps the child from carrying on with the remaining tests or running the exit handlers
    // it inherited.
    _exit(::write(fds[1], values, sizeof values) == sizeof values ? 0 : 1);
  }
  ::close(fds[1]);
  int values[2] = {0, 0};
  // The parent has closed its own write end by now, so a child that died early gives end of file
  // here instead of a read that never returns.
  EXPECT_EQ(::read(fds[0], values, sizeof values), static_cast<ssize_t>(sizeof values));
  ::close(fds[0]);
  ::waitpid(pid, nullptr, 0);
  EXPECT_EQ(values[0], 500);
  EXPECT_EQ(values[1], 33);
}

struct WindowsRepeatCase {
  const char* name;
  int delay_setting;
  unsigned speed_setting;
  // Expected results in milliseconds, while the two fields above are the raw Windows settings.
  int delay_ms;
  int interval_ms;
};

class WindowsKeyRepeatTest : public ::testing::TestWithParam<WindowsRepeatCase> {};

TEST_P(WindowsKeyRepeatTest, SettingsBecomeTimings) {
  auto repeat = key_repeat_from_windows_settings(GetParam().delay_setting, GetParam().speed_setting);
  EXPECT_EQ(repeat.delay_ms, GetParam().delay_ms);
  EXPECT_EQ(repeat.interval_ms, GetParam().interval_ms);
}

// Delay 2 gives 250 + 2 * 250 = 750. Speed 31 is 30 repeats a second, so 33.3 rounds to 33; speed
// 15 is about 15.8 a second and gives 63. Out of range, -4 counts as 0, 9 as 3 and 900 as 31.
INSTANTIATE_TEST_SUITE_P(Cases, WindowsKeyRepeatTest,
                         ::testing::Values(WindowsRepeatCase{"delay_2_speed_31", 2, 31, 750, 33},
                                           WindowsRepeatCase{"speed_0_slowest", 0, 0, 250, 400},
                                           WindowsRepeatCase{"middle_speed", 1, 15, 500, 63},
                                           WindowsRepeatCase{"longest_delay", 3, 31, 1000, 33},
                                           WindowsRepeatCase{"out_of_range_clamped", -4, 900, 250, 33},
                                           WindowsRepeatCase{"delay_above_range", 9, 0, 1000, 400}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morlo::platform

namespace morlo::platform {
namespace {

// Splits a command line the way CommandLineToArgvW and the C runtime do (after the program, which
// is quoted whole): 2n backslashes and a quote give n backslashes and toggle quoting, 2n+1 give n
// and a literal quote, other backslashes are literal. Written from those documented rules so the
// quoting is checked against them, not against itself.
std::vector<std::string> split_windows_command_line(const std::string& line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  // The program must be quoted, as windows_command_line writes it; any other line gives an empty
  // result, which then fails the comparison.
  if (line.empty() || line[0] != '"') return out;
  auto close = line.find('"', 1);
  // Backslashes have no special meaning in the program's name, so it simply runs to the next
  // quote.
  out.push_back(line.substr(1, close - 1));
  i = close + 1;
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string arg;
    // Tracks whether the scan is inside quotes. Quotes can open and close in the middle of an
    // argument without ending it.
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      std::size_t backslashes = 0;
      // Backslashes are only counted here, because their meaning depends on whether a quote
      // follows the run.
      while (i < line.size() && line[i] == '\\') {
        ++backslashes;
        ++i;
      }
      if (i < line.size() && line[i] == '"') {
        // Halving rounds down, so both kinds of run share this line: four backslashes give two,
        // and five give two with the quote then taken literally.
        arg.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          arg += '"';
        } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg += '"';  // "" inside quotes is a literal quote (the C runtime's rule)
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        // No quote follows, so the run stands as written and "C:\Games\x" keeps its single
        // backslashes.
        arg.append(backslashes, '\\');
        // Checked again because the backslashes may have been the argument's last characters; a
        // space after them has to end it, not join it.
        if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) arg += line[i++];
      }
    }
    // Added even when it is empty, which is how a pair of quotes with nothing between them comes
    // through as an empty argument.
    out.push_back(arg);
  }
  return out;
}

struct QuoteCase {
  const char* name;
  std::vector<std::string> args;
  std::string expected_line;
};

class WindowsCommandLineTest : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(WindowsCommandLineTest, QuotesSoTheChildSeesTheSameArguments) {
  std::vector<std::string> argv = {"C:\\Program Files\\Morlo\\game.exe"};
  argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
  std::string line = windows_command_line(argv);
  // The exact text catches needless quoting, and the split below shows that the arguments survive.
  // Either check alone could pass while the other fails.
  EXPECT_EQ(line, GetParam().expected_line);
  EXPECT_EQ(split_windows_command_line(line), argv);
}

// The folder ending in a backslash has a space, so it is quoted and its last backslash doubled to
// keep the closing quote from being escaped. Two backslashes before an inner quote become 2 * 2 +
// 1 = 5. Shell characters alone cause no quoting, since no command interpreter reads the line.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsCommandLineTest,
    ::testing::Values(
        QuoteCase{"plain", {"--profile", "alice"}, R"("C:\Program Files\Morlo\game.exe" --profile alice)"},
        QuoteCase{"space", {"two words"}, R"("C:\Program Files\Morlo\game.exe" "two words")"},
        QuoteCase{"empty", {""}, R"("C:\Program Files\Morlo\game.exe" "")"},
        QuoteCase{"inner_quote", {"say \"hi\""}, R"("C:\Program Files\Morlo\game.exe" "say \"hi\"")"},
        QuoteCase{"trailing_backslash_folder", {"C:\\Games\\My Game\\"},
                  R"("C:\Program Files\Morlo\game.exe" "C:\Games\My Game\\")"},
        QuoteCase{"backslash_without_space_stays", {"C:\\Games\\x"}, R"("C:\Program Files\Morlo\game.exe" C:\Games\x)"},
        QuoteCase{"backslashes_before_quote", {"a\\\\\"b c"}, R"("C:\Program Files\Morlo\game.exe" "a\\\\\"b c")"},
        QuoteCase{"shell_characters_untouched", {"a&b|c>d^e%PATH%"},
                  R"("C:\Program Files\Morlo\game.exe" a&b|c>d^e%PATH%)"},
        QuoteCase{"tab", {"a\tb"}, "\"C:\\Program Files\\Morlo\\game.exe\" \"a\tb\""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morlo::platform
