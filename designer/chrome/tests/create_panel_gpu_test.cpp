// designer/chrome/tests/create_panel_gpu_test.cpp — the whole Create Object panel, with the create
// rows and three selected objects, drawn through the real Vulkan renderer under the test X server,
// read back from the window and written as pictures for a person to look at, once as the editor
// shows it and once in capture mode (the empty base image).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>

// GLFW's native accessor, declared by hand: its own header also wants the XRandR headers.
extern "C" {
Window glfwGetX11Window(GLFWwindow* window);
}

#include "designer/chrome/chrome_text.h"
#include "designer/chrome/create_rows.h"
#include "designer/chrome/tests/chrome_fixture.h"
#include "designer/model/editor_layout.h"
#include "shared_engine/font_registry.h"
#include "shared_engine/renderer.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_capture.h"

namespace morlo::chrome {
namespace {

using model::EditorObject;

// The panel is 2340 design pixels wide; the window shows it from x 1490 at a fixed scale so the
// whole panel fits the test screen.
constexpr int W = 1900;
constexpr int H = 820;
constexpr double ORIGIN_X = 1490;
constexpr double VIEW_W = 2350;
constexpr double SCALE = W / VIEW_W;

struct Rgb8 {
  int r, g, b;
};

Rgb8 at(const morlo::testing::CapturedImage& img, double design_x, double design_y) {
  const int x = static_cast<int>(std::lround((design_x - ORIGIN_X) * SCALE));
  const int y = static_cast<int>(std::lround(design_y * SCALE));
  const auto p = img.pixel(x, y);
  return {p[0], p[1], p[2]};
}

bool near(Rgb8 p, model::LayoutColor want, int tolerance = 12) {
  auto c = [](double v) { return static_cast<int>(std::lround(v * 255)); };
  return std::abs(p.r - c(want[0])) <= tolerance && std::abs(p.g - c(want[1])) <= tolerance &&
         std::abs(p.b - c(want[2])) <= tolerance;
}

::testing::AssertionResult near_at(const morlo::testing::CapturedImage& img, double x, double y,
                                   model::LayoutColor want) {
  const Rgb8 p = at(img, x, y);
  if (near(p, want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel at design (" << x << ", " << y << ") is " << p.r << ", " << p.g << ", "
                                       << p.b;
}

struct Scene {
  model::EditorModel model;
  model::EditorSettings settings;
  ChromeState state;
};

void fill_scene(Scene& s) {
  auto& state = s.model.current();
  EditorObject& title = model::append_object(
      state, EditorObject{.name = "Title", .kind = std::string(model::KIND_TEXTBOX), .x = 700, .y = 200, .text = "Play"});
  title.underlined = true;
  title.color = {0.95, 0.8, 0.2};
  title.underline_layer_colors = {ColorSpec::solid({0.2, 0.6, 1.0})};
  title.show_when_var = "Mode";
  title.show_when_equals = 2;
  EditorObject& tri = model::append_object(state, EditorObject{.name = "Tri 1", .kind = std::string(model::KIND_TRIANGLE)});
  tri.tri_layers = 2;
  tri.tri_layer_colors = {ColorSpec::solid({0.1, 0.7, 0.3}), ColorSpec::solid({1, 1, 1})};
  model::append_object(state, EditorObject{.name = "Friends", .kind = "list", .x = 300, .y = 900});
  s.model.selected_object = "Title";
  s.state.multi_objects = {"Tri 1", "Friends"};
  s.state.selected_tool = "rectangle";
  s.state.color_focus = "tool:line";
  s.settings.default_line_color = {0.9, 0.2, 0.2};
  s.settings.default_textbox_text = "Hello";
  s.settings.default_textbox_font_type = "arial";
  s.settings.default_textbox_border = true;
  s.settings.default_tri_layers = 3;
}

ChromeDrawLists build(Scene& s) {
  ChromeDrawLists lists;
  detail::panel(lists, model::right_panel_rect(), model::COL_PANEL, false);
  detail::draw_create_2d_tools(lists, s.state, s.settings, nullptr, &s.model);
  return lists;
}

// Draws the lists until the window shows the probe colour at the probe point (or time runs out).
morlo::testing::CapturedImage show(engine::VulkanRenderer& r, const ChromeDrawLists& lists, double px, double py,
                                   model::LayoutColor probe) {
  morlo::testing::CapturedImage shot;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  do {
    draw_chrome_lists(r, lists);
    r.render_frame();
    auto captured = morlo::testing::capture_x11_window(glfwGetX11Window(r.window));
    if (captured.ok && captured.image.width >= W && captured.image.height >= H) {
      shot = std::move(captured.image);
      if (near(at(shot, px, py), probe)) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < deadline);
  return shot;
}

TEST(CreatePanelGpuTest, WholePanelAndItsCaptureImageReachTheScreen) {
  engine::reset_font_folders();
  detail::reset_chrome_process_state();
  model::set_layout_window_size(model::DEFAULT_WINDOW_W, model::DEFAULT_WINDOW_H);
  auto renderer = std::make_unique<engine::VulkanRenderer>(
      W, H, "Morlo create panel test", engine::RendererOptions{.pixel_camera = true, .lock_aspect = false});
  renderer->engine().clear_rgb = Rgb{0.12, 0.12, 0.14};
  renderer->set_pixel_camera({.width = VIEW_W, .height = H / SCALE, .origin_x = ORIGIN_X, .origin_y = 0});
  ASSERT_TRUE(morlo::testing::wait_until_mapped(glfwGetX11Window(renderer->window)));

  Scene scene;
  fill_scene(scene);
  const ChromeDrawLists lists = build(scene);
  const Rect hot = testing::hit(lists, "select_tool", "rectangle").rect;
  const Rect line_rgb = testing::hit(lists, "tb_open_rgb", "line").rect;
  const Rect tri_rgb = testing::hit(lists, "sel_tb_open_rgb", "Tri 1").rect;
  const auto shot = show(*renderer, lists, line_rgb.x + 4, line_rgb.y + 4, {0.9, 0.2, 0.2});
  ASSERT_GE(shot.width, W);
  morlo::testing::write_png(morlo::testing::test_output_dir() / "chrome" / "create_panel.png", shot.width, shot.height,
                            shot.rgba);
  // The armed Rect tool's Type box is hot; the Line row's RGB cell shows its colour, the selected
  // triangle's its first layer; an ordinary box is the button colour.
  EXPECT_TRUE(near_at(shot, hot.x + 5, hot.y + 5, model::COL_BUTTON_HOT));
  EXPECT_TRUE(near_at(shot, line_rgb.x + 4, line_rgb.y + 4, {0.9, 0.2, 0.2}));
  EXPECT_TRUE(near_at(shot, tri_rgb.x + 4, tri_rgb.y + 4, {0.1, 0.7, 0.3}));
  const Rect line_type = testing::hit(lists, "select_tool", "line").rect;
  EXPECT_TRUE(near_at(shot, line_type.x + 5, line_type.y + 5, model::COL_BUTTON));

  set_shell_capture_empty(true);
  const ChromeDrawLists empty = build(scene);
  set_shell_capture_empty(false);
  const auto blank = show(*renderer, empty, line_rgb.x + 4, line_rgb.y + 4, model::COL_BUTTON);
  ASSERT_GE(blank.width, W);
  morlo::testing::write_png(morlo::testing::test_output_dir() / "chrome" / "create_panel_capture.png", blank.width,
                            blank.height, blank.rgba);
  // The RGB cell turns into a plain grey box, and the hot Type box stays: it is no value.
  EXPECT_TRUE(near_at(blank, line_rgb.x + 4, line_rgb.y + 4, model::COL_BUTTON));
  EXPECT_TRUE(near_at(blank, line_rgb.x + line_rgb.w / 2.0, line_rgb.y + line_rgb.h / 2.0, model::COL_BUTTON));
  EXPECT_TRUE(near_at(blank, hot.x + 5, hot.y + 5, model::COL_BUTTON_HOT));
  renderer->close();
  detail::reset_chrome_process_state();
}

}  // namespace
}  // namespace morlo::chrome
