// shell/update_helper/tests/win32/helper_win32_test.cpp — morlo-update-helper as a Windows program: it
// waits for the client, replaces the installation while one of its programs still runs and one of its
// files is held open, restarts the client and logs each step; a file held past its retries rolls the
// update back.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "common/json.h"
#include "platform/platform.h"
#include "platform/tests/win32/win32_test_support.h"

namespace morlo::update_helper {
namespace {

using namespace win32_testing;
namespace fs = std::filesystem;
using platform::ProcessId;

// How long the helper is watched to still be at work; not a bound on its speed.
constexpr auto SETTLE = std::chrono::milliseconds(300);

class Win32HelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "install");
    fs::copy_file(child_program(), dir_ / "install" / "client.exe");
    fs::copy_file(child_program(), dir_ / "install" / "tool.exe");
    write_text(dir_ / "install" / "version.json", R"({"version": "1.0.0"})");
    write_text(dir_ / "install" / "data.bin", "old data");
    write_text(dir_ / "staging" / "version.json", R"({"version": "2.0.0"})");
    write_text(dir_ / "staging" / "data.bin", "new data");
    write_text(dir_ / "staging" / "assets" / "new.txt", "fresh");
    // The new tool: the same program with bytes after its image, so it still runs and can be told apart.
    fs::copy_file(child_program(), dir_ / "staging" / "tool.exe");
    std::ofstream(dir_ / "staging" / "tool.exe", std::ios::app | std::ios::binary) << "tool 2.0";
  }

  void TearDown() override {
    write_text(dir_ / "exit-now", "");
    write_text(dir_ / "signals" / "release", "");
    write_text(dir_ / "signals" / "quit", "");
    if (holder_) platform::wait_for_exit(holder_, std::chrono::seconds(60));
  }

  // A program that holds data.bin open (sharing reading only) until told to let go.
  void hold_data(const fs::path& program) {
    fs::create_directories(dir_ / "signals");
    const platform::SpawnResult started = platform::spawn_detached(
        {.program = program, .args = {"hold", utf8(dir_ / "install" / "data.bin"), utf8(dir_ / "signals")}});
    ASSERT_TRUE(started.ok) << started.error;
    holder_ = started.pid;
    ASSERT_TRUE(wait_until([&] { return fs::exists(dir_ / "signals" / "holding"); }));
  }

  ProcessId start_client() {
    const platform::SpawnResult started = platform::spawn_detached(
        {.program = dir_ / "install" / "client.exe", .args = {"--profile", "first"}, .working_dir = dir_ / "install"});
    EXPECT_TRUE(started.ok) << started.error;
    EXPECT_TRUE(wait_until([&] { return report_lines().size() >= 1; }));
    return started.pid;
  }

  ProcessId start_helper(ProcessId client, int retries, int retry_wait_ms) {
    const platform::SpawnResult helper = platform::spawn_detached(
        {.program = child_program().parent_path() / "morlo-update-helper.exe",
         .args = {"--install", utf8(dir_ / "install"), "--staging", utf8(dir_ / "staging"), "--pid", std::to_string(client),
                  "--log", utf8(log_path()), "--client", "client.exe", "--failure-file", utf8(dir_ / "update_failed.json"),
                  "--poll-ms", "50", "--retries", std::to_string(retries), "--retry-wait-ms", std::to_string(retry_wait_ms)}});
    EXPECT_TRUE(helper.ok) << helper.error;
    return helper.pid;
  }

  std::vector<Json> report_lines() {
    std::vector<Json> lines;
    std::istringstream text(read_text(dir_ / "report.jsonl"));
    for (std::string line; std::getline(text, line);) lines.push_back(Json::parse(line));
    return lines;
  }

  fs::path log_path() const { return dir_ / "logs" / "client_update.log"; }

  TempDir dir_;
  ScopedEnv report_{"MORLO_WIN32_CHILD_REPORT", utf8(dir_ / "report.jsonl")};
  ScopedEnv exit_file_{"MORLO_WIN32_CHILD_EXIT_FILE", utf8(dir_ / "exit-now")};
  ProcessId holder_ = 0;
};

TEST_F(Win32HelperTest, ReplacesWhileAProgramRunsAndAFileIsHeldThenRestarts) {
  // The installation's own tool runs (its image is in use) and holds data.bin open.
  ASSERT_NO_FATAL_FAILURE(hold_data(dir_ / "install" / "tool.exe"));
  const ProcessId client = start_client();
  const ProcessId helper = start_helper(client, 100, 200);
  EXPECT_FALSE(platform::wait_for_exit(helper, SETTLE)) << "the helper did not wait for the client";
  EXPECT_EQ(read_text(log_path()), "apply wait pid " + std::to_string(client) + "\n");

  write_text(dir_ / "exit-now", "");
  ASSERT_TRUE(wait_until([&] { return read_text(log_path()).find("copying\n") != std::string::npos; }));
  EXPECT_FALSE(platform::wait_for_exit(helper, SETTLE)) << "the held file did not hold the helper up";
  EXPECT_EQ(read_text(dir_ / "install" / "version.json"), R"({"version": "1.0.0"})");
  // The tool lets go of the file but goes on running while the helper replaces its program.
  write_text(dir_ / "signals" / "release", "");
  ASSERT_EQ(platform::wait_for_exit(helper, std::chrono::seconds(120)), 0) << read_text(log_path());
  EXPECT_TRUE(platform::process_alive(holder_));

  EXPECT_EQ(read_text(log_path()), "apply wait pid " + std::to_string(client) + "\ncopying\ncopied 4 files\ndone\n");
  EXPECT_EQ(read_text(dir_ / "install" / "data.bin"), "new data");
  EXPECT_EQ(read_text(dir_ / "install" / "assets" / "new.txt"), "fresh");
  EXPECT_EQ(read_text(dir_ / "install" / "tool.exe"), read_text(dir_ / "install" / "client.exe") + "tool 2.0");
  EXPECT_FALSE(fs::exists(dir_ / "staging"));
  EXPECT_FALSE(fs::exists(dir_ / "update_failed.json"));

  ASSERT_TRUE(wait_until([&] { return report_lines().size() >= 2; }));
  const std::vector<Json> lines = report_lines();
  EXPECT_EQ(lines[0]["version"], "1.0.0");
  EXPECT_EQ(lines[0]["args"], Json::array({"--profile", "first"}));
  EXPECT_EQ(lines[1]["version"], "2.0.0");
  EXPECT_EQ(lines[1]["args"], Json::array());
  EXPECT_TRUE(fs::equivalent(utf8_path(lines[1]["cwd"].get<std::string>()), dir_ / "install"));
}

TEST_F(Win32HelperTest, FileHeldPastTheRetriesRollsBackAndRestartsThePrevious) {
  ASSERT_NO_FATAL_FAILURE(hold_data(child_program()));
  const ProcessId client = start_client();
  const ProcessId helper = start_helper(client, 1, 10);
  write_text(dir_ / "exit-now", "");
  ASSERT_EQ(platform::wait_for_exit(helper, std::chrono::seconds(120)), 1) << read_text(log_path());

  const std::string log = read_text(log_path());
  EXPECT_NE(log.find("\ncopying\ncopy failed: cannot replace "), std::string::npos) << log;
  EXPECT_NE(log.find("data.bin"), std::string::npos) << log;
  EXPECT_NE(log.find("\nFAIL\nrolled back\n"), std::string::npos) << log;
  EXPECT_EQ(read_text(dir_ / "install" / "version.json"), R"({"version": "1.0.0"})");
  EXPECT_EQ(read_text(dir_ / "install" / "data.bin"), "old data");
  EXPECT_EQ(read_text(dir_ / "install" / "tool.exe"), read_text(dir_ / "install" / "client.exe"));
  EXPECT_FALSE(fs::exists(dir_ / "install" / "assets"));
  EXPECT_TRUE(fs::exists(dir_ / "staging" / "version.json"));
  const Json note = Json::parse(read_text(dir_ / "update_failed.json"));
  EXPECT_NE(note["error"].get<std::string>().find("data.bin"), std::string::npos) << note.dump();

  ASSERT_TRUE(wait_until([&] { return report_lines().size() >= 2; }));
  EXPECT_EQ(report_lines()[1]["version"], "1.0.0");
}

}  // namespace
}  // namespace morlo::update_helper
