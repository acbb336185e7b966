// designer/chrome/tests/chrome_dialogs_gpu_test.cpp — the chrome's RGB Values dialog (a three-stop fade,
// then solid) and Layers dialog drawn over an editor frame through the real Vulkan renderer under the
// test X server, read back from the window and written as pictures for a person to look at.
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

#include "designer/chrome/chrome_text.h"
#include "designer/chrome/layers_modal.h"
#include "designer/chrome/rgb_picker.h"
#include "designer/chrome/rgb_picker_layout.h"
#include "designer/chrome/tests/chrome_pixels.h"
#include "designer/model/editor_layout.h"
#include "shared_engine/font_registry.h"
#include "shared_engine/renderer.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_capture.h"

namespace morlo::chrome {
namespace {

constexpr int W = 1000;
constexpr int H = 1000;

// The design rectangle the window shows, square so the scale is the same both ways.
using View = testing::SquareView<W>;
using testing::at;
using testing::near;
using testing::near_at;

// The editor frame the dialogs lie over: scene, right panel and bottom strip.
ChromeDrawLists frame() {
  ChromeDrawLists d;
  detail::panel(d, model::scene_rect(), model::COL_SCENE, false);
  detail::panel(d, model::right_panel_rect(), model::COL_PANEL_ALT);
  detail::panel(d, model::bottom_strip_rect(), model::COL_PANEL);
  for (int i = 0; i < model::NUM_BOTTOM_COLS; ++i) detail::panel(d, model::bottom_section_rect(i), model::COL_PANEL);
  return d;
}

class ChromeDialogsGpuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::reset_font_folders();
    detail::reset_chrome_process_state();
    model::set_layout_window_size(model::DEFAULT_WINDOW_W, model::DEFAULT_WINDOW_H);
    renderer = std::make_unique<engine::VulkanRenderer>(
        W, H, "Morlo chrome dialogs test", engine::RendererOptions{.pixel_camera = true, .lock_aspect = false});
    renderer->engine().clear_rgb = Rgb{0.12, 0.12, 0.14};
    ASSERT_TRUE(morlo::testing::wait_until_mapped(glfwGetX11Window(renderer->window)));
  }
  void TearDown() override {
    if (renderer) renderer->close();
    detail::reset_chrome_process_state();
  }

  // Draws the frame and, in the overlay pass, the dialog until the probe point shows the probe colour
  // (or time runs out), then writes the picture.
  morlo::testing::CapturedImage show(const View& v, const ChromeDrawLists& dialog, double px, double py, const Rgb& probe,
                                     const std::string& file) {
    renderer->set_pixel_camera({.width = v.side, .height = v.side, .origin_x = v.x, .origin_y = v.y});
    const ChromeDrawLists base = frame();
    morlo::testing::CapturedImage shot;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
      draw_chrome_lists(*renderer, base);
      draw_chrome_lists(*renderer, dialog, ChromePass::Overlay);
      renderer->render_frame();
      auto captured = morlo::testing::capture_x11_window(glfwGetX11Window(renderer->window));
      if (captured.ok && captured.image.width >= W && captured.image.height >= H) {
        shot = std::move(captured.image);
        if (near(at(shot, v, px, py), probe)) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    if (shot.width >= W) {
      morlo::testing::write_png(morlo::testing::test_output_dir() / "chrome" / file, shot.width, shot.height, shot.rgba);
    }
    return shot;
  }

  std::unique_ptr<engine::VulkanRenderer> renderer;
};

TEST_F(ChromeDialogsGpuTest, RgbValuesPickerFadeAndSolid) {
  ChromeState state;
  state.rgb_picker_open = true;
  state.rgb_draft = {40, 160, 220};
  state.rgb_fade_enabled = true;
  state.rgb_fade_dir = "v";
  state.rgb_fade_stops = {{230, 60, 40}, {250, 210, 60}, {20, 20, 120}};
  state.rgb_fade_stop_i = 1;
  state.rgb_field = 0;
  ChromeDrawLists dialog;
  detail::draw_rgb_picker(dialog, state, nullptr);
  const RgbPickerBody b = rgb_picker_body_rects(std::nullopt, 3);
  const View v{b.picker.x - 20.0, b.picker.y - 20.0, b.picker.w + 40.0};
  const Rect& pv = b.header.preview;
  const Rgb draft = detail::rgb255_to_01(state.rgb_draft);

  const auto shot = show(v, dialog, pv.x + pv.w / 2.0, pv.y + pv.h / 2.0, draft, "rgb_picker.png");
  ASSERT_GE(shot.width, W);
  EXPECT_TRUE(near_at(shot, v, pv.x + pv.w / 2.0, pv.y + pv.h / 2.0, draft));
  // The plane's top row is nearly white, its bottom-left fully saturated red.
  EXPECT_TRUE(near_at(shot, v, b.grid.x + 20, b.grid.y + 2, {1, 1, 1}, 16));
  EXPECT_TRUE(near_at(shot, v, b.grid.x + 3, b.grid.y1() - 3, {1, 0, 0}, 16));
  // The value strip is bright at the top and dark at the bottom.
  EXPECT_GT(at(shot, v, b.vstrip.x + 14, b.vstrip.y + 30).b, 180);
  EXPECT_LT(at(shot, v, b.vstrip.x + 14, b.vstrip.y1() - 4).b, 30);
  // The gradient preview runs from the first stop to the last; the middle stop swatch shows the draft.
  const Rect& gp = b.fade.preview;
  EXPECT_TRUE(near_at(shot, v, gp.x + 3, gp.y + gp.h / 2.0, {230 / 255.0, 60 / 255.0, 40 / 255.0}, 20));
  EXPECT_TRUE(near_at(shot, v, gp.x1() - 3, gp.y + gp.h / 2.0, {20 / 255.0, 20 / 255.0, 120 / 255.0}, 20));
  const Rect& s1 = b.fade.stops[1];
  EXPECT_TRUE(near_at(shot, v, s1.x + s1.w / 2.0, s1.y + s1.h / 2.0, draft));
  // No scrim: the scene beside the picker keeps its colour.
  EXPECT_TRUE(near_at(shot, v, b.picker.x - 10, b.picker.y + 400, model::COL_SCENE));

  state.rgb_fade_enabled = false;
  state.rgb_fade_stops.clear();
  state.rgb_draft = {240, 200, 30};
  ChromeDrawLists solid;
  detail::draw_rgb_picker(solid, state, nullptr);
  const RgbPickerBody sb = rgb_picker_body_rects(std::nullopt, 1);
  const Rgb yellow = detail::rgb255_to_01(state.rgb_draft);
  const Rect& sp = sb.fade.preview;
  const auto flat = show(v, solid, sp.x + sp.w / 2.0, sp.y + sp.h / 2.0, yellow, "rgb_picker_solid.png");
  ASSERT_GE(flat.width, W);
  EXPECT_TRUE(near_at(flat, v, sp.x + 10, sp.y + sp.h / 2.0, yellow));
  EXPECT_TRUE(near_at(flat, v, sp.x1() - 10, sp.y + sp.h / 2.0, yellow));
  EXPECT_TRUE(near_at(flat, v, sb.header.preview.x + 28, sb.header.preview.y + 28, yellow));
}

TEST_F(ChromeDialogsGpuTest, LayersDialogWithAFadeLayer) {
  ChromeState state;
  state.tri_rgb_open = true;
  state.layer_modal_shape = "rectangle";
  state.tri_rgb_draft = {ColorSpec::solid({0.9, 0.3, 0.2}),
                         ColorSpec{{{0.1, 0.2, 0.9}, {0.95, 0.95, 0.2}}, FadeDirection::H},
                         ColorSpec::solid({0.95, 0.95, 0.95})};
  state.tri_rgb_gaps_draft = {12, 2.5};
  state.tri_rgb_focus = 1;
  ChromeDrawLists dialog;
  detail::draw_tri_rgb_modal(dialog, state, nullptr);
  const Rect pr = detail::tri_rgb_modal_rect(3);
  const TriRgbLayout lay = detail::tri_rgb_layout(pr, 3);
  const View v{pr.x - 20.0, pr.y - 20.0 - (pr.w - pr.h) / 2.0, pr.w + 40.0};
  const Rect s0 = lay.rows[0].swatch, s1 = lay.rows[1].swatch, s2 = lay.rows[2].swatch;

  const auto shot = show(v, dialog, s0.x + 6, s0.y + 6, {0.9, 0.3, 0.2}, "layers.png");
  ASSERT_GE(shot.width, W);
  EXPECT_TRUE(near_at(shot, v, s0.x + 6, s0.y + 6, {0.9, 0.3, 0.2}));
  EXPECT_TRUE(near_at(shot, v, s2.x + 6, s2.y + 6, {0.95, 0.95, 0.95}));
  // The fade runs left to right from its first stop to its last.
  EXPECT_TRUE(near_at(shot, v, s1.x + 2, s1.y + 18, {0.1, 0.2, 0.9}, 30));
  EXPECT_TRUE(near_at(shot, v, s1.x1() - 2, s1.y + 18, {0.95, 0.95, 0.2}, 30));
  EXPECT_TRUE(near_at(shot, v, lay.ok.x + 6, lay.ok.y + 6, model::COL_BUTTON_HOT));
  EXPECT_TRUE(near_at(shot, v, lay.close.x + 4, lay.close.y + 4, {0.75, 0.18, 0.15}));
}

}  // namespace
}  // namespace morlo::chrome
