// designer/sprites/tests/bottom_strip_gpu_test.cpp — the bottom strip of a sample project drawn by
// draw_bottom and render_batch through the real Vulkan renderer with the real glyph bank, the pixel
// camera over the 3840 x 2160 design space, read back from the window and written as a picture for
// a person to look at.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "designer/model/designer_paths.h"
#include "designer/model/editor_layout.h"
#include "designer/sprites/bake_atlas.h"
#include "designer/sprites/bottom_layout.h"
#include "designer/sprites/bottom_ui.h"
#include "designer/sprites/glyphs.h"
#include "designer/sprites/sprites.h"
#include "designer/sprites/tests/bottom_fixture.h"
#include "designer/sprites/tests/design_pixels.h"
#include "shared_engine/font_registry.h"
#include "shared_engine/renderer.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_capture.h"

namespace morlo::sprites {
namespace {

using fixtures::at;
using fixtures::near;
using fixtures::pixel_is;
using fixtures::Rgb8;
constexpr int W = fixtures::CAPTURE_W;
constexpr int H = fixtures::CAPTURE_H;

// The blend of a 230-alpha row colour over the column panel.
Rgb8 over_panel(Rgb8 c) {
  auto mix = [](int top, int under) { return (top * 230 + under * 25) / 255; };
  return {mix(c.r, 41), mix(c.g, 41), mix(c.b, 48)};
}

TEST(BottomStripGpuTest, SampleProjectStripReachesTheScreen) {
  engine::reset_font_folders();
  reset_atlases();
  const fixtures::StripEnvironment env;

  model::EditorModel model;
  model::EditorSettings settings;
  fixtures::sample_project(model, settings);
  model::EditorState& shop = model.current();
  shop.variables[0].value_controls.push_back({.value = 3, .mode = "click", .hitboxes = {"Back"}});
  Session session;
  session.multi_conditions = {"Cond 5"};
  session.selected_rgb_index = 2;

  auto renderer = std::make_unique<engine::VulkanRenderer>(
      W, H, "Morlo bottom strip test", engine::RendererOptions{.pixel_camera = true, .lock_aspect = false});
  renderer->engine().clear_rgb = Rgb{0, 0, 0};
  renderer->set_pixel_camera({.width = 3840.0, .height = 2160.0, .origin_x = 0.0, .origin_y = 0.0});

  TextureBank bank;
  const GlyphBank glyphs(bank);
  SpriteLists sprites;
  HitList hits;
  draw_bottom(sprites, glyphs, bank, model, settings, session, hits);

  const Rgb8 panel{41, 41, 48};
  const morlo::testing::CapturedImage shot = fixtures::capture_frame(
      *renderer, bank, sprites,
      [&](const morlo::testing::CapturedImage& img) { return near(at(img, 100, 2000), panel, 4); });
  ASSERT_GE(shot.width, W);
  morlo::testing::write_png(morlo::testing::test_output_dir() / "sprites" / "bottom_strip.png", shot.width,
                            shot.height, shot.rgba);

  // An empty part of a column shows the panel; the divider between Games and States is lighter.
  EXPECT_TRUE(pixel_is(shot, 100, 2000, panel));
  EXPECT_TRUE(pixel_is(shot, 2300, 1900, panel));
  // The selected rectangle row (Back) is green right of its label, the hidden one (Panel) red.
  const double row_x = 2400;
  EXPECT_TRUE(pixel_is(shot, row_x, 1560, over_panel({30, 140, 80}), 10));
  EXPECT_TRUE(pixel_is(shot, row_x, 1586, over_panel({180, 40, 40}), 10));
  // The third swatch (0.9, 0.2, 0.2) quantised, with the selection border at its edge.
  const Rect rgb = bottom_section_rect(COL_RGBS);
  const double sx = rgb.x + 8 + 2 * 46, sy = 1546;
  EXPECT_TRUE(pixel_is(shot, sx + 21, sy + 21, {224, 48, 48}, 4));
  EXPECT_TRUE(pixel_is(shot, sx + 21, sy + 0.5, {40, 220, 90}, 4));
  // A footer button plate and the hot "Hide" of no column (hide mode is off).
  const Rect add = section_add_rect(COL_GAMES);
  EXPECT_TRUE(pixel_is(shot, add.x + 4, add.y + 4, {55, 55, 65}));
  // The strip's cover shows nowhere above the strip: the scene pane is left black.
  EXPECT_TRUE(pixel_is(shot, 700, 1400, {0, 0, 0}));

  renderer->close();
  reset_atlases();
}

}  // namespace
}  // namespace morlo::sprites
