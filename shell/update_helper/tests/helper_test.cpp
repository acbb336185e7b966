// shell/update_helper/tests/helper_test.cpp — the update hand-off: its arguments, copying a staged
// update over an installation, rolling back when a copy fails, and the program itself waiting for
// a stand-in client, copying, logging and starting the client again.
#include "shell/update_helper/helper.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "common/json.h"
#include "tests/support/temp_dir.h"

namespace morlo::update_helper {
namespace {

using morlo::testing::read_text;
using morlo::testing::ScopedEnv;
using morlo::testing::TempDir;
using morlo::testing::write_text;
namespace fs = std::filesystem;

// The smallest set of arguments that parse_args accepts. The folders need not exist and process 42
// is never looked up, since the tests using this only parse.
std::vector<std::string> base_args(const TempDir& dir) {
  return {"--install", (dir / "install").string(), "--staging", (dir / "staging").string(), "--pid", "42",
          "--log",     (dir / "log.txt").string(), "--client",  "morlo"};
}

// The numbers lie within the limits of parse_args, so they come back unchanged; a poll interval
// below 10 would be raised to 10.
TEST(HelperArgsTest, ReadsEveryOption) {
  TempDir dir;
  std::vector<std::string> argv = base_args(dir);
  argv.insert(argv.end(), {"--failure-file", (dir / "note.json").string(), "--poll-ms", "50", "--retries", "2"});
  const ParsedArgs parsed = parse_args(argv);
  ASSERT_TRUE(parsed.args) << parsed.error;
  EXPECT_EQ(parsed.args->install_dir, dir / "install");
  EXPECT_EQ(parsed.args->pid, 42);
  EXPECT_EQ(parsed.args->client_name, "morlo");
  EXPECT_EQ(parsed.args->failure_file, dir / "note.json");
  EXPECT_EQ(parsed.args->poll_interval, std::chrono::milliseconds(50));
  EXPECT_EQ(parsed.args->retries, 2);
}

// One change to the valid arguments that must make them invalid. A key already in base_args gets
// the new value, any other is appended; an empty value appends the key alone, and "<install>"
// stands for the installation folder, whose path is known only once the test runs.
struct BadArgsCase {
  const char* name;
  std::string key;
  std::string value;
};

class HelperBadArgsTest : public ::testing::TestWithParam<BadArgsCase> {};

TEST_P(HelperBadArgsTest, Refused) {
  TempDir dir;
  std::vector<std::string> argv = base_args(dir);
  // Options and values share one flat list, so the element after the key is its value. Replacing
  // it in place keeps the other options valid and leaves the changed one as the only reason for
  // refusal.
  auto it = std::find(argv.begin(), argv.end(), GetParam().key);
  if (it != argv.end()) {
    *(it + 1) = GetParam().value == "<install>" ? (dir / "install").string() : GetParam().value;
  } else {
    // "--retries" with an empty value ends up last with nothing after it, which is the missing
    // value case of parse_args.
    argv.push_back(GetParam().key);
    if (!GetParam().value.empty()) argv.push_back(GetParam().value);
  }
  // Only the refusal is checked, not the message, so a new case should differ from valid arguments
  // in one point; otherwise it could pass for the wrong reason.
  EXPECT_FALSE(parse_args(argv).args);
}

// The name of each case becomes part of the test name, where gtest allows only letters, digits and
// underscores, and it must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Cases, HelperBadArgsTest,
                         ::testing::Values(BadArgsCase{"client_with_folder", "--client", "../bin/sh"},
                                           BadArgsCase{"client_dot_dot", "--client", ".."},
                                           BadArgsCase{"pid_not_a_number", "--pid", "12x"},
                                           BadArgsCase{"pid_zero", "--pid", "0"},
                                           BadArgsCase{"relative_install", "--install", "install"},
                                           BadArgsCase{"staging_same_as_install", "--staging", "<install>"},
                                           BadArgsCase{"unknown_option", "--script", "x"},
                                           BadArgsCase{"option_without_value", "--retries", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// Covers a replaced file, a new file in new nested folders, an empty folder and a file the update
// does not mention. With no retries, each step has to succeed at the first attempt.
TEST(InstallStagedTest, CopiesOverInstallationAndKeepsOtherFiles) {
  TempDir dir;
  write_text(dir / "install" / "a" / "b.txt", "old");
  write_text(dir / "install" / "keep.txt", "mine");
  write_text(dir / "staging" / "a" / "b.txt", "new");
  write_text(dir / "staging" / "new" / "dir" / "c.txt", "c");
  fs::create_directories(dir / "staging" / "empty");
  const CopyOutcome outcome = install_staged(dir / "staging", dir / "install", dir / "backup", {.retries = 0});
  ASSERT_TRUE(outcome.ok) << outcome.error;
  // Only a/b.txt and new/dir/c.txt count; the folders created on the way and the empty one do not.
  EXPECT_EQ(outcome.files, 2);
  EXPECT_EQ(read_text(dir / "install" / "a" / "b.txt"), "new");
  EXPECT_EQ(read_text(dir / "install" / "new" / "dir" / "c.txt"), "c");
  EXPECT_TRUE(fs::is_directory(dir / "install" / "empty"));
  EXPECT_EQ(read_text(dir / "install" / "keep.txt"), "mine");
  EXPECT_FALSE(fs::exists(dir / "backup"));
}

// The entries are handled in the order a.txt, b, b/c.txt, z.txt. The first three succeed, then
// z.txt meets a folder and fails, so the rollback has a replaced file, a new file and a new folder
// to undo. The name z.txt matters: sorted first, it would fail before there was anything to roll
// back.
TEST(InstallStagedTest, FailedCopyPutsPreviousFilesBack) {
  TempDir dir;
  write_text(dir / "install" / "a.txt", "old a");
  write_text(dir / "install" / "z.txt" / "inside", "a folder where the update has a file");
  write_text(dir / "staging" / "a.txt", "new a");
  write_text(dir / "staging" / "b" / "c.txt", "new c");
  write_text(dir / "staging" / "z.txt", "new z");
  const CopyOutcome outcome = install_staged(dir / "staging", dir / "install", dir / "backup", {.retries = 1, .retry_wait = std::chrono::milliseconds(1)});
  EXPECT_FALSE(outcome.ok);
  EXPECT_TRUE(outcome.rolled_back);
  EXPECT_NE(outcome.error.find("z.txt"), std::string::npos) << outcome.error;
  EXPECT_EQ(read_text(dir / "install" / "a.txt"), "old a");
  // The folder b can go only after c.txt has been removed from it, so this also checks that files
  // are undone before folders.
  EXPECT_FALSE(fs::exists(dir / "install" / "b"));
  EXPECT_EQ(read_text(dir / "install" / "z.txt" / "inside"), "a folder where the update has a file");
  EXPECT_FALSE(fs::exists(dir / "backup"));
  EXPECT_EQ(read_text(dir / "staging" / "a.txt"), "new a");  // the staging folder stays for another try
}

// When b.txt is due, a.txt is already replaced and its old content lies in the backup. The full
// folder now at a.txt can be neither removed nor overwritten by a file, so both attempts to move
// the old file back fail and it has to stay where it is.
TEST(InstallStagedTest, PreviousFileThatCannotBePutBackStaysInTheBackup) {
  TempDir dir;
  write_text(dir / "install" / "a.txt", "old a");
  write_text(dir / "install" / "b.txt", "old b");
  write_text(dir / "staging" / "a.txt", "new a");
  write_text(dir / "staging" / "b.txt", "new b");
  // While b.txt is due, another program puts a full folder where a.txt was copied (so a.txt
  // cannot go back) and one where b.txt goes (so the copy fails).
  const CopyOptions options{.retries = 1, .retry_wait = std::chrono::milliseconds(1), .before_entry = [&](const fs::path& rel) {
    // The hook runs before every entry; acting only on b.txt lets a.txt be copied normally first.
    // It also runs before the status of the target is read, so install_staged already sees the
    // folder at b.txt and refuses it.
    if (rel != "b.txt") return;
    fs::remove(dir / "install" / "a.txt");
    write_text(dir / "install" / "a.txt" / "held", "x");
    fs::remove(dir / "install" / "b.txt");
    write_text(dir / "install" / "b.txt" / "held", "x");
  }};
  const CopyOutcome outcome = install_staged(dir / "staging", dir / "install", dir / "backup", options);
  EXPECT_FALSE(outcome.ok);
  EXPECT_FALSE(outcome.rolled_back);
  EXPECT_NE(outcome.error.find("a.txt"), std::string::npos) << outcome.error;
  // The message must name the backup folder as well as the file, because that is how a user can
  // find the only remaining copy.
  EXPECT_NE(outcome.error.find((dir / "backup").string()), std::string::npos) << outcome.error;
  ASSERT_TRUE(fs::exists(dir / "backup" / "a.txt"));
  EXPECT_EQ(read_text(dir / "backup" / "a.txt"), "old a");
}

// The same folder with and without a trailing slash must give the same backup path, and that path
// must not lie inside staging.
TEST(InstallStagedTest, BackupFolderSitsBesideStaging) {
  EXPECT_EQ(backup_dir_for("/x/Client_staging_2.0"), fs::path("/x/Client_staging_2.0_previous"));
  EXPECT_EQ(backup_dir_for("/x/Client_staging_2.0/"), fs::path("/x/Client_staging_2.0_previous"));
}

// The helper program against a stand-in client that records each start.
class HelperProgramTest : public ::testing::Test {
 protected:
  // Each test gets its own installation at version 1.0.0. The version in a later report shows
  // whether a start ran from the old or the updated installation.
  void SetUp() override {
    fs::create_directories(dir_ / "install");
    fs::copy_file(MORLO_STUB_CLIENT_PATH, dir_ / "install" / "client-bin");
    write_text(dir_ / "install" / "version.json", R"({"version": "1.0.0"})");
  }

  // Returns only after the first report line is there, so the old version is on record before the
  // helper can change any file. The arguments given here are what the restart is compared with, as
  // the helper passes none. A failed start uses EXPECT because ASSERT needs a function returning
  // void.
  platform::ProcessId start_client() {
    platform::SpawnOptions spawn;
    spawn.program = dir_ / "install" / "client-bin";
    spawn.args = {"--profile", "first"};
    spawn.working_dir = dir_ / "install";
    const platform::SpawnResult started = platform::spawn_detached(spawn);
    EXPECT_TRUE(started.ok) << started.error;
    wait_for_lines(1);
    return started.pid;
  }

  std::vector<Json> report_lines() {
    std::vector<Json> lines;
    const std::string text = read_text(dir_ / "report.jsonl");
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t end = text.find('\n', pos);
      // Text without a line end is a report still being written; it is left for the next call,
      // since parsing half a line would throw.
      if (end == std::string::npos) break;
      lines.push_back(Json::parse(text.substr(pos, end - pos)));
      pos = end + 1;
    }
    return lines;
  }

  // Polls for up to 20 seconds and then fails. ASSERT leaves only this function, so the calling
  // test carries on after a failure here.
  void wait_for_lines(std::size_t count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (report_lines().size() < count && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_GE(report_lines().size(), count);
  }

  // Starts the helper while the client is still running, checks that it waits, then lets the
  // client go and returns the helper's exit code, or nothing if it has not finished within 20
  // seconds. The short poll and retry times keep the test quick.
  std::optional<int> run_helper_for(platform::ProcessId client) {
    platform::SpawnOptions spawn;
    spawn.program = MORLO_UPDATE_HELPER_PATH;
    spawn.args = {"--install",      (dir_ / "install").string(),  "--staging", (dir_ / "staging").string(),
                  "--pid",          std::to_string(client),       "--log",     (dir_ / "logs" / "client_update.log").string(),
                  "--client",       "client-bin",                 "--failure-file", (dir_ / "update_failed.json").string(),
                  "--poll-ms",      "50",                         "--retries", "1",
                  "--retry-wait-ms", "10"};
    const platform::SpawnResult helper = platform::spawn_detached(spawn);
    EXPECT_TRUE(helper.ok) << helper.error;
    // The helper must still be waiting while the client runs: once it has begun its wait, the log
    // says no more and the helper is alive until the client is let go. A helper that skipped the
    // wait would have written "copying" straight after.
    const std::string waiting = "apply wait pid " + std::to_string(client) + "\n";
    const fs::path log = dir_ / "logs" / "client_update.log";
    // Only keeps a helper that never logs from hanging the test; normally the loop ends as soon as
    // the first line appears.
    const auto hang_guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (read_text(log).empty() && std::chrono::steady_clock::now() < hang_guard) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(read_text(log), waiting);
    // A timeout of zero asks without waiting, and no exit code means that the helper is still
    // running.
    EXPECT_EQ(platform::wait_for_exit(helper.pid, std::chrono::milliseconds(0)), std::nullopt);
    // Must come after the two checks above, as the helper may go on as soon as the client ends.
    // The file is not removed, so it is still there when the client is started again.
    write_text(dir_ / "exit-now", "");
    return platform::wait_for_exit(helper.pid, std::chrono::seconds(20));
  }

  // Has to be declared before the two variables below: members are initialised in the order of
  // declaration, and both values are built from this folder's path.
  TempDir dir_;
  ScopedEnv report_{"MORLO_STUB_REPORT", (dir_ / "report.jsonl").string()};
  ScopedEnv exit_file_{"MORLO_STUB_EXIT_FILE", (dir_ / "exit-now").string()};
};

// The whole successful path through the real program: old client running, wait, copy, cleanup and
// restart from the updated installation.
TEST_F(HelperProgramTest, WaitsCopiesRestartsAndLogs) {
  write_text(dir_ / "staging" / "version.json", R"({"version": "2.0.0"})");
  write_text(dir_ / "staging" / "assets" / "new.txt", "fresh");
  const platform::ProcessId client = start_client();

  EXPECT_EQ(run_helper_for(client), 0);
  // The helper does not wait for the client it starts, so the second report can arrive after the
  // helper has exited.
  wait_for_lines(2);
  const std::vector<Json> lines = report_lines();
  EXPECT_EQ(lines[0]["version"], "1.0.0");
  EXPECT_EQ(lines[1]["version"], "2.0.0");
  EXPECT_EQ(lines[1]["args"], Json::array());
  EXPECT_EQ(fs::path(lines[1]["cwd"].get<std::string>()), dir_ / "install");
  EXPECT_EQ(read_text(dir_ / "install" / "assets" / "new.txt"), "fresh");
  EXPECT_FALSE(fs::exists(dir_ / "staging"));
  EXPECT_FALSE(fs::exists(dir_ / "update_failed.json"));
  // Comparing the entire log also proves that no failure or "start failed" line was written. The
  // two files are version.json and assets/new.txt.
  EXPECT_EQ(read_text(dir_ / "logs" / "client_update.log"),
            "apply wait pid " + std::to_string(client) + "\ncopying\ncopied 2 files\ndone\n");
}

// version.json sorts before zz_data, so the new version is already in place when the file zz_data
// meets the folder of that name. The restarted client can report 1.0.0 only if the rollback really
// put the old file back.
TEST_F(HelperProgramTest, FailedCopyRollsBackNotesItAndStartsPreviousClient) {
  write_text(dir_ / "staging" / "version.json", R"({"version": "2.0.0"})");
  write_text(dir_ / "staging" / "zz_data", "a file where the installation has a folder");
  write_text(dir_ / "install" / "zz_data" / "keep", "x");
  const platform::ProcessId client = start_client();

  EXPECT_EQ(run_helper_for(client), 1);
  wait_for_lines(2);
  EXPECT_EQ(report_lines()[1]["version"], "1.0.0");
  EXPECT_EQ(read_text(dir_ / "install" / "version.json"), R"({"version": "1.0.0"})");
  // Unlike after a success, the staged update must survive.
  EXPECT_TRUE(fs::exists(dir_ / "staging" / "version.json"));
  const std::string log = read_text(dir_ / "logs" / "client_update.log");
  EXPECT_NE(log.find("\ncopy failed: "), std::string::npos) << log;
  // The three parts in sequence show that the rollback was complete; with a file left in the
  // backup the last line would be absent.
  EXPECT_NE(log.find("\nFAIL\nrolled back\n"), std::string::npos) << log;
  const Json note = Json::parse(read_text(dir_ / "update_failed.json"));
  EXPECT_NE(note["error"].get<std::string>().find("zz_data"), std::string::npos);
}

// The other required options are absent, so parse_args refuses and main returns 2 before the
// helper waits for a process or writes a log.
TEST_F(HelperProgramTest, BadArgumentsExitWithTwo) {
  platform::SpawnOptions spawn;
  spawn.program = MORLO_UPDATE_HELPER_PATH;
  spawn.args = {"--install", "relative"};
  const platform::SpawnResult helper = platform::spawn_detached(spawn);
  ASSERT_TRUE(helper.ok);
  EXPECT_EQ(platform::wait_for_exit(helper.pid, std::chrono::seconds(10)), 2);
}

}  // namespace
}  // namespace morlo::update_helper
