// designer/player/tests/export_player_gpu_test.cpp — end to end: a small project exported into a
// temporary folder, the folder moved away from the build, its player started from there under the
// test run's X server, the frame read back from the window, and a press on a hitbox that switches a
// condition and so changes what the next frames show.
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "common/files.h"
#include "designer/model/designer_paths.h"
#include "designer/model/export.h"
#include "designer/model/records.h"
#include "platform/platform.h"
#include "tests/support/exported_player.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_capture.h"

namespace morlo::player {
namespace {

namespace fs = std::filesystem;
using model::EditorModel;
using model::EditorObject;
using morlo::testing::TempDir;
using Pixel = std::array<std::uint8_t, 4>;

constexpr int WINDOW = 600;  // the 1500 scene at 0.4 window pixels per design pixel

// A menu whose "Button" switches on "Lit", which shows the green "Lamp"; a blue triangle, a yellow
// line and a white textbox around them.
EditorModel fixture_model() {
  EditorModel model;
  model::EditorState& menu = *model.states.front();
  menu.name = "Menu";
  menu.conditions.push_back({.name = "Lit", .active = false});
  model::append_object(menu, {.name = "Button", .kind = std::string(model::KIND_RECTANGLE), .has_hitbox = true,
                              .hitbox_actions = {Json{{"type", "condition"}, {"condition_id", "Lit"},
                                                      {"mode", "on"}, {"event", "click"}}},
                              .hitbox_defaults_seeded = true, .x = 375, .y = 375, .rect_w = 300, .rect_h = 300,
                              .rect_layer_colors = {ColorSpec::solid({1, 0, 0})}});
  model::append_object(menu, {.name = "Lamp", .kind = std::string(model::KIND_RECTANGLE), .condition_tags = {"Lit"},
                              .x = 1125, .y = 375, .rect_w = 300, .rect_h = 300,
                              .rect_layer_colors = {ColorSpec::solid({0, 1, 0})}});
  model::append_object(menu, {.name = "Arrow", .kind = std::string(model::KIND_TRIANGLE), .tx0 = 150, .ty0 = 1350,
                              .tx1 = 600, .ty1 = 1350, .tx2 = 375, .ty2 = 900,
                              .tri_layer_colors = {ColorSpec::solid({0, 0, 1})}});
  model::append_object(menu, {.name = "Bar", .kind = std::string(model::KIND_LINE), .color = {1, 1, 0},
                              .x0 = 900, .y0 = 1125, .x1 = 1350, .y1 = 1125, .line_width = 60});
  model::append_object(menu, {.name = "Title", .kind = std::string(model::KIND_TEXTBOX), .x = 750, .y = 750,
                              .text = "PLAY", .font_type = "lilitaone", .font_size = 150,
                              .text_layer_colors = {ColorSpec::solid({1, 1, 1})}});
  return model;
}

model::EditorSettings fixture_settings() {
  model::EditorSettings settings;
  settings.scene_background_color = {0.2, 0.2, 0.2};
  return settings;
}

bool near(const Pixel& p, int r, int g, int b) {
  return std::abs(p[0] - r) <= 12 && std::abs(p[1] - g) <= 12 && std::abs(p[2] - b) <= 12;
}

using morlo::testing::ExportedPlayerTest;
using morlo::testing::read_report;
using morlo::testing::send;
using morlo::testing::wait_for;

TEST_F(ExportedPlayerTest, ExportedFolderPlaysOnItsOwnAndAPressRunsTheHitboxAction) {
  EditorModel model = fixture_model();
  const model::EditorSettings settings = fixture_settings();
  ::testing::internal::CaptureStdout();
  const fs::path exported = model::export_game({.model = &model, .settings = &settings,
                                                .dest = temp_ / "out" / "Fixture", .game_name = "Fixture"});
  ::testing::internal::GetCapturedStdout();

  // The folder alone, somewhere else: nothing may lead back to the build or the sources.
  const fs::path moved = temp_ / "elsewhere" / "Game";
  fs::create_directories(moved.parent_path());
  fs::rename(exported, moved);
  ASSERT_TRUE(fs::exists(moved / std::string(model::EXPORT_PLAYER_FILE)));
  // Started the way a user starts it: through the folder's entry script, from another folder.

  const platform::SpawnResult started = platform::spawn_detached(
      {.program = moved / std::string(model::EXPORT_START_SCRIPT),
       .args = {"--control", control_.string(), "--report", report_.string(), "--window-size",
                std::to_string(WINDOW)},
       .working_dir = temp_.path()});
  ASSERT_TRUE(started.ok) << started.error;
  pid_ = started.pid;

  ASSERT_TRUE(wait_for([&] { return read_report(report_).value("frames", 0) >= 3; }, std::chrono::seconds(60)))
      << "the player showed no frames; still running: " << platform::process_alive(pid_);
  const Json first = read_report(report_);
  EXPECT_EQ(first["state"], "Menu");
  EXPECT_EQ(first["active_conditions"], Json::array());
  const auto window = first["window"]["native"].get<testing::XWindowId>();
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(testing::wait_until_mapped(window, std::chrono::seconds(10)));

  // Design points at 0.4: the button (375, 375) at (150, 150), the unlit lamp (1125, 375) at (450, 150),
  // the triangle near (150, 500), the line (1125, 1125) at (450, 450), bare scene at (30, 300).
  testing::CapturedImage image;
  const auto shows_menu = [&] {
    testing::CaptureResult shot = testing::capture_x11_window(window);
    if (!shot.ok || shot.image.width < WINDOW || shot.image.height < WINDOW) return false;
    image = shot.image;
    return near(image.pixel(150, 150), 255, 0, 0) && near(image.pixel(450, 150), 51, 51, 51) &&
           near(image.pixel(150, 500), 0, 0, 255) && near(image.pixel(450, 450), 255, 255, 0) &&
           near(image.pixel(30, 300), 51, 51, 51);
  };
  ASSERT_TRUE(wait_for(shows_menu, std::chrono::seconds(20)))
      << "button " << int(image.pixel(150, 150)[0]) << "," << int(image.pixel(150, 150)[1]) << ","
      << int(image.pixel(150, 150)[2]) << " lamp " << int(image.pixel(450, 150)[1]) << " line "
      << int(image.pixel(450, 450)[0]);
  testing::write_png(testing::test_output_dir() / "exported_player_menu.png", image.width, image.height, image.rgba);
  // The white title is drawn somewhere around the scene's centre (300, 300).
  int white = 0;
  for (int y = 260; y < 340; ++y) {
    for (int x = 200; x < 400; ++x) white += near(image.pixel(x, y), 255, 255, 255) ? 1 : 0;
  }
  EXPECT_GT(white, 50);

  // A press on bare scene does nothing; a press on the button, mapped back into the scene, lights the lamp.
  send(control_, "press 30 300\n");
  ASSERT_TRUE(wait_for([&] { return read_report(report_).value("clicks", 0) == 1; }, std::chrono::seconds(10)));
  EXPECT_TRUE(read_report(report_)["last_hit"].is_null());
  EXPECT_EQ(read_report(report_)["active_conditions"], Json::array());

  send(control_, "press 150 150\n");
  ASSERT_TRUE(wait_for([&] { return read_report(report_).value("clicks", 0) == 2; }, std::chrono::seconds(10)));
  const Json after = read_report(report_);
  EXPECT_EQ(after["last_hit"], "Button");
  EXPECT_EQ(after["active_conditions"], Json::array({"Lit"}));
  const auto lamp_lit = [&] {
    testing::CaptureResult shot = testing::capture_x11_window(window);
    if (shot.ok) image = shot.image;
    return shot.ok && near(shot.image.pixel(450, 150), 0, 255, 0) && near(shot.image.pixel(150, 150), 255, 0, 0);
  };
  EXPECT_TRUE(wait_for(lamp_lit, std::chrono::seconds(20)));
  testing::write_png(testing::test_output_dir() / "exported_player_lit.png", image.width, image.height, image.rgba);

  send(control_, "quit\n");
  EXPECT_EQ(platform::wait_for_exit(pid_, std::chrono::seconds(20)), 0);
  pid_ = 0;
}

}  // namespace
}  // namespace morlo::player
