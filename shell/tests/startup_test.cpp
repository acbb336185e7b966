// Start-up decisions without a window: the command line, the first size and limits, titles, and
// the crash report's wording, cuts and log file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/platform.h"
#include "shell/crash_report.h"
#include "shell/startup.h"
#include "tests/support/temp_dir.h"

namespace morlo::shell {
namespace {

// Puts a program name in front of `args`, since argv[0] is not an option. The pointers borrow from
// `args`, which is this function's own copy and so outlives the call that reads them.
ParseOutcome parse(std::vector<std::string> args) {
  std::vector<const char*> argv{"morlo"};
  for (auto& a : args) argv.push_back(a.c_str());
  return parse_command_line(static_cast<int>(argv.size()), argv.data());
}

// An empty value after --profile is accepted and means the default, while a missing value ends
// with code 2. Help yields no line either, so a caller must take the exit code, not the missing
// line, as the sign of failure. Unknown options and stray words are passed over.
TEST(CommandLine, ProfileHelpErrorsAndExtras) {
  EXPECT_EQ(parse({}).line->profile, "");
  EXPECT_EQ(parse({"--profile", ""}).line->profile, "");
  EXPECT_EQ(parse({"--profile", "Ann.B"}).line->profile, "Ann.B");
  EXPECT_EQ(parse({"--profile=e2e", "--something", "extra"}).line->profile, "e2e");
  const ParseOutcome missing = parse({"--profile"});
  EXPECT_FALSE(missing.line);
  EXPECT_EQ(missing.exit_code, 2);
  const ParseOutcome help = parse({"--help"});
  EXPECT_FALSE(help.line);
  EXPECT_EQ(help.exit_code, 0);
}

TEST(CommandLine, DevelopmentPresetTurnsOnlyFreeGamesOff) {
  EXPECT_FALSE(dev_flag_preset(*parse({"--profile", "e2e"}).line));
  const ParseOutcome dev = parse({"--dev-paid-games", "--profile", "e2e"});
  ASSERT_TRUE(dev.line);
  EXPECT_EQ(dev.line->profile, "e2e");
  EXPECT_EQ(dev_flag_preset(*dev.line), (Json{{"games_free", false}}));
  EXPECT_EQ(dev.line->designer_dir, "");
  EXPECT_EQ(parse({"--designer-dir", "/src/designer"}).line->designer_dir, "/src/designer");
  EXPECT_EQ(parse({"--designer-dir"}).exit_code, 2);
}

// Small helper so the table reads as (view) -> (init, min, aspect).
struct SizeCase {
  double view_w, view_h;
  // There is no column for the smallest width, because 480 is expected whatever the view.
  int init_w, init_h, min_h, an, ad;
};
class WindowSizing : public ::testing::TestWithParam<SizeCase> {};
TEST_P(WindowSizing, FirstSizeLimitsAndAspect) {
  const SizeCase c = GetParam();
  const WindowLimits l = window_limits(c.view_w, c.view_h);
  EXPECT_EQ(l.init_w, c.init_w);
  EXPECT_EQ(l.init_h, c.init_h);
  EXPECT_EQ(l.min_w, 480);
  EXPECT_EQ(l.min_h, c.min_h);
  EXPECT_EQ(l.aspect_num, c.an);
  EXPECT_EQ(l.aspect_den, c.ad);
}
// The width is capped at 1400 and the height follows the ratio: 2000 x 1000 gives 1400 x 700.
// Heights have floors of their own: 1500 x 300 would give 280 but opens at 400, and its smallest
// height, 96 at width 480, becomes 320. For 1400 x 1000, 480 * 5 / 7 = 342.86 rounds to 343. In
// the 1e12 rows each side is clamped to the int range before the ratio is reduced, hence
// 2147483647:1000 and not 1000000000:1.
INSTANTIATE_TEST_SUITE_P(Views, WindowSizing,
                         ::testing::Values(SizeCase{1400, 1000, 1400, 1000, 343, 7, 5},
                                           SizeCase{2000, 1000, 1400, 700, 320, 2, 1},
                                           SizeCase{1500, 300, 1400, 400, 320, 5, 1},
                                           SizeCase{800, 800, 800, 800, 480, 1, 1},
                                           // A damaged project's scene: every size stays an int.
                                           SizeCase{1e12, 1000, 1400, 400, 320, 2147483647, 1000},
                                           SizeCase{1000, 1e12, 1000, 2147483647, 2147483647, 1000, 2147483647}));

TEST(Titles, ProfileOrNone) {
  EXPECT_EQ(window_title(""), "Vantor (Client)");
  // The bytes are a UTF-8 dash. The space after \x94 also ends the escape, as the "a" of "annb"
  // would otherwise be read as another hex digit.
  EXPECT_EQ(window_title("annb"), "Vantor (Client \xE2\x80\x94 annb)");
  EXPECT_EQ(profile_line("", "local_state.json"), "[client] profile=(default) state\xE2\x86\x92 local_state.json");
  EXPECT_EQ(profile_line("Ann.B", "local_state_annb.json"),
            "[client] profile=Ann.B state\xE2\x86\x92 local_state_annb.json");
}

TEST(CrashReport, BodyTrimHintAndCuts) {
  EXPECT_EQ(crash_body("Morlo failed to start", "  \n ", ""), "Unknown error");
  EXPECT_EQ(crash_body("t", "  boom \n", "\n\nLog: x"), "boom\n\nLog: x");
  EXPECT_TRUE(looks_like_vulkan("failed in VKCREATEINSTANCE"));
  EXPECT_FALSE(looks_like_vulkan("disk full"));
  const std::string hinted = crash_body("Morlo failed to start", "vkCreateInstance failed", "");
  // rfind from position 0 matches only at the start, so the hint must come before the original
  // message.
  EXPECT_EQ(hinted.rfind("Morlo needs a Vulkan graphics driver.\n", 0), 0u);
  EXPECT_NE(hinted.find("vkCreateInstance failed"), std::string::npos);
  const std::string long_detail(3000, 'a');
  EXPECT_EQ(crash_body("t", long_detail, "\n\nLog: L"), std::string(1400, 'a') + "\n\nLog: L");
  const std::string long_log = "\n\nLog: " + std::string(600, 'b');
  // The detail is cut to 1400 first, then the whole: 1400 + 607 for the log line makes 2007, cut
  // to 1800.
  EXPECT_EQ(crash_body("t", long_detail, long_log).size(), 1800u);
}

TEST(CrashReport, WritesLogStderrAndBox) {
  morlo::testing::TempDir dir;
  std::string box_title, box_text;
  // Stands in for the real box and holds references to this test's locals, so it has to be removed
  // before they go out of scope.
  platform::set_error_box_handler([&](const std::string& t, const std::string& b) {
    box_title = t;
    box_text = b;
  });
  ::testing::internal::CaptureStderr();
  report_fatal(START_FAILED_TITLE, " it broke ", dir.path() / "logs");
  const std::string err = ::testing::internal::GetCapturedStderr();
  std::ifstream in(dir.path() / "logs" / "start_crash.log");
  std::stringstream text;
  text << in.rdbuf();
  // The log holds the title, a blank line and the trimmed detail. The box carries the title
  // separately, so its text has the log's path instead.
  EXPECT_EQ(text.str(), "Morlo failed to start\n\nit broke\n");
  EXPECT_EQ(box_title, "Morlo failed to start");
  EXPECT_EQ(box_text, "it broke\n\nLog: " + (dir.path() / "logs" / "start_crash.log").string());
  EXPECT_NE(err.find("it broke"), std::string::npos);

  // A folder that cannot be made: the box still shows, without the log line.
  std::ofstream(dir.path() / "file") << "x";
  // "file" is a regular file, so no folder can be created beneath it.
  report_fatal(START_FAILED_TITLE, "again", dir.path() / "file" / "logs");
  EXPECT_EQ(box_text, "again");
  platform::set_error_box_handler({});
}

}  // namespace
}  // namespace morlo::shell

namespace morlo::shell {
namespace {

// The steps and the log lines write to one list, which shows their order relative to each other. A
// step that throws doesn't stop the next: the presence failure is logged with its message, the
// renderer's is swallowed, and the closing line still comes last.
TEST(Shutdown, OrderAndFailures) {
  std::vector<std::string> seen;
  auto say = [&](const std::string& l) { seen.push_back(l); };
  run_shutdown({.check_out_on_close = [&] { seen.push_back("check-out"); },
                .mark_offline = [&] { throw std::runtime_error("no presence file"); },
                .close_renderer = [&] {
                  seen.push_back("close");
                  throw std::runtime_error("ignored");
                }},
               say);
  EXPECT_EQ(seen, (std::vector<std::string>{"check-out", "[client] presence offline on close: no presence file",
                                            "close", "[client] closed"}));
}

}  // namespace
}  // namespace morlo::shell
