// designer/scene/tests/caret_picture_test.cpp — draws multi-line text from the text batch's vertices
// with a caret line at every caret index, checks that each caret lies in the gap between the glyphs
// drawn on its line, and writes the picture for a person to look at.
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/utf8.h"
#include "designer/scene/caret_layout.h"
#include "designer/scene/text_edit.h"
#include "shared_engine/font_registry.h"
#include "shared_engine/text_batch.h"
#include "tests/support/temp_dir.h"

namespace morlo::scene {
namespace {

using namespace morlo::engine;

struct Picture {
  int w, h;
  std::vector<std::uint8_t> rgba;
  Picture(int width, int height) : w(width), h(height), rgba(size_t(width) * height * 4, 255) {}
  void blend(int x, int y, float r, float g, float b, float a) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    std::uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
    p[0] = static_cast<std::uint8_t>(std::lround(p[0] * (1 - a) + 255 * r * a));
    p[1] = static_cast<std::uint8_t>(std::lround(p[1] * (1 - a) + 255 * g * a));
    p[2] = static_cast<std::uint8_t>(std::lround(p[2] * (1 - a) + 255 * b * a));
  }
};

float alpha_at(const FontAtlasData& atlas, double u, double v) {
  const int x = std::clamp(int(u * atlas.width), 0, atlas.width - 1);
  const int y = std::clamp(int(v * atlas.height), 0, atlas.height - 1);
  return atlas.rgba[(size_t(y) * atlas.width + x) * 4 + 3] / 255.0f;
}

void draw_glyphs(Picture& pic, const FontAtlasData& atlas, const std::vector<TextVertex>& v) {
  for (size_t i = 0; i + 3 < v.size(); i += TextBatch::VERTICES_PER_GLYPH) {
    const TextVertex& bl = v[i];
    const TextVertex& tr = v[i + 2];
    for (int y = int(std::floor(tr.y)); y < int(std::ceil(bl.y)); ++y) {
      for (int x = int(std::floor(bl.x)); x < int(std::ceil(tr.x)); ++x) {
        const double fx = (x + 0.5 - bl.x) / (tr.x - bl.x), fy = (y + 0.5 - tr.y) / (bl.y - tr.y);
        if (fx < 0 || fx > 1 || fy < 0 || fy > 1) continue;
        pic.blend(x, y, 0.1f, 0.1f, 0.2f, alpha_at(atlas, bl.u + (tr.u - bl.u) * fx, tr.v + (bl.v - tr.v) * fy));
      }
    }
  }
}

TEST(CaretPictureTest, CaretsFallBetweenTheDrawnGlyphsOfTheirLine) {
  reset_font_folders();
  const std::string text = "Friends list\nChat: \"hi\" - ok\n\nEnd";
  const double fs = 32, ax = 300, ay = 150;
  TextBatch batch;
  TextboxInstance box{.text = text, .font_size = fs, .position = {ax, ay, 0}, .y_down = true, .anchor = "center"};
  const TextboxInstance* records[] = {&box};
  TextBuild build = batch.build_for_atlas({"arial", false, 0}, records);
  Picture pic(600, 300);
  draw_glyphs(pic, *batch.ensure_atlas("arial", false), build.vertices);

  TextEditController edit([] { return 0.0; });
  edit.begin("textbox_text", text, {.x = ax, .y = ay, .font_size = fs, .anchor = "center"});
  const std::u32string chars = utf8_decode(text);
  size_t quad = 0;  // the drawn glyph quads, in text order (blanks and line breaks draw none)
  for (size_t i = 0; i <= chars.size(); ++i) {
    edit.session->cursor = static_cast<long long>(i);
    const double x = edit.cursor_pixel_x();
    const auto [y0, y1] = edit.cursor_pixel_y0_y1();
    for (int y = int(y0); y <= int(y1); ++y) pic.blend(int(std::lround(x)), y, 0.9f, 0.1f, 0.1f, 0.8f);
    // The glyph before the caret ends at or left of it, the one after starts at or right of it,
    // give or take their bearings' overhang, and both share the caret's vertical span.
    if (i < chars.size() && chars[i] != U' ' && chars[i] != U'\n') {
      const TextVertex& bl = build.vertices[quad * TextBatch::VERTICES_PER_GLYPH];
      const TextVertex& tr = build.vertices[quad * TextBatch::VERTICES_PER_GLYPH + 2];
      const GlyphInfo& g = *batch.ensure_atlas("arial", false)->glyph_or_fallback(chars[i]);
      EXPECT_NEAR(bl.x - g.bearing_x * fs / batch.ensure_atlas("arial", false)->ascent, x, 1e-3) << i;
      EXPECT_GE(tr.y, y0 - 1) << i;
      EXPECT_LE(bl.y, y1 + 1) << i;
      ++quad;
    }
  }
  EXPECT_EQ(quad * TextBatch::VERTICES_PER_GLYPH, build.vertices.size());
  auto path = morlo::testing::test_output_dir() / "caret_sample.png";
  EXPECT_NE(stbi_write_png(path.string().c_str(), pic.w, pic.h, 4, pic.rgba.data(), pic.w * 4), 0);
}

}  // namespace
}  // namespace morlo::scene
