// The menu built from an empty project by presses, played where a user plays it: the runner saves
// the project, the model's readers load it, the export writes a game folder that is moved away from
// the build, its player starts through the folder's script, the frame is read back from the window
// and a press on the rectangle runs its navigate action.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "designer/interaction/tests/script_runner.h"
#include "designer/model/project_document.h"
#include "tests/support/exported_player.h"
#include "tests/support/png_writer.h"
#include "tests/support/x11_capture.h"

namespace morlo::interaction {
namespace {

namespace fs = std::filesystem;
using Pixel = std::array<std::uint8_t, 4>;

constexpr int WINDOW = 600;  // the 1500 scene at 0.4 window pixels per design pixel

bool same(const Pixel& a, const Pixel& b) {
  return std::abs(a[0] - b[0]) <= 12 && std::abs(a[1] - b[1]) <= 12 && std::abs(a[2] - b[2]) <= 12;
}

using morlo::testing::read_report;
using morlo::testing::send;
using morlo::testing::wait_for;
using MenuPlayerTest = morlo::testing::ExportedPlayerTest;

TEST_F(MenuPlayerTest, BuiltByPressesThenExportedAndPlayed) {
  testing::ScriptRun run = testing::script_paths("menu_player");
  const std::string cmd = std::string("\"") + MORLO_DESIGNER_SCRIPT_PATH + "\" --empty --script \"" +
                          MORLO_SOURCE_DIR + "/designer/interaction/tests/scripts/menu_from_empty.txt\" --out \"" +
                          run.out.string() + "\" --transcript \"" + run.transcript.string() + "\" > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << testing::read_all(run.transcript);

  model::ProjectContent content = model::project_from_dict(model::parse_project_text(testing::read_all(run.out)));
  ASSERT_EQ(content.model.states.size(), 2u);
  ::testing::internal::CaptureStdout();
  const fs::path exported = model::export_game(
      {.model = &content.model, .settings = &content.settings, .dest = temp_ / "out" / "Menu", .game_name = "Menu"});
  ::testing::internal::GetCapturedStdout();
  const fs::path moved = temp_ / "elsewhere" / "Menu";
  fs::create_directories(moved.parent_path());
  fs::rename(exported, moved);

  const platform::SpawnResult started = platform::spawn_detached(
      {.program = moved / std::string(model::EXPORT_START_SCRIPT),
       .args = {"--control", control_.string(), "--report", report_.string(), "--window-size", std::to_string(WINDOW)},
       .working_dir = temp_.path()});
  ASSERT_TRUE(started.ok) << started.error;
  pid_ = started.pid;
  ASSERT_TRUE(wait_for([&] { return read_report(report_).value("frames", 0) >= 3; }, std::chrono::seconds(60)));
  const Json first = read_report(report_);
  EXPECT_EQ(first["state"], "Menu");
  const auto window = first["window"]["native"].get<morlo::testing::XWindowId>();
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(morlo::testing::wait_until_mapped(window, std::chrono::seconds(10)));

  // Rect 1 (750, 660) lands at (300, 264), the PLAY text around (300, 340), bare scene at (30, 30).
  morlo::testing::CapturedImage image;
  int text_pixels = 0;
  const auto shows_menu = [&] {
    morlo::testing::CaptureResult shot = morlo::testing::capture_x11_window(window);
    if (!shot.ok || shot.image.width < WINDOW || shot.image.height < WINDOW) return false;
    image = shot.image;
    const Pixel bare = image.pixel(30, 30);
    text_pixels = 0;
    for (int y = 325; y < 355; ++y)
      for (int x = 260; x < 340; ++x) text_pixels += same(image.pixel(x, y), bare) ? 0 : 1;
    return !same(image.pixel(300, 264), bare) && same(image.pixel(300, 264), image.pixel(250, 250)) &&
           text_pixels > 20;
  };
  EXPECT_TRUE(wait_for(shows_menu, std::chrono::seconds(20))) << "text pixels " << text_pixels;
  const fs::path png = morlo::testing::test_output_dir() / "interaction" / "menu_player.png";
  fs::create_directories(png.parent_path());
  morlo::testing::write_png(png, image.width, image.height, image.rgba);

  send(control_, "press 300 264\n");
  EXPECT_TRUE(wait_for([&] { return read_report(report_).value("state", std::string()) == "Game"; },
                       std::chrono::seconds(10)))
      << read_report(report_).dump();

  send(control_, "quit\n");
  EXPECT_EQ(platform::wait_for_exit(pid_, std::chrono::seconds(20)), 0);
  pid_ = 0;
}

}  // namespace
}  // namespace morlo::interaction
