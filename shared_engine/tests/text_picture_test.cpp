// shared_engine/tests/text_picture_test.cpp — draws atlases and laid-out text on a CPU canvas from
// the batch's own vertices, checks that the ink stays inside the measured boxes, and writes the
// pictures as PNG files into the test output folder for a person to look at.
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "shared_engine/font_registry.h"
#include "shared_engine/glyph_atlas.h"
#include "shared_engine/text_batch.h"
#include "tests/support/temp_dir.h"

namespace morlo::engine {
namespace {

// Renders glyph atlases and laid-out text in plain memory and compares the ink with the measured
// boxes. The canvas is an opaque RGBA image; draw_vertices walks the batch's glyph quads, takes
// each pixel's coverage from the atlas through sample_alpha, blends it onto the canvas and returns
// the bounds of what it inked. The layout test holds those bounds against the border box measured
// from the same text settings. Coordinates have y growing downwards, so the top of a box has the
// smaller y.
struct Canvas {
  int w, h;
  std::vector<std::uint8_t> rgba;
  Canvas(int width, int height, std::array<std::uint8_t, 3> bg) : w(width), h(height), rgba(size_t(width) * height * 4) {
    for (size_t i = 0; i < rgba.size(); i += 4) {
      rgba[i] = bg[0], rgba[i + 1] = bg[1], rgba[i + 2] = bg[2], rgba[i + 3] = 255;
    }
  }
  // Colour channels and coverage run from 0 to 1, and pixels outside the canvas are dropped, so
  // callers need not clip. Half-covered white over a background value of 20 gives 20 * 0.5 + 255 *
  // 0.5 = 137.5, stored as 138. The canvas alpha stays 255.
  void blend(int x, int y, float r, float g, float b, float a) {
    if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
    std::uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
    p[0] = static_cast<std::uint8_t>(std::lround(p[0] * (1 - a) + 255 * r * a));
    p[1] = static_cast<std::uint8_t>(std::lround(p[1] * (1 - a) + 255 * g * a));
    p[2] = static_cast<std::uint8_t>(std::lround(p[2] * (1 - a) + 255 * b * a));
  }
  void outline(double x0, double y0, double x1, double y1, std::array<float, 3> c) {
    for (int x = int(std::floor(x0)); x <= int(std::ceil(x1)); ++x) {
      blend(x, int(std::floor(y0)), c[0], c[1], c[2], 1);
      blend(x, int(std::ceil(y1)), c[0], c[1], c[2], 1);
    }
    for (int y = int(std::floor(y0)); y <= int(std::ceil(y1)); ++y) {
      blend(int(std::floor(x0)), y, c[0], c[1], c[2], 1);
      blend(int(std::ceil(x1)), y, c[0], c[1], c[2], 1);
    }
  }
  bool write(const std::string& name) const {
    auto path = morlo::testing::test_output_dir() / name;
    return stbi_write_png(path.string().c_str(), w, h, 4, rgba.data(), w * 4) != 0;
  }
};

// Bilinear filter over the alpha channel. Texel centres lie at half positions, hence the 0.5: u *
// width = 10.5 reads texel 10 alone, while 11 gives an even mix of texels 10 and 11. Neighbours
// beyond the atlas edge count as empty.
float sample_alpha(const FontAtlasData& atlas, double u, double v) {
  const double x = u * atlas.width - 0.5, y = v * atlas.height - 0.5;
  const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  const double fx = x - x0, fy = y - y0;
  auto at = [&](int xx, int yy) -> double {
    if (xx < 0 || yy < 0 || xx >= atlas.width || yy >= atlas.height) return 0;
    return atlas.rgba[(size_t(yy) * atlas.width + xx) * 4 + 3] / 255.0;
  };
  return static_cast<float>((at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
                            (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy);
}

// Draws axis-aligned glyph quads (six vertices each: bl, br, tr, bl, tr, tl) by sampling the atlas.
// Returns the bounds of the pixels that received ink.
struct PixelBounds {
  // Starts inverted, so the first inked pixel sets all four values; x1 still at -1 means that
  // nothing was drawn.
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};
PixelBounds draw_vertices(Canvas& canvas, const FontAtlasData& atlas, const std::vector<TextVertex>& v) {
  PixelBounds inked;
  for (size_t i = 0; i + 3 < v.size(); i += TextBatch::VERTICES_PER_GLYPH) {
    // Two opposite corners describe an axis-aligned quad, so the other four vertices are not read.
    // Colour comes from bl alone, which assumes one colour per glyph.
    const TextVertex& bl = v[i];
    const TextVertex& tr = v[i + 2];
    for (int y = int(std::floor(tr.y)); y < int(std::ceil(bl.y)); ++y) {
      for (int x = int(std::floor(bl.x)); x < int(std::ceil(tr.x)); ++x) {
        const double fx = (x + 0.5 - bl.x) / (tr.x - bl.x), fy = (y + 0.5 - tr.y) / (bl.y - tr.y);
        // The loops cover whole pixels, but only those whose centre lies within the quad are
        // sampled; for a quad starting at x = 3.7, pixel 3 has its centre at 3.5 and is skipped.
        if (fx < 0 || fx > 1 || fy < 0 || fy > 1) continue;
        const float a = sample_alpha(atlas, bl.u + (tr.u - bl.u) * fx, tr.v + (bl.v - tr.v) * fy) * half_value(bl.rgba.a);
        // Faint filter fringes are neither drawn nor counted, otherwise they would widen the inked
        // bounds.
        if (a < 0.02f) continue;
        canvas.blend(x, y, half_value(bl.rgba.r), half_value(bl.rgba.g), half_value(bl.rgba.b), a);
        inked.x0 = std::min(inked.x0, x), inked.y0 = std::min(inked.y0, y);
        inked.x1 = std::max(inked.x1, x), inked.y1 = std::max(inked.y1, y);
      }
    }
  }
  return inked;
}

class TextPictureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { reset_font_folders(); }
};

TEST_F(TextPictureTest, AtlasPicturesAreWritten) {
  for (auto [font, bold, inset, name] : {std::tuple{"arial", false, 0, "atlas_arial.png"},
                                         std::tuple{"arial", true, 0, "atlas_arial_bold.png"},
                                         std::tuple{"arial", true, 2, "atlas_arial_bold_inset2.png"},
                                         std::tuple{"lilitaone", false, 0, "atlas_lilitaone.png"}}) {
    AtlasPtr atlas = build_font_atlas_inset(font, bold, 64, inset);
    Canvas canvas(atlas->width, atlas->height, {20, 24, 32});
    for (int y = 0; y < atlas->height; ++y) {
      for (int x = 0; x < atlas->width; ++x) {
        const std::uint8_t* p = &atlas->rgba[(size_t(y) * atlas->width + x) * 4];
        canvas.blend(x, y, p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f);
      }
    }
    EXPECT_TRUE(canvas.write(name)) << name;
  }
}

// Every line is drawn from the batch's vertices and framed by its measured box: the drawn ink
// must stay inside the box less its pads (give or take the one-pixel filter edge).
TEST_F(TextPictureTest, LaidOutTextStaysInsideItsMeasuredBox) {
  Canvas canvas(900, 560, {245, 245, 240});
  TextBatch batch;
  struct Line {
    const char* text;
    const char* font;
    double size;
    bool bold;
    double y;
  };
  const Line lines[] = {
      {"Morlo Store - 3 games", "arial", 40, false, 50},
      {"Friends, Chat & \"Events\" = 42\u00B0", "arial", 28, false, 120},
      {"Bold Library: play now!", "arial", 32, true, 180},
      {"Times serif text (gjpqy)", "times", 30, false, 240},
      {"Courier mono 0123456789", "courier", 26, false, 300},
      {"Lilita One descriptions", "lilitaone", 36, false, 360},
      {"two lines\nof text here", "arial", 24, false, 450},
  };
  const double pad = 6;
  for (const Line& l : lines) {
    TextboxInstance box{.text = l.text, .font_type = l.font, .font_size = l.size, .position = {450, l.y, 0},
                        .color = DrawColor::rgb(0.1, 0.12, 0.3), .bold = l.bold, .padding = pad, .y_down = true};
    const TextboxInstance* records[] = {&box};
    AtlasKey key{normalize_font_id(l.font), l.bold, 0};
    TextBuild build = batch.build_for_atlas(key, records);
    PixelBounds inked = draw_vertices(canvas, *batch.ensure_atlas(l.font, l.bold), build.vertices);
    // Measured apart from the batch but from the same text, font, size, position and pads, so a
    // difference between layout and measurement shows up below.
    BorderBox bb = measure_textbox_border_box(l.text, {.font_type = l.font, .font_size = l.size, .bold = l.bold,
                                                       .position = {450, l.y, 0}, .pad_top = pad, .pad_bottom = pad,
                                                       .pad_left = pad, .pad_right = pad});
    const double x0 = bb.center_x - bb.width / 2, x1 = bb.center_x + bb.width / 2;
    const double y0 = bb.center_y - bb.height / 2, y1 = bb.center_y + bb.height / 2;
    canvas.outline(x0, y0, x1, y1, {0.85f, 0.2f, 0.2f});
    // Without ink the bounds would still hold x0 = 1 << 30 and x1 = -1, which pass the containment
    // checks below, so an empty drawing must stop the test here.
    ASSERT_GE(inked.x1, 0) << l.text;
    // With a box from x = 100 to 200 and a pad of 6, the leftmost ink must fall on 105 to 108 and
    // the rightmost on 192 to 195, counting the fill checks further down.
    EXPECT_GE(inked.x0, x0 + pad - 1) << l.text;
    EXPECT_LE(inked.x1, x1 - pad + 1) << l.text;
    EXPECT_GE(inked.y0, y0 + pad - 1) << l.text;
    EXPECT_LE(inked.y1, y1 - pad + 1) << l.text;
    // ...and it fills the box: the ink reaches within two pixels of each inner edge.
    EXPECT_LE(inked.x0, x0 + pad + 2) << l.text;
    EXPECT_GE(inked.x1, x1 - pad - 2) << l.text;
    EXPECT_LE(inked.y0, y0 + pad + 2) << l.text;
    EXPECT_GE(inked.y1, y1 - pad - 2) << l.text;
  }
  // A layered text: an outer shell and an inner shell drawn from the eroded atlas, same layout.
  TextboxInstance outer{.text = "Layered", .font_size = 60, .position = {450, 520, 0},
                        .color = DrawColor::rgb(0.8, 0.2, 0.1), .bold = true, .y_down = true};
  TextboxInstance inner = outer;
  inner.color = DrawColor::rgb(1, 0.9, 0.3);
  inner.glyph_inset_px = 2;
  batch.clear();
  batch.add(outer);
  batch.add(inner);
  // Each group is drawn with its own atlas and blends over the groups before it, so the inner
  // shell shows on top only when its group comes second.
  for (const TextGroup& g : batch.group_by_atlas()) {
    TextBuild build = batch.build_for_atlas(g.key, g.boxes);
    draw_vertices(canvas, *g.atlas, build.vertices);
  }
  EXPECT_TRUE(canvas.write("text_sample.png"));
}

}  // namespace
}  // namespace morlo::engine
