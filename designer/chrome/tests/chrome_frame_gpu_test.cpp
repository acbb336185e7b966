// designer/chrome/tests/chrome_frame_gpu_test.cpp — the whole editor frame of the sample project drawn
// through the real Vulkan renderer under the test X server at the 3840 x 2160 design size, read back
// from the window and written as pictures for a person to look at: as the editor shows it, with the
// RGB Values picture in the overlay pass, and in capture mode (the empty base image).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>

// GLFW's native accessor, declared by hand: its own header also wants the XRandR headers.
extern "C" {
Window glfwGetX11Window(GLFWwindow* window);
}

#include "designer/chrome/chrome_frame.h"
#include "designer/chrome/chrome_text.h"
#include "designer/chrome/rgb_picker.h"
#include "designer/chrome/rgb_picker_layout.h"
#include "designer/chrome/tests/chrome_fixture.h"
#include "designer/chrome/tests/chrome_pixels.h"
#include "designer/chrome/tests/chrome_sample.h"
#include "designer/model/editor_layout.h"
#include "designer/scene/scene_background.h"
#include "shared_engine/font_registry.h"
#include "shared_engine/renderer.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_capture.h"

namespace morlo::chrome {
namespace {

// Half the design size, so one window pixel is two design pixels each way.
constexpr int W = 1920;
constexpr int H = 1080;
constexpr testing::SquareView<W> WHOLE{0, 0, double(model::DEFAULT_WINDOW_W)};

testing::Rgb8 at(const morlo::testing::CapturedImage& img, double x, double y) { return testing::at(img, WHOLE, x, y); }
using testing::near;

::testing::AssertionResult near_at(const morlo::testing::CapturedImage& img, double x, double y, const Rgb& want) {
  return testing::near_at(img, WHOLE, x, y, want);
}

class ChromeFrameGpuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::reset_font_folders();
    detail::reset_chrome_process_state();
    model::set_layout_window_size(model::DEFAULT_WINDOW_W, model::DEFAULT_WINDOW_H);
    renderer = std::make_unique<engine::VulkanRenderer>(
        W, H, "Morlo chrome frame test", engine::RendererOptions{.pixel_camera = true, .lock_aspect = false});
    renderer->engine().clear_rgb = Rgb{0, 0, 0};
    renderer->set_pixel_camera({.width = double(model::DEFAULT_WINDOW_W),
                                .height = double(model::DEFAULT_WINDOW_H),
                                .origin_x = 0.0,
                                .origin_y = 0.0});
    ASSERT_TRUE(morlo::testing::wait_until_mapped(glfwGetX11Window(renderer->window)));
    testing::sample_project(m, settings, ui);
    m.selected_hitbox.reset();
  }
  void TearDown() override {
    if (renderer) renderer->close();
    detail::reset_chrome_process_state();
    model::set_states_col_extra(0);
  }

  // Draws the frame and the overlay until the probe point shows the probe colour (or time runs out),
  // then writes the picture.
  morlo::testing::CapturedImage show(const ChromeDrawLists& base, const ChromeDrawLists& overlay, double px, double py,
                                     const Rgb& probe, const std::string& file) {
    morlo::testing::CapturedImage shot;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    do {
      draw_chrome_lists(*renderer, base);
      draw_chrome_lists(*renderer, overlay, ChromePass::Overlay);
      renderer->render_frame();
      auto captured = morlo::testing::capture_x11_window(glfwGetX11Window(renderer->window));
      if (captured.ok && captured.image.width >= W && captured.image.height >= H) {
        shot = std::move(captured.image);
        if (near(at(shot, px, py), probe)) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    if (shot.width >= W) {
      morlo::testing::write_png(morlo::testing::test_output_dir() / "chrome" / file, shot.width, shot.height, shot.rgba);
    }
    return shot;
  }

  std::unique_ptr<engine::VulkanRenderer> renderer;
  model::EditorModel m;
  model::EditorSettings settings;
  ChromeState ui;
};

const HitTarget* find_hit(const ChromeDrawLists& d, std::string_view kind, std::string_view name) {
  for (const HitTarget& h : d.hits) {
    if (h.kind == kind && h.name == name) return &h;
  }
  return nullptr;
}

TEST_F(ChromeFrameGpuTest, SampleProjectFrame) {
  const ChromeDrawLists frame = build_chrome(ui, m, nullptr, &settings);
  const HitTarget* back = find_hit(frame, "object", "Back");
  ASSERT_NE(back, nullptr);
  const Rect edit = model::edit_mode_button_rect();
  const auto shot = show(frame, {}, 700, 700, scene::scene_bg_color_01(settings), "chrome_frame.png");
  ASSERT_GE(shot.width, W);
  EXPECT_TRUE(near_at(shot, 700, 700, scene::scene_bg_color_01(settings)));
  // The selected object's row, right of its text and left of its hitbox box.
  EXPECT_TRUE(near_at(shot, back->rect.x1() - 3, back->rect.y + 4, model::COL_ROW_PRIMARY));
  EXPECT_TRUE(near_at(shot, edit.x + 4, edit.y + 4, model::COL_BUTTON_HOT));
  EXPECT_TRUE(near_at(shot, model::SCENE_W + 200, model::SCENE_H - 20, model::COL_PANEL));
}

TEST_F(ChromeFrameGpuTest, RgbValuesPictureOverTheFrame) {
  ui.rgb_picker_open = true;
  ui.rgb_draft = {40, 160, 220};
  const ChromeDrawLists frame = build_chrome(ui, m, nullptr, &settings);
  ChromeDrawLists picture;
  detail::draw_rgb_picker(picture, ui, nullptr);
  const RgbPickerBody b = rgb_picker_body_rects(std::nullopt, 1);
  const Rect& pv = b.header.preview;
  const Rgb draft = detail::rgb255_to_01(ui.rgb_draft);
  const auto shot =
      show(frame, picture, pv.x + pv.w / 2.0, pv.y + pv.h / 2.0, draft, "chrome_frame_rgb.png");
  ASSERT_GE(shot.width, W);
  EXPECT_TRUE(near_at(shot, pv.x + pv.w / 2.0, pv.y + pv.h / 2.0, draft));
  EXPECT_TRUE(near_at(shot, 200, 700, scene::scene_bg_color_01(settings)));
}

TEST_F(ChromeFrameGpuTest, CaptureModeBaseImage) {
  ui.shell_capture_mode = true;
  set_shell_capture_empty(true);
  const ChromeDrawLists frame = build_chrome(ui, m, nullptr, &settings);
  const Rect edit = model::edit_mode_button_rect();
  const auto shot = show(frame, {}, 700, 700, scene::scene_bg_color_01(settings), "chrome_capture_base.png");
  ASSERT_GE(shot.width, W);
  // No Edit/Play button: the right panel shows where it stood.
  EXPECT_TRUE(near_at(shot, edit.x + 4, edit.y + 4, model::COL_PANEL_ALT));
  EXPECT_TRUE(near_at(shot, 700, 700, scene::scene_bg_color_01(settings)));
}

}  // namespace
}  // namespace morlo::chrome
