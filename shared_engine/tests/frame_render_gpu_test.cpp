// shared_engine/tests/frame_render_gpu_test.cpp — what the renderer puts on the screen, read back from
// the X server: draw calls where the pixel camera says, with their colour and opacity; the fixed
// painter order of the base pass, and the front pass painted in call order; legible text in its
// measured box; image rectangles with their textures, changes anywhere in them shown; thousands of
// thin outlines in one frame.
#include <algorithm>
#include <optional>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared_engine/tests/frame_gpu_fixture.h"
#include "shared_engine/text_batch.h"

namespace morlo::engine::testing {
namespace {

const Color RED{1, 0, 0, 1};
const Color GREEN{0, 1, 0, 1};
const Color BLUE{0, 0, 1, 1};
const Color WHITE{1, 1, 1, 1};

void rect(DrawApi& api, double x0, double y0, double x1, double y1, Color color, double transparency = 1.0) {
  api.draw_rectangle({.color = color, .transparency = transparency, .corner_0 = Vec3{x0, y0},
                      .corner_3 = Vec3{x1, y1}});
}

// RGBA pixels of a w x h texture, each quadrant one colour (top-left, top-right, bottom-left, bottom-right).
PixelBuffer quadrants(int w, int h, std::array<std::array<uint8_t, 4>, 4> colors) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const auto& c = colors[(y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1)];
      std::copy(c.begin(), c.end(), px.begin() + (static_cast<size_t>(y) * w + x) * 4);
    }
  }
  return make_pixel_buffer(std::move(px));
}

TEST_F(RendererGpuTest, EmptyFrameClearsToTheClearColour) {
  open();
  renderer->engine().clear_rgb = Rgb{0.2, 0.4, 0.6};
  const auto picture = show_until({}, W / 2, H / 2, {51, 102, 153});
  EXPECT_TRUE(near(picture.at(0, 0), {51, 102, 153}));
  EXPECT_TRUE(near(picture.at(W - 1, H - 1), {51, 102, 153}));
}

TEST_F(RendererGpuTest, RectangleLandsWhereThePixelCameraSays) {
  open();
  const auto queue = [](DrawApi& api) { rect(api, 40, 30, 120, 90, RED); };
  const auto p = show_until(queue, 80, 60, {255, 0, 0});
  save(p, "rectangle");
  EXPECT_TRUE(near(p.at(41, 31), {255, 0, 0}));
  EXPECT_TRUE(near(p.at(118, 88), {255, 0, 0}));
  EXPECT_TRUE(near(p.at(38, 60), {0, 0, 0}));
  EXPECT_TRUE(near(p.at(122, 60), {0, 0, 0}));
  EXPECT_TRUE(near(p.at(80, 28), {0, 0, 0}));
  EXPECT_TRUE(near(p.at(80, 92), {0, 0, 0}));
}

TEST_F(RendererGpuTest, PixelCameraOriginAndSizeMapTheDesignRectangleOntoTheWindow) {
  open();
  // Design (100, 50) .. (740, 530) fills the window: design pixels are half a window pixel.
  renderer->set_pixel_camera({.width = 640, .height = 480, .origin_x = 100, .origin_y = 50});
  const auto queue = [](DrawApi& api) {
    rect(api, 100, 50, 420, 290, GREEN);  // the top-left quarter of the window
    rect(api, 700, 500, 740, 530, BLUE);  // the bottom-right corner
  };
  const auto p = show_until(queue, 80, 60, {0, 255, 0});
  EXPECT_TRUE(near(p.at(1, 1), {0, 255, 0}));
  EXPECT_TRUE(near(p.at(158, 118), {0, 255, 0}));
  EXPECT_TRUE(near(p.at(162, 122), {0, 0, 0}));
  EXPECT_TRUE(near(p.at(W - 2, H - 2), {0, 0, 255}));
  EXPECT_TRUE(near(p.at(W - 24, H - 2), {0, 0, 0}));
}

struct OpacityCase {
  const char* name;
  double transparency;
  double alpha;
  int expected;
};

class RendererOpacityTest : public RendererGpuTest, public ::testing::WithParamInterface<OpacityCase> {};

TEST_P(RendererOpacityTest, TransparencyTimesAlphaBlendsOverWhatLiesBelow) {
  const auto& c = GetParam();
  open();
  const auto queue = [&](DrawApi& api) { rect(api, 0, 0, W, H, Color{1, 1, 1, c.alpha}, c.transparency); };
  const auto p = show_until(queue, W / 2, H / 2, {c.expected, c.expected, c.expected});
  EXPECT_TRUE(near(p.at(W / 2, H / 2), {c.expected, c.expected, c.expected}, 3))
      << p.at(W / 2, H / 2)[0];
}

INSTANTIATE_TEST_SUITE_P(Cases, RendererOpacityTest,
                         ::testing::Values(OpacityCase{"opaque", 1.0, 1.0, 255}, OpacityCase{"half", 0.5, 1.0, 128},
                                           OpacityCase{"quarter_by_alpha", 0.5, 0.5, 64},
                                           OpacityCase{"invisible", 0.0, 1.0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RendererGpuTest, PainterOrderIsFixedWhateverTheCallOrder) {
  open();
  const auto queue = [](DrawApi& api) {
    // Queued in the reverse of the painter order; each later kind must still lie on top.
    api.draw_overlay_rectangle({.color = BLUE, .corner_0 = Vec3{200, 20}, .corner_3 = Vec3{260, 80}});
    api.draw_line({.color = GREEN, .p0 = Vec3{20, 50.5}, .p1 = Vec3{180, 50.5}});
    api.draw_triangle({.color = WHITE, .points = std::array<Vec3, 3>{Vec3{100, 10}, Vec3{170, 90}, Vec3{30, 90}}});
    rect(api, 20, 20, 180, 100, RED);
    rect(api, 190, 10, 270, 90, RED);  // base rectangle under the overlay one, queued after it
  };
  const auto p = show_until(queue, 230, 50, {0, 0, 255});
  save(p, "painter_order");
  EXPECT_TRUE(near(p.at(100, 50), {0, 255, 0})) << "the line lies over the triangle and the rectangle";
  EXPECT_TRUE(near(p.at(100, 70), {255, 255, 255})) << "the triangle lies over the rectangle";
  EXPECT_TRUE(near(p.at(25, 95), {255, 0, 0}));
  EXPECT_TRUE(near(p.at(230, 50), {0, 0, 255})) << "the overlay lies over the base pass";
  EXPECT_TRUE(near(p.at(195, 85), {255, 0, 0}));
}

TEST_F(RendererGpuTest, OverlayTextAndImagesLieOverEveryBaseDraw) {
  open();
  const auto green_tex = quadrants(4, 4, {{{0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}}});
  const auto queue = [&](DrawApi& api) {
    api.draw_overlay_textbox("X", {.font_size = 40, .position = {40, 40, 0}, .color = WHITE,
                                   .background_color = BLUE, .padding = 8, .anchor = "center"});
    api.draw_image_rect({.corner_0 = Vec3{150, 10}, .corner_3 = Vec3{250, 110}, .texture_key = "green",
                         .rgba_bytes = green_tex, .tex_w = 4, .tex_h = 4, .overlay = true});
    api.draw_line({.color = RED, .p0 = Vec3{0, 60.5}, .p1 = Vec3{W, 60.5}});
    rect(api, 0, 0, W, H, RED);
  };
  const auto p = show_until(queue, 200, 40, {0, 255, 0});
  save(p, "overlay");
  EXPECT_TRUE(near(p.at(200, 60), {0, 255, 0})) << "an overlay image lies over a base line";
  EXPECT_TRUE(near(p.at(40, 19), {0, 0, 255})) << "the overlay text background lies over base rectangles";
  EXPECT_TRUE(near(p.at(40, 40), {255, 255, 255})) << "and the overlay glyphs over their background";
  EXPECT_TRUE(near(p.at(300, 200), {255, 0, 0}));
}

// Pixels inside [x0, x1) x [y0, y1) whose every channel is at least `level`: white glyph ink.
int bright_pixels(const Picture& p, int x0, int y0, int x1, int y1, int level = 200) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const auto px = p.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
      n += px[0] >= level && px[1] >= level && px[2] >= level;
    }
  }
  return n;
}

// The brightest channel value inside the box.
int brightest(const Picture& p, int x0, int y0, int x1, int y1) {
  int m = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const auto px = p.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
      m = std::max({m, px[0], px[1], px[2]});
    }
  }
  return m;
}

// The front pass paints in call order, kinds interleaved several times: a dialog's panel queued
// after a page text covers it, the dialog's own text lies over its panel, a dim leaves what it
// covers dimmed, and the same holds for triangles, lines and images queued before a panel.
TEST_F(RendererGpuTest, FrontPassPaintsInCallOrderTextsIncluded) {
  open();
  const auto green_tex = quadrants(2, 2, {{{0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}}});
  const auto text = [](DrawApi& api, const char* t, double x, double y) {
    api.draw_overlay_textbox(t, {.font_size = 40, .position = {x, y, 0}, .color = WHITE, .padding = 0,
                                 .anchor = "center"});
  };
  const auto panel = [](DrawApi& api, double x0, double y0, double x1, double y1, Color c, double t = 1.0) {
    api.draw_overlay_rectangle({.color = c, .transparency = t, .corner_0 = Vec3{x0, y0}, .corner_3 = Vec3{x1, y1}});
  };
  const auto queue = [&](DrawApi& api) {
    // 1: a page text, then a panel over it.
    text(api, "X", 50, 50);
    panel(api, 10, 10, 90, 90, RED);
    // 2: a panel, then its own text.
    panel(api, 110, 10, 190, 90, BLUE);
    text(api, "X", 150, 50);
    // 3: text, panel, text, panel again: the last panel covers both texts.
    text(api, "X", 250, 50);
    panel(api, 210, 10, 290, 90, GREEN);
    text(api, "O", 250, 50);
    panel(api, 215, 15, 285, 85, BLUE);
    // 4: a panel and its text under a half dim.
    panel(api, 10, 130, 90, 210, BLUE);
    text(api, "X", 50, 170);
    panel(api, 0, 120, 100, 220, Color{0, 0, 0, 1}, 0.5);
    // 5: a line and an image, then a panel over both.
    api.draw_overlay_line({.color = WHITE, .p0 = Vec3{110, 150.5}, .p1 = Vec3{190, 150.5}});
    api.draw_image_rect({.corner_0 = Vec3{120, 160}, .corner_3 = Vec3{180, 200}, .texture_key = "green",
                         .rgba_bytes = green_tex, .tex_w = 2, .tex_h = 2, .overlay = true});
    panel(api, 110, 130, 190, 210, RED);
    // 6: a text, then a triangle over it.
    text(api, "X", 250, 170);
    api.draw_overlay_triangle({.color = RED, .points = std::array<Vec3, 3>{Vec3{200, 120}, Vec3{300, 120},
                                                                           Vec3{250, 230}}});
  };
  const auto p = show(queue, [](const Picture& pic) { return bright_pixels(pic, 110, 10, 190, 90) > 50; });
  save(p, "front_pass_call_order");
  EXPECT_EQ(bright_pixels(p, 10, 10, 90, 90), 0) << "a panel queued after a text covers it";
  EXPECT_TRUE(near(p.at(50, 50), {255, 0, 0}));
  EXPECT_GT(bright_pixels(p, 110, 10, 190, 90), 50) << "a panel's own text lies over it";
  EXPECT_EQ(bright_pixels(p, 210, 10, 290, 90), 0) << "the second panel covers both texts";
  EXPECT_TRUE(near(p.at(250, 50), {0, 0, 255}));
  EXPECT_TRUE(near(p.at(212, 12), {0, 255, 0}));
  const int dimmed = brightest(p, 10, 130, 90, 210);
  EXPECT_GT(dimmed, 100) << "the dimmed text still shows";
  EXPECT_LT(dimmed, 150) << "the dim covers the text as it covers its panel";
  EXPECT_TRUE(near(p.at(15, 135), {0, 0, 128}, 8));
  EXPECT_TRUE(near(p.at(150, 150), {255, 0, 0})) << "a panel covers a line queued before it";
  EXPECT_TRUE(near(p.at(150, 180), {255, 0, 0})) << "and an image";
  EXPECT_TRUE(near(p.at(250, 170), {255, 0, 0})) << "a triangle covers a text queued before it";
}

// A layer down lies under the default layer whatever the call order: a page's field text queued
// after a dialog's panel stays under it, and the dialog's own text over both.
TEST_F(RendererGpuTest, ALowerFrontLayerLiesUnderTheDefaultOne) {
  open();
  const auto queue = [](DrawApi& api) {
    api.draw_overlay_rectangle({.color = BLUE, .corner_0 = Vec3{100, 60}, .corner_3 = Vec3{220, 180}});
    api.draw_overlay_textbox("O", {.font_size = 40, .position = {190, 120, 0}, .color = WHITE, .padding = 0,
                                   .anchor = "center"});
    api.set_front_layer(-1);
    api.draw_overlay_textbox("X", {.font_size = 40, .position = {120, 120, 0}, .color = WHITE, .padding = 0,
                                   .anchor = "center"});
    api.draw_overlay_textbox("X", {.font_size = 40, .position = {40, 120, 0}, .color = WHITE, .padding = 0,
                                   .anchor = "center"});
    api.set_front_layer(0);
  };
  const auto p = show(queue, [](const Picture& pic) { return bright_pixels(pic, 170, 60, 220, 180) > 30; });
  save(p, "front_layer_down");
  EXPECT_EQ(bright_pixels(p, 100, 60, 160, 180), 0) << "the lower layer's text shows over the panel";
  EXPECT_GT(bright_pixels(p, 0, 60, 80, 180), 30) << "beside the panel it is drawn";
  EXPECT_GT(bright_pixels(p, 170, 60, 220, 180), 30) << "the panel's own text lies over it";
}

TEST_F(RendererGpuTest, TextDrawsLegibleGlyphsInsideItsMeasuredBox) {
  open();
  const TextboxOptions options{.font_size = 60, .position = {160, 120, 0}, .color = WHITE, .padding = 0,
                               .anchor = "center"};
  const auto queue = [&](DrawApi& api) { api.draw_textbox("HI", options); };
  const auto p = show(queue, [](const Picture& pic) { return find_ink(pic).count > 200; });
  save(p, "text");

  const BorderBox box = measure_textbox_border_box(
      "HI", {.font_size = 60, .position = {160, 120, 0}, .pad_top = 0, .pad_bottom = 0, .pad_left = 0, .pad_right = 0,
             .y_down = true, .anchor = "center"});
  const InkBox ink = find_ink(p);
  ASSERT_GT(ink.count, 200);
  EXPECT_GE(ink.min_x, box.center_x - box.width / 2 - 2);
  EXPECT_LE(ink.max_x, box.center_x + box.width / 2 + 2);
  EXPECT_GE(ink.min_y, box.center_y - box.height / 2 - 2);
  EXPECT_LE(ink.max_y, box.center_y + box.height / 2 + 2);
  // The box hugs the ink: the glyphs fill it to within a pixel or two on every side.
  EXPECT_LE(ink.min_x, box.center_x - box.width / 2 + 3);
  EXPECT_GE(ink.max_x, box.center_x + box.width / 2 - 3);
  EXPECT_GT(ink.max_y - ink.min_y, 30) << "the capitals are about as tall as the font size";

  // "HI": a scanline a quarter down the capitals crosses three stems, one through the bar two.
  const auto runs = [&](int y) {
    int count = 0;
    bool inside = false;
    for (int x = 0; x < W; ++x) {
      const bool lit = p.at(x, y)[0] > 128;
      if (lit && !inside) ++count;
      inside = lit;
    }
    return count;
  };
  const int top = ink.min_y;
  const int height = ink.max_y - ink.min_y;
  EXPECT_EQ(runs(top + height / 4), 3);
  EXPECT_EQ(runs(top + height / 2), 2);
}

TEST_F(RendererGpuTest, ImageRectangleShowsItsTexture) {
  open();
  const auto tex = quadrants(4, 4, {{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}});
  const auto queue = [&](DrawApi& api) {
    api.draw_image_rect({.corner_0 = Vec3{100, 40}, .corner_3 = Vec3{200, 140}, .texture_key = "quads",
                         .rgba_bytes = tex, .tex_w = 4, .tex_h = 4});
  };
  const auto p = show_until(queue, 125, 65, {255, 0, 0});
  save(p, "image");
  EXPECT_TRUE(near(p.at(125, 65), {255, 0, 0}));
  EXPECT_TRUE(near(p.at(175, 65), {0, 255, 0}));
  EXPECT_TRUE(near(p.at(125, 115), {0, 0, 255}));
  EXPECT_TRUE(near(p.at(175, 115), {255, 255, 255}));
  EXPECT_TRUE(near(p.at(98, 90), {0, 0, 0}));
}

TEST_F(RendererGpuTest, RectanglesOfOneKeyDrawTogetherAtTheirFirstPlace) {
  open();
  const auto red = quadrants(2, 2, {{{255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}}});
  const auto blue = quadrants(2, 2, {{{0, 0, 255, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}}});
  const auto queue = [&](DrawApi& api) {
    api.draw_image_rect({.corner_0 = Vec3{0, 0}, .corner_3 = Vec3{40, 40}, .texture_key = "one", .rgba_bytes = red,
                         .tex_w = 2, .tex_h = 2});
    api.draw_image_rect({.corner_0 = Vec3{100, 100}, .corner_3 = Vec3{200, 200}, .texture_key = "two",
                         .rgba_bytes = blue, .tex_w = 2, .tex_h = 2});
    // Key "one" again, over "two" in call order: drawn with the first "one", so under "two".
    api.draw_image_rect({.corner_0 = Vec3{150, 150}, .corner_3 = Vec3{250, 230}, .texture_key = "one",
                         .rgba_bytes = red, .tex_w = 2, .tex_h = 2});
  };
  const auto p = show_until(queue, 175, 175, {0, 0, 255});
  EXPECT_TRUE(near(p.at(175, 175), {0, 0, 255}));
  EXPECT_TRUE(near(p.at(225, 215), {255, 0, 0}));
  EXPECT_TRUE(near(p.at(20, 20), {255, 0, 0}));
}

// A 2048 x 2048 page of one colour, optionally with a 30 x 12 block of another painted at (100, 40):
// no pixel the content fingerprint samples lies in the block.
PixelBuffer page(std::array<uint8_t, 4> fill, std::optional<std::array<uint8_t, 4>> block = std::nullopt) {
  constexpr int side = 2048;
  std::vector<uint8_t> px(static_cast<size_t>(side) * side * 4);
  for (size_t i = 0; i < px.size(); i += 4) std::copy(fill.begin(), fill.end(), px.begin() + i);
  if (block) {
    for (int y = 40; y < 52; ++y) {
      for (int x = 100; x < 130; ++x) std::copy(block->begin(), block->end(), px.begin() + (y * side + x) * 4);
    }
  }
  return make_pixel_buffer(std::move(px));
}

TEST_F(RendererGpuTest, ABlockRepaintedIntoALargeImageIsShownOnTheNextFrame) {
  open();
  const auto plain = page({0, 0, 255, 255});
  const auto painted = page({0, 0, 255, 255}, std::array<uint8_t, 4>{255, 0, 0, 255});
  // One texel a pixel: the page's top-left corner fills the window.
  const auto queue_page = [](const PixelBuffer& pixels) {
    return [pixels](DrawApi& api) {
      api.draw_image_rect({.corner_0 = Vec3{0, 0}, .corner_3 = Vec3{2048, 2048}, .texture_key = "page",
                           .rgba_bytes = pixels, .tex_w = 2048, .tex_h = 2048});
    };
  };
  const auto before = show_until(queue_page(plain), 115, 46, {0, 0, 255});
  ASSERT_TRUE(near(before.at(115, 46), {0, 0, 255}));
  const auto after = show_until(queue_page(painted), 115, 46, {255, 0, 0});
  save(after, "repainted_block");
  EXPECT_TRUE(near(after.at(101, 41), {255, 0, 0})) << "the new block, not the old texture";
  EXPECT_TRUE(near(after.at(128, 50), {255, 0, 0}));
  EXPECT_TRUE(near(after.at(98, 46), {0, 0, 255})) << "the rest of the page as before";
  EXPECT_TRUE(near(after.at(115, 53), {0, 0, 255}));
}

TEST_F(RendererGpuTest, FourThousandOutlinedRoundedRectanglesAllDraw) {
  open();
  // 300 cells of 16 x 16 pixels, each outlined as a rounded 11 x 11 square again and again: 4,000
  // thin outlines of 36 segments each, far more segments than a frame may queue as lines.
  constexpr int COLUMNS = 20, ROWS = 15;
  const auto queue = [](DrawApi& api) {
    for (int i = 0; i < 4000; ++i) {
      const double x = (i % COLUMNS) * 16 + 2.5, y = (i / COLUMNS % ROWS) * 16 + 2.5;
      api.draw_rectangle({.color = GREEN, .fill = false, .width = 1, .corner_0 = Vec3{x, y},
                          .corner_3 = Vec3{x + 11, y + 11}, .corner_radius = 3});
    }
    api.draw_line({.color = RED, .p0 = Vec3{0, 239.5}, .p1 = Vec3{W, 239.5}});  // the frame's own line
  };
  const auto p = show_until(queue, (COLUMNS - 1) * 16 + 8, (ROWS - 1) * 16 + 2, {0, 255, 0});
  save(p, "outlines");
  int outlined = 0;
  for (int row = 0; row < ROWS; ++row) {
    for (int column = 0; column < COLUMNS; ++column) {
      const int x = column * 16, y = row * 16;
      const bool edges = near(p.at(x + 8, y + 2), {0, 255, 0}) && near(p.at(x + 2, y + 8), {0, 255, 0}) &&
                         near(p.at(x + 8, y + 13), {0, 255, 0}) && near(p.at(x + 13, y + 8), {0, 255, 0});
      const bool hollow = near(p.at(x + 8, y + 8), {0, 0, 0});
      const bool rounded = near(p.at(x + 2, y + 2), {0, 0, 0}) && near(p.at(x + 13, y + 13), {0, 0, 0});
      if (edges && hollow && rounded) ++outlined;
    }
  }
  EXPECT_EQ(outlined, COLUMNS * ROWS);
  EXPECT_TRUE(near(p.at(W / 2, 239), {255, 0, 0}));
}

TEST_F(RendererGpuTest, BaseGlyphsLieOverBaseImagesAndBackgroundImagesUnderRectangles) {
  open();
  const auto blue = quadrants(2, 2, {{{0, 0, 255, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}}});
  const auto queue = [&](DrawApi& api) {
    api.draw_textbox("I", {.font_size = 80, .position = {20, 20, 0}, .color = WHITE, .padding = 0});
    api.draw_image_rect({.corner_0 = Vec3{0, 0}, .corner_3 = Vec3{160, 240}, .texture_key = "image",
                         .rgba_bytes = blue, .tex_w = 2, .tex_h = 2});
    rect(api, 200, 0, 320, 240, GREEN);
    api.draw_image_rect({.corner_0 = Vec3{160, 0}, .corner_3 = Vec3{320, 240}, .texture_key = "wall",
                         .rgba_bytes = blue, .tex_w = 2, .tex_h = 2, .background = true});
  };
  const auto p = show(queue, [](const Picture& pic) { return find_ink(pic, 200).count > 50; });
  const InkBox ink = find_ink(p, 200);
  EXPECT_GT(ink.count, 50) << "white glyph ink over the blue image";
  EXPECT_LT(ink.max_x, 160);
  EXPECT_TRUE(near(p.at(180, 120), {0, 0, 255}));
  EXPECT_TRUE(near(p.at(260, 120), {0, 255, 0})) << "rectangles lie over background images";
}

}  // namespace
}  // namespace morlo::engine::testing
