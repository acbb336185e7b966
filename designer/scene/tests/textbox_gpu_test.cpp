// designer/scene/tests/textbox_gpu_test.cpp — a bordered, underlined textbox with two text layers
// drawn by the scene code through the real Vulkan renderer under the test X server, read back from
// the window and written as a picture for a person to look at.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>

// GLFW's native accessor, declared by hand: its own header also wants the XRandR headers.
extern "C" {
Window glfwGetX11Window(GLFWwindow* window);
}

#include "designer/model/editor_model.h"
#include "designer/model/geometry.h"
#include "designer/scene/object_geometry.h"
#include "designer/scene/scene_pass.h"
#include "designer/scene/rotate_gizmo.h"
#include "designer/scene/textbox_draw.h"
#include "shared_engine/font_registry.h"
#include "shared_engine/renderer.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_capture.h"

namespace morlo::scene {
namespace {

constexpr int W = 400;
constexpr int H = 200;

struct Rgb8 {
  int r, g, b;
};

Rgb8 at(const morlo::testing::CapturedImage& img, int x, int y) {
  const auto p = img.pixel(x, y);
  return {p[0], p[1], p[2]};
}

bool near(Rgb8 p, Rgb8 want, int tolerance = 40) {
  return std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
         std::abs(p.b - want.b) <= tolerance;
}

TEST(TextboxGpuTest, TwoTextLayersBorderAndUnderlineReachTheScreen) {
  engine::reset_font_folders();
  auto renderer = std::make_unique<engine::VulkanRenderer>(
      W, H, "Morlo textbox test", engine::RendererOptions{.pixel_camera = true, .lock_aspect = false});
  renderer->engine().clear_rgb = Rgb{0, 0, 0};

  EditorObject tb{.name = "Title", .kind = std::string(model::KIND_TEXTBOX), .x = 200, .y = 100, .text = "HOME"};
  tb.font_size = 56;
  tb.bold = true;
  tb.text_layers = 2;
  tb.text_layer_colors = {ColorSpec::solid({1, 0, 0}), ColorSpec::solid({1, 1, 1})};
  tb.text_layer_gaps = {3};
  tb.underlined = true;
  tb.underline_width = 5;
  tb.underline_offset = 6;
  tb.underline_layer_colors = {ColorSpec::solid({0, 1, 0})};
  tb.border = true;
  tb.pad_top = tb.pad_bottom = 14;
  tb.pad_left = tb.pad_right = 24;
  tb.rect_layer_colors = {ColorSpec::solid({0, 0, 0.6})};
  const CenteredBox box = textbox_border_box(tb);
  ASSERT_LT(box.w, W - 20);
  ASSERT_LT(box.h, H - 20);

  ASSERT_TRUE(morlo::testing::wait_until_mapped(glfwGetX11Window(renderer->window)));
  morlo::testing::CapturedImage shot;
  const int inside_x = static_cast<int>(box.cx - box.w / 2 + 6), inside_y = static_cast<int>(box.cy);
  // A bound on frames, not on time, so a loaded machine gets as many tries as an idle one.
  for (int attempt = 0; attempt < 300; ++attempt) {
    draw_textbox(*renderer, tb);
    renderer->render_frame();
    auto captured = morlo::testing::capture_x11_window(glfwGetX11Window(renderer->window));
    if (captured.ok && captured.image.width >= W && captured.image.height >= H) {
      shot = std::move(captured.image);
      if (near(at(shot, inside_x, inside_y), {0, 0, 153}, 10)) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GE(shot.width, W);
  morlo::testing::write_png(morlo::testing::test_output_dir() / "scene" / "textbox_layers.png", shot.width,
                            shot.height, shot.rgba);

  // The attached rectangle fills the box, and nothing lies outside it.
  EXPECT_TRUE(near(at(shot, inside_x, inside_y), {0, 0, 153}, 10));
  EXPECT_TRUE(near(at(shot, static_cast<int>(box.cx - box.w / 2 - 4), inside_y), {0, 0, 0}, 10));
  EXPECT_TRUE(near(at(shot, static_cast<int>(box.cx), static_cast<int>(box.cy - box.h / 2 - 4)), {0, 0, 0}, 10));

  // Inside the box: the outer text layer shows as a red rim, the inner one as a white core, and the
  // innermost layer's underline as a green bar below the letters.
  int red = 0, white = 0, green_rows_below = 0;
  for (int y = static_cast<int>(box.cy - box.h / 2); y < static_cast<int>(box.cy + box.h / 2); ++y) {
    bool green_row = false;
    for (int x = static_cast<int>(box.cx - box.w / 2); x < static_cast<int>(box.cx + box.w / 2); ++x) {
      const Rgb8 p = at(shot, x, y);
      if (p.r > 200 && p.g < 60 && p.b < 60) ++red;
      if (p.r > 220 && p.g > 220 && p.b > 220) ++white;
      if (p.g > 200 && p.r < 60 && p.b < 60) green_row = true;
    }
    if (green_row && y > box.cy + 10) ++green_rows_below;
  }
  EXPECT_GT(red, 100);
  EXPECT_GT(white, 100);
  EXPECT_GE(green_rows_below, 3);
  renderer->close();
}

// The scene pass with a selected, turned rectangle and an open edit in a textbox: the picture shows
// the green frame, blue corner squares, magenta hitbox frame, the rotation knob, the resize handles
// and the caret in the typed text.
TEST(ScenePassGpuTest, SelectionChromeAndEditCaretReachTheScreen) {
  engine::reset_font_folders();
  auto renderer = std::make_unique<engine::VulkanRenderer>(
      W, H, "Morlo scene pass test", engine::RendererOptions{.pixel_camera = true, .lock_aspect = false});
  renderer->engine().clear_rgb = Rgb{0, 0, 0};
  model::EditorModel m;
  EditorObject r{.name = "Box", .kind = std::string(model::KIND_RECTANGLE), .has_hitbox = true, .x = 110, .y = 110,
                 .rotation = 20};
  r.rect_w = 120, r.rect_h = 60;
  r.rect_layer_colors = {ColorSpec::solid({0.4, 0.4, 0.45})};
  model::rectangle_sync_from_center(r);
  auto& box = model::append_object(m.current(), r);
  EditorObject tb{.name = "Title", .kind = std::string(model::KIND_TEXTBOX), .x = 300, .y = 100, .text = "Old"};
  tb.text_layer_colors = {ColorSpec::solid({1, 1, 1})};
  model::append_object(m.current(), tb);
  m.selected_object = model::object_key(box);
  Session session;
  session.editing_text = true;
  session.edit_target = "scene_text:Title";
  session.edit_buffer = "Typed";
  session.edit_caret = 2;

  ASSERT_TRUE(morlo::testing::wait_until_mapped(glfwGetX11Window(renderer->window)));
  morlo::testing::CapturedImage shot;
  const auto green_seen = [](const morlo::testing::CapturedImage& img) {
    int n = 0;
    for (int y = 0; y < img.height; ++y) {
      for (int x = 0; x < img.width; ++x) n += near(at(img, x, y), {41, 219, 89}, 30) ? 1 : 0;
    }
    return n;
  };
  for (int attempt = 0; attempt < 300; ++attempt) {
    draw_scene_geometry(*renderer, &m, &session, nullptr);
    renderer->render_frame();
    auto captured = morlo::testing::capture_x11_window(glfwGetX11Window(renderer->window));
    if (captured.ok && captured.image.width >= W && captured.image.height >= H) {
      shot = std::move(captured.image);
      if (green_seen(shot) > 50) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GE(shot.width, W);
  morlo::testing::write_png(morlo::testing::test_output_dir() / "scene" / "scene_pass_chrome.png", shot.width,
                            shot.height, shot.rgba);
  EXPECT_GT(green_seen(shot), 50);
  // The rotation knob sits 36 beyond the top edge's middle, turned with the rectangle.
  const RotationHandleGeom g = rotation_handle_geom(box);
  EXPECT_TRUE(near(at(shot, static_cast<int>(g.knob.x + 5), static_cast<int>(g.knob.y)), {89, 140, 242}, 30));
  // A resize handle's amber disc at the top-left corner.
  const auto corners = model::rectangle_world_corners(box);
  EXPECT_TRUE(near(at(shot, static_cast<int>(corners[0].x + 4), static_cast<int>(corners[0].y)), {242, 191, 51}, 40));
  renderer->close();
}

}  // namespace
}  // namespace morlo::scene
