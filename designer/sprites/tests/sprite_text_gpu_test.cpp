// designer/sprites/tests/sprite_text_gpu_test.cpp — labels of a bold and a regular glyph bank, an
// edit caret and three bake-atlas entries handed to the real Vulkan renderer by render_batch, with
// the pixel camera over the 3840 x 2160 design space, read back from the window and written as a
// picture for a person to look at.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "designer/sprites/bake_atlas.h"
#include "designer/sprites/edit_caret.h"
#include "designer/sprites/glyphs.h"
#include "designer/sprites/sprites.h"
#include "designer/sprites/tests/design_pixels.h"
#include "designer/sprites/text_draw.h"
#include "shared_engine/font_registry.h"
#include "shared_engine/renderer.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_capture.h"

namespace morlo::sprites {
namespace {

using fixtures::at;
using fixtures::near;
using fixtures::Rgb8;
constexpr int W = fixtures::CAPTURE_W;
constexpr int H = fixtures::CAPTURE_H;
constexpr double SCALE = fixtures::CAPTURE_SCALE;

std::vector<std::uint8_t> block(int w, int h, Rgb8 c) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4, 255);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    px[i] = static_cast<std::uint8_t>(c.r);
    px[i + 1] = static_cast<std::uint8_t>(c.g);
    px[i + 2] = static_cast<std::uint8_t>(c.b);
  }
  return px;
}

// Pixels of the design rectangle close to a colour.
int count_near(const morlo::testing::CapturedImage& img, double x0, double y0, double x1, double y1, Rgb8 want) {
  int n = 0;
  for (int y = static_cast<int>(y0 * SCALE); y < static_cast<int>(y1 * SCALE); ++y) {
    for (int x = static_cast<int>(x0 * SCALE); x < static_cast<int>(x1 * SCALE); ++x) {
      const auto p = img.pixel(x, y);
      n += near({p[0], p[1], p[2]}, want, 40) ? 1 : 0;
    }
  }
  return n;
}

TEST(SpriteTextGpuTest, LabelsCaretAndAtlasEntriesReachTheScreen) {
  engine::reset_font_folders();
  reset_atlases();
  auto renderer = std::make_unique<engine::VulkanRenderer>(
      W, H, "Morlo sprite text test", engine::RendererOptions{.pixel_camera = true, .lock_aspect = false});
  renderer->engine().clear_rgb = Rgb{0, 0, 0};
  renderer->set_pixel_camera({.width = 3840.0, .height = 2160.0, .origin_x = 0.0, .origin_y = 0.0});

  TextureBank bank;
  const GlyphBank bold(bank, 96, {255, 255, 255, 255}, true);
  const GlyphBank regular(bank, 72, {255, 220, 60, 255}, false);
  SpriteLists sprites;

  bank.add_solid("solid:shell", {40, 40, 48, 255});
  sprites.append("solid:shell", 0, 0, 3840, 2160, LAYER_SHELL, "shell");
  set_string(sprites, bold, "Morlo Sprites", 200, 200, "ui:lbl:bold:");
  set_string(sprites, regular, "Regular 12.5\u00B0 text", 200, 500, "ui:lbl:regular:");

  // The caret after "Morlo" of a typed label, placed on an even design x so it covers one whole
  // screen column.
  const double caret_x = 1600;
  const double origin_x = caret_x - string_width(bold, "Morlo");
  set_string(sprites, bold, "Morlo", origin_x, 800, "ui:edit:text:");
  draw_caret_at(sprites, bank, bold, "Morlo", origin_x, 800, 5, "ui:edit:caret:", true);

  BakeAtlas& atlas = label_atlas();
  ASSERT_TRUE(put_rgba(atlas, "red", block(60, 40, {230, 40, 40}), 60, 40));
  ASSERT_TRUE(put_rgba(atlas, "green", block(80, 40, {40, 200, 60}), 80, 40));
  ASSERT_TRUE(put_rgba(atlas, "blue", block(40, 60, {50, 90, 240}), 40, 60));
  double x = 200;
  for (const char* id : {"red", "green", "blue"}) x += draw_entry(sprites, bank, atlas, id, x, 1200, "ui:atlas:", LAYER_UI, 4) + 40;

  const auto m = sprites.find_tag("ui:lbl:bold:0");
  ASSERT_TRUE(m);
  const double mx0 = sprites.x0[*m], my0 = sprites.y0[*m], mx1 = sprites.x1[*m], my1 = sprites.y1[*m];

  const morlo::testing::CapturedImage shot = fixtures::capture_frame(
      *renderer, bank, sprites,
      [&](const morlo::testing::CapturedImage& img) { return near(at(img, 260, 1280), {230, 40, 40}, 10); });
  ASSERT_GE(shot.width, W);
  morlo::testing::write_png(morlo::testing::test_output_dir() / "sprites" / "sprite_text.png", shot.width,
                            shot.height, shot.rgba);

  // The backdrop fills the window behind everything.
  EXPECT_TRUE(near(at(shot, 3000, 2000), {40, 40, 48}, 8));
  // The bold "M" has white ink inside its quad, and the backdrop shows around the letters.
  EXPECT_GT(count_near(shot, mx0, my0, mx1, my1, {255, 255, 255}), 40);
  EXPECT_GT(count_near(shot, mx0, my0, mx1, my1, {40, 40, 48}), 10);
  // The regular bank's labels are yellow.
  EXPECT_GT(count_near(shot, 200, 500, 1400, 500 + regular.line_height, {255, 220, 60}), 100);
  // The caret: a white column at its x, full height of 0.85 lines, and backdrop just right of it.
  const double caret_mid = 800 + 0.85 * bold.line_height / 2;
  EXPECT_TRUE(near(at(shot, caret_x, caret_mid), {255, 255, 255}, 20));
  EXPECT_TRUE(near(at(shot, caret_x + 8, caret_mid), {40, 40, 48}, 20));
  // Each atlas entry, drawn four times its size, shows its own colour from the shared page.
  EXPECT_TRUE(near(at(shot, 200 + 120, 1200 + 80), {230, 40, 40}, 10));
  EXPECT_TRUE(near(at(shot, 200 + 240 + 40 + 160, 1200 + 80), {40, 200, 60}, 10));
  EXPECT_TRUE(near(at(shot, 200 + 240 + 40 + 320 + 40 + 80, 1200 + 120), {50, 90, 240}, 10));
  // The atlas padding column between red and green stays out of both quads.
  EXPECT_TRUE(near(at(shot, 200 + 240 + 20, 1280), {40, 40, 48}, 8));
  renderer->close();
  reset_atlases();
}

}  // namespace
}  // namespace morlo::sprites
