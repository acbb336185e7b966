// designer/player/tests/sample_export_gpu_test.cpp — the export as a newcomer tries it from a build
// tree: the sample game the build wrote, `morlo-export --dest DIR --name NAME` with no other option,
// then `run_game.sh` in DIR. The window read back shows the whole scene (the markers in its corners)
// over the wallpaper texture, and, made wide, the scene still whole between wallpaper-coloured bands
// with a press on the drawn button landing on it.
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "common/files.h"
#include "designer/model/export.h"
#include "designer/player/sample_game.h"
#include "designer/player/tests/program_run.h"
#include "platform/platform.h"
#include "tests/support/exported_player.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_capture.h"

// Last: Xlib's macros (None, Status) would break the headers above.
#include <X11/Xlib.h>

namespace morlo::player {
namespace {

namespace fs = std::filesystem;
using morlo::testing::read_report;
using morlo::testing::send;
using morlo::testing::wait_for;
using Pixel = std::array<std::uint8_t, 4>;

bool near(const Pixel& p, int r, int g, int b, int tolerance = 12) {
  return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}
bool near(const Pixel& p, const std::array<int, 3>& c) { return near(p, c[0], c[1], c[2]); }

// The pixels of a window area in each checker colour of the sample's wallpaper.
std::pair<int, int> checker_pixels(const testing::CapturedImage& image, int x0, int y0, int x1, int y1) {
  int dark = 0;
  int light = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      dark += near(image.pixel(x, y), SAMPLE_CHECKER_DARK) ? 1 : 0;
      light += near(image.pixel(x, y), SAMPLE_CHECKER_LIGHT) ? 1 : 0;
    }
  }
  return {dark, light};
}

using morlo::testing::ExportedPlayerTest;

TEST_F(ExportedPlayerTest, TheSampleGameExportedFromTheBuildTreePlaysWholeWithItsWallpaper) {
  // The build wrote the sample game where the export looks by default.
  ASSERT_TRUE(fs::is_regular_file(fs::path(MORLO_SAMPLE_DESIGNER_DIR) / "games" / "catalog.json"));

  const fs::path dest = temp_ / "My Games" / "Sample";
  const test::ProgramRun exported = test::run(MORLO_EXPORT_PROGRAM, {"--dest", dest.string(), "--name", "Sample Game"});
  ASSERT_EQ(exported.exit_code, 0) << exported.output;
  EXPECT_NE(exported.output.find("Exported game to: " + dest.string()), std::string::npos) << exported.output;
  ASSERT_TRUE(fs::is_regular_file(dest / "assets/textures" / std::string(SAMPLE_WALLPAPER)));

  // run_game.sh as its user starts it, from another folder; the automation channel only tells the
  // test the window's id and what the game shows.
  const platform::SpawnResult started = platform::spawn_detached(
      {.program = dest / std::string(model::EXPORT_START_SCRIPT),
       .args = {"--control", control_.string(), "--report", report_.string()},
       .working_dir = temp_.path()});
  ASSERT_TRUE(started.ok) << started.error;
  pid_ = started.pid;
  ASSERT_TRUE(wait_for([&] { return read_report(report_).value("frames", 0) >= 3; }, std::chrono::seconds(60)))
      << "the player showed no frames; still running: " << platform::process_alive(pid_);
  const Json first = read_report(report_);
  const int size = first["window"]["width"].get<int>();
  ASSERT_EQ(first["window"]["height"].get<int>(), size);
  const auto window = first["window"]["native"].get<testing::XWindowId>();
  ASSERT_TRUE(testing::wait_until_mapped(window, std::chrono::seconds(10)));

  // A design point of the 1500 scene in a square window: the scene fills it.
  const double scale = size / 1500.0;
  const auto at = [&](double design) { return static_cast<int>(design * scale); };
  testing::CapturedImage image;
  const auto shows_whole_scene = [&] {
    testing::CaptureResult shot = testing::capture_x11_window(window);
    if (!shot.ok || shot.image.width < size || shot.image.height < size) return false;
    image = shot.image;
    return near(image.pixel(at(1390), at(1390)), 255, 140, 26) && near(image.pixel(at(110), at(110)), 26, 178, 153) &&
           near(image.pixel(at(1390), at(110)), 230, 77, 153) && near(image.pixel(at(110), at(1390)), 128, 204, 51);
  };
  const bool whole = wait_for(shows_whole_scene, std::chrono::seconds(20));
  testing::write_png(testing::test_output_dir() / "sample_export_square.png", image.width, image.height, image.rgba);
  ASSERT_TRUE(whole) << "bottom-right marker " << int(image.pixel(at(1390), at(1390))[0]) << ","
                     << int(image.pixel(at(1390), at(1390))[1]) << "," << int(image.pixel(at(1390), at(1390))[2]);
  // Bare scene left of the button shows both colours of the wallpaper image, not one flat colour.
  const auto [dark, light] = checker_pixels(image, at(200), at(400), at(420), at(620));
  EXPECT_GT(dark, 500);
  EXPECT_GT(light, 500);

  // The user makes the window wide: the scene stays whole, fitted to its height and centred, with
  // bands in the wallpaper's colour beside it.
  Display* display = testing::open_x_display();
  ASSERT_NE(display, nullptr);
  constexpr int WIDE_W = 1200;
  constexpr int WIDE_H = 600;
  XResizeWindow(display, window, WIDE_W, WIDE_H);
  XFlush(display);
  XCloseDisplay(display);
  // Scene at 0.4 window pixels a design pixel, from x = 300.
  const auto wide_x = [](double design) { return 300 + static_cast<int>(design * 0.4); };
  const auto wide_y = [](double design) { return static_cast<int>(design * 0.4); };
  const auto shows_fitted = [&] {
    testing::CaptureResult shot = testing::capture_x11_window(window);
    if (!shot.ok || shot.image.width != WIDE_W || shot.image.height != WIDE_H) return false;
    image = shot.image;
    return near(image.pixel(wide_x(1390), wide_y(1390)), 255, 140, 26) &&
           near(image.pixel(wide_x(110), wide_y(110)), 26, 178, 153) && near(image.pixel(100, 300), 46, 71, 128) &&
           near(image.pixel(1100, 300), 46, 71, 128);
  };
  const bool fitted = wait_for(shows_fitted, std::chrono::seconds(20));
  testing::write_png(testing::test_output_dir() / "sample_export_wide.png", image.width, image.height, image.rgba);
  ASSERT_TRUE(fitted) << "band " << int(image.pixel(100, 300)[0]) << "," << int(image.pixel(100, 300)[1]) << ","
                      << int(image.pixel(100, 300)[2]);

  // A press where the button is drawn lands on it and lights the lamp under it; one in a band does nothing.
  send(control_, "press 100 300\n");
  ASSERT_TRUE(wait_for([&] { return read_report(report_).value("clicks", 0) == 1; }, std::chrono::seconds(10)));
  EXPECT_TRUE(read_report(report_)["last_hit"].is_null());
  send(control_, "press " + std::to_string(wide_x(750)) + " " + std::to_string(wide_y(680)) + "\n");
  ASSERT_TRUE(wait_for([&] { return read_report(report_).value("clicks", 0) == 2; }, std::chrono::seconds(10)));
  const Json after = read_report(report_);
  EXPECT_EQ(after["last_hit"], "Start");
  EXPECT_EQ(after["active_conditions"], Json::array({"Lit"}));
  const auto lamp_lit = [&] {
    testing::CaptureResult shot = testing::capture_x11_window(window);
    if (shot.ok) image = shot.image;
    return shot.ok && shot.image.width == WIDE_W && near(shot.image.pixel(wide_x(750), wide_y(1000)), 255, 217, 51);
  };
  EXPECT_TRUE(wait_for(lamp_lit, std::chrono::seconds(20)));
  testing::write_png(testing::test_output_dir() / "sample_export_wide_lit.png", image.width, image.height, image.rgba);

  send(control_, "quit\n");
  EXPECT_EQ(platform::wait_for_exit(pid_, std::chrono::seconds(20)), 0);
  pid_ = 0;
}

}  // namespace
}  // namespace morlo::player
