// platform/tests/win32/process_win32_test.cpp — starting Windows programs: exit codes, arguments as
// the child's C runtime and CommandLineToArgvW read them, working folder, environment, lookup on PATH.
#include <gtest/gtest.h>

#include "common/files.h"
#include "platform/platform.h"
#include "platform/tests/win32/win32_test_support.h"

namespace morlo::platform {
namespace {

using namespace win32_testing;
namespace fs = std::filesystem;

// Each test starts a real child program, waits for its end with a time limit, and only then judges
// the exit code or the JSON report the child wrote. That order matters: the report is complete
// once the child has exited, so reading it earlier could find no file. Cases that must be refused
// check the failure flag and a piece of the error text instead, since no child exists to wait for.
Json read_echo(const fs::path& path) {
  const JsonFileRead read = read_json_file(path);
  EXPECT_TRUE(read.ok) << read.error;
  return read.value;
}

// The code is text because it travels as a command-line argument; the child parses it with base 0,
// so both "7" and "0xC0000005" work.
struct ExitCase {
  const char* name;
  std::string code;
  int expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of its raw bytes.
void PrintTo(const ExitCase& c, std::ostream* out) { *out << c.name; }

class Win32ExitCodeTest : public ::testing::TestWithParam<ExitCase> {};

TEST_P(Win32ExitCodeTest, WaitReadsTheChildsExitCode) {
  const ProcessId child = start_child({"exit", GetParam().code});
  // Waiting comes first: the liveness check below would race with a child still on its way out.
  EXPECT_EQ(wait_for_exit(child, std::chrono::seconds(60)), GetParam().expected);
  EXPECT_FALSE(process_alive(child));
  // Still known after its end.
  EXPECT_EQ(wait_for_exit(child, std::chrono::milliseconds(0)), GetParam().expected);
}

// The access violation code does not fit a positive int: 0xC0000005 is expected back as
// -1073741819, the same 32 bits read as signed.
INSTANTIATE_TEST_SUITE_P(Cases, Win32ExitCodeTest,
                         ::testing::Values(ExitCase{"zero", "0", 0}, ExitCase{"seven", "7", 7},
                                           ExitCase{"access_violation", "0xC0000005", static_cast<int>(0xC0000005u)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Win32SpawnTest, ArgumentsArriveUnchanged) {
  TempDir dir;
  // These are the hard cases of Windows quoting: an empty argument, embedded quotes, and
  // backslashes that stand before a quote or at the end, where they change how the closing quote
  // is read.
  const std::vector<std::string> ascii = {"plain", "two words", "", "say \"hi\"", "C:\\dir with space\\",
                                          "back\\\\slash\\\"quote", "tab\there", "trailing\\\\"};
  std::vector<std::string> args = {"echo", utf8(dir / "echo.json")};
  args.insert(args.end(), ascii.begin(), ascii.end());
  args.push_back("Zo\xC3\xAB \xE2\x9C\x93");  // outside ASCII: only the wide command line keeps it
  const ProcessId child = start_child(args, dir.path());
  ASSERT_EQ(wait_for_exit(child, std::chrono::seconds(60)), 0);
  const Json echo = read_echo(dir / "echo.json");
  std::vector<std::string> expected_shell = ascii;
  expected_shell.push_back("Zo\xC3\xAB \xE2\x9C\x93");
  EXPECT_EQ(echo["shell"].get<std::vector<std::string>>(), expected_shell);
  const auto crt = echo["crt"].get<std::vector<std::string>>();
  ASSERT_EQ(crt.size(), expected_shell.size());
  // Only the first eight arguments are compared here. The ninth is outside ASCII and the narrow
  // argv may not be able to hold it, so for the C runtime just the count is checked.
  EXPECT_EQ(std::vector<std::string>(crt.begin(), crt.begin() + static_cast<long>(ascii.size())), ascii);
  // Compares the folders themselves, so two spellings of one path still match.
  EXPECT_TRUE(fs::equivalent(utf8_path(echo["cwd"].get<std::string>()), dir.path()));
}

TEST(Win32SpawnTest, GivenEnvironmentIsTheChildsWhole) {
  TempDir dir;
  // Gives the caller a value of its own, so a child that wrongly inherited it would report "from
  // the caller" in the first two cases.
  ScopedEnv inherited("MORLO_ECHO", "from the caller");
  auto echo_env = [&](const std::string& file, const std::map<std::string, std::string>& env) {
    const SpawnResult started = spawn_detached({.program = child_program(), .args = {"echo", utf8(dir / file)}, .env = env});
    EXPECT_TRUE(started.ok) << started.error;
    EXPECT_EQ(wait_for_exit(started.pid, std::chrono::seconds(60)), 0);
    return read_echo(dir / file)["env"];
  };
  // Starts from the full environment because the map replaces the child's whole block, system
  // variables included.
  std::map<std::string, std::string> env = environment();
  env["MORLO_ECHO"] = "given";
  EXPECT_EQ(echo_env("a.json", env), "given");
  env.erase("MORLO_ECHO");
  // The child reports null for an unset variable, which tells it apart from one set to empty text.
  EXPECT_EQ(echo_env("b.json", env), nullptr);
  EXPECT_EQ(echo_env("c.json", {}), "from the caller");  // empty: the caller's own
}

TEST(Win32SpawnTest, BareNameIsFoundOnPathWithExe) {
  TempDir dir;
  // The child's folder goes in front of the old PATH, which is read before the change and put back
  // when the test ends.
  ScopedEnv path("PATH", utf8(child_program().parent_path()) + ";" + get_env("PATH").value_or(""));
  const SpawnResult started = spawn_detached({.program = "morlo_win32_test_child", .args = {"exit", "5"}});
  ASSERT_TRUE(started.ok) << started.error;
  EXPECT_EQ(wait_for_exit(started.pid, std::chrono::seconds(60)), 5);

  const SpawnResult missing = spawn_detached({.program = "morlo_no_such_program"});
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.error.find("not found on PATH"), std::string::npos) << missing.error;
}

TEST(Win32SpawnTest, BatchFilesAndMissingFoldersAreRefused) {
  TempDir dir;
  write_text(dir / "run.cmd", "@echo off\r\n");
  // Only run.cmd exists; RUN.BAT gets the same error, so the refusal rests on the extension, in
  // either case, and not on the file.
  for (const char* name : {"run.cmd", "RUN.BAT"}) {
    const SpawnResult started = spawn_detached({.program = dir / name});
    EXPECT_FALSE(started.ok) << name;
    EXPECT_NE(started.error.find("batch files are not started"), std::string::npos) << started.error;
  }
  const SpawnResult nowhere = spawn_detached({.program = child_program(), .working_dir = dir / "missing"});
  EXPECT_FALSE(nowhere.ok);
  EXPECT_NE(nowhere.error.find("working folder not found"), std::string::npos) << nowhere.error;
}

TEST(Win32SpawnTest, OnlyOwnChildrenAreWaitedFor) {
  EXPECT_TRUE(process_alive(current_process_id()));
  EXPECT_EQ(wait_for_exit(current_process_id(), std::chrono::milliseconds(0)), std::nullopt);
  // Id 0 must count as not alive, although Windows gives it to its idle process.
  EXPECT_FALSE(process_alive(0));
}

}  // namespace
}  // namespace morlo::platform
