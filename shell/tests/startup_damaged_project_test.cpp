// The client program started without a display on a played project nested far deeper than any
// reader allows, wherever the nesting lies on the way to the "Client" object: it ends with code 1,
// not a signal, its start-up log says "Morlo failed to start" and why (the nesting), and the project
// file stays byte for byte as it was. The same for a designer's live save played in place of the
// local copy, which the refused save leaves as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "shell/tests/child_program.h"
#include "shell/tests/damaged_project_support.h"

namespace morlo::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using morlo::testing::read_text;
using namespace test;

TEST(StartupDamagedProject, WithoutADisplayTheReportNamesTheNestingAndTheProjectStays) {
  for (const DamagedProject& damaged : damaged_projects()) {
    SCOPED_TRACE(damaged.name);
    ASSERT_GT(damaged.text.size(), 2 * DAMAGE_LEVELS);
    ProgramFolder folder(damaged.text);
    const fs::path console_log = folder.home() / "console.log";
    const int code = run_without_display(folder.program(), {"--profile", ""}, folder.env(), console_log, 120s);
    expect_start_refused(code, read_text(console_log), folder, folder.project(), damaged.text);
  }
}

TEST(StartupDamagedProject, ADesignersSaveNestedTooDeeplyIsReportedAndReplacesNothing) {
  const std::string local = generated_project();
  const std::vector<DamagedProject> damaged = damaged_projects();
  ASSERT_FALSE(local.empty());
  ASSERT_GT(damaged.front().text.size(), 2 * DAMAGE_LEVELS);
  ProgramFolder folder(local);
  morlo::testing::TempDir designer;
  const fs::path save = designer.path() / "games" / "new_game" / "project.json";
  morlo::testing::write_text(save, damaged.front().text);
  const fs::path console_log = folder.home() / "console.log";
  const int code = run_without_display(folder.program(), {"--profile", "", "--designer-dir", designer.path().string()},
                                       folder.env(), console_log, 120s);
  const std::string console = read_text(console_log);
  expect_start_refused(code, console, folder, save, damaged.front().text);
  EXPECT_NE(console.find("designer save not copied"), std::string::npos) << console;
  EXPECT_TRUE(read_text(folder.project()) == local) << "the local copy changed";
}

}  // namespace
}  // namespace morlo::shell
