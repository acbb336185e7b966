// designer/sprites/glyphs.cpp — cutting the glyph set out of a font atlas into bank textures.
#include "designer/sprites/glyphs.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace morlo::sprites {

namespace {

// Turns a font atlas into one texture per character plus the metrics for laying text out. Both
// constructors settle the key prefix and then call build, which repaints each glyph's coverage in
// the requested colour on a line-high canvas, crops it to its inked columns and adds it to the
// texture bank. The public maps and the glyphs_ array carry the same advances and bearings. The
// array entries borrow their key strings from tex_key, so they are linked last, and glyph can then
// answer without a map search.
std::string default_prefix(int pixel_size, bool bold) { return "g" + std::to_string(pixel_size) + (bold ? "b" : ""); }

}  // namespace

GlyphBank::GlyphBank(TextureBank& bank_, int pixel_size_, const Rgba8& color, bool bold, std::string prefix)
    : bank(&bank_), pixel_size(pixel_size_), key_prefix(prefix.empty() ? default_prefix(pixel_size_, bold) : prefix) {
  const engine::AtlasPtr atlas = engine::build_font_atlas("arial", bold, std::max(1, pixel_size_));
  build(*atlas, color);
}

GlyphBank::GlyphBank(TextureBank& bank_, const engine::FontAtlasData& atlas, int pixel_size_, const Rgba8& color,
                     bool bold, std::string prefix)
    : bank(&bank_), pixel_size(pixel_size_), key_prefix(prefix.empty() ? default_prefix(pixel_size_, bold) : prefix) {
  build(atlas, color);
}

const GlyphBank::Glyph* GlyphBank::glyph(char32_t c) const {
  const int i = engine::atlas_char_index(c);
  // The pointer leads into this object's own array, so it must not be kept past the bank's
  // destruction or a move.
  return i < 0 ? nullptr : &glyphs_[static_cast<std::size_t>(i)];
}

void GlyphBank::build(const engine::FontAtlasData& atlas, const Rgba8& color) {
  const float px = static_cast<float>(pixel_size);
  if (atlas.ascent > 0) {
    ascent = atlas.ascent;
    // An ascent of 12.1 and a descent of 2.8 sum to 14.9, giving a line height of 14 + 2 = 16.
    line_height = std::floor(atlas.ascent + atlas.descent) + 2;
  } else {
    ascent = px;
    line_height = px + 6;
  }
  const int canvas_h = std::max(4, static_cast<int>(line_height));
  // The byte count is checked here because the copy loop below indexes the pixels by width and
  // height alone.
  const bool has_pixels = atlas.width > 0 && atlas.height > 0 &&
                          atlas.rgba.size() >= static_cast<std::size_t>(atlas.width) * atlas.height * 4;
  // Held for the whole cut: the atlas may give its bytes back meanwhile.
  const auto pixels = has_pixels ? atlas.rgba.pixels() : nullptr;

  for (std::size_t i = 0; i < glyphs_.size(); ++i) {
    const char32_t c = engine::atlas_char(static_cast<int>(i));
    const engine::GlyphInfo& g = atlas.glyphs[i];
    float adv = g.advance > 0 && std::isfinite(g.advance) ? g.advance : px / 2;
    if (c == U' ') adv = std::max(adv, 0.35f * px);
    adv = std::max(1.0f, adv);

    // The glyph drawn on a transparent canvas with the left end of its baseline at (0, ascent).
    const int canvas_w = std::max(4, static_cast<int>(adv) + 4);
    std::vector<std::uint8_t> canvas(static_cast<std::size_t>(canvas_w) * canvas_h * 4, 0);
    // This starts as an empty range; if no pixel is painted, max_x stays below min_x and the glyph
    // counts as blank.
    int min_x = canvas_w, max_x = -1;
    if (c != U' ' && has_pixels && g.width > 0 && g.height > 0) {
      const int ink_x = static_cast<int>(std::lround(g.bearing_x));
      // Rows count downwards from the line top, so with an ascent of 12 a glyph reaching 9 above
      // the baseline starts at row 3.
      const int ink_y = static_cast<int>(std::lround(ascent - g.top));
      const int src_x = static_cast<int>(std::lround(g.u0 * atlas.width));
      const int src_y = static_cast<int>(std::lround(g.v0 * atlas.height));
      const int gw = static_cast<int>(std::lround(g.width));
      const int gh = static_cast<int>(std::lround(g.height));
      for (int y = 0; y < gh; ++y) {
        const int cy = ink_y + y, sy = src_y + y;
        if (cy < 0 || cy >= canvas_h || sy < 0 || sy >= atlas.height) continue;
        for (int x = 0; x < gw; ++x) {
          const int cx = ink_x + x, sx = src_x + x;
          // Ink outside the canvas is dropped, including any part left of the pen position.
          if (cx < 0 || cx >= canvas_w || sx < 0 || sx >= atlas.width) continue;
          const int coverage = (*pixels)[(static_cast<std::size_t>(sy) * atlas.width + sx) * 4 + 3];
          // Coverage scales the colour's own alpha: 128 with alpha 128 gives 64. The colour
          // channels are stored unscaled.
          const int alpha = coverage * std::clamp(color[3], 0, 255) / 255;
          if (alpha == 0) continue;
          std::uint8_t* p = &canvas[(static_cast<std::size_t>(cy) * canvas_w + cx) * 4];
          p[0] = static_cast<std::uint8_t>(std::clamp(color[0], 0, 255));
          p[1] = static_cast<std::uint8_t>(std::clamp(color[1], 0, 255));
          p[2] = static_cast<std::uint8_t>(std::clamp(color[2], 0, 255));
          p[3] = static_cast<std::uint8_t>(alpha);
          min_x = std::min(min_x, cx);
          max_x = std::max(max_x, cx);
        }
      }
    }

    Glyph& out = glyphs_[i];
    std::string key = key_prefix + ":" + std::to_string(static_cast<unsigned>(c));
    float bearing = 0;
    int w = 1, h = 1;
    if (max_x < min_x) {
      // Blank characters still get a transparent 1 by 1 texture, so every key names an entry in
      // the bank.
      bank->add_rgba(key, std::vector<std::uint8_t>(4, 0), 1, 1);
    } else {
      // Cropped to the ink's columns, the full line height kept.
      w = max_x - min_x + 1;
      h = canvas_h;
      std::vector<std::uint8_t> cropped(static_cast<std::size_t>(w) * h * 4);
      for (int y = 0; y < h; ++y) {
        std::copy_n(&canvas[(static_cast<std::size_t>(y) * canvas_w + min_x) * 4], static_cast<std::size_t>(w) * 4,
                    &cropped[static_cast<std::size_t>(y) * w * 4]);
      }
      bank->add_rgba(key, std::move(cropped), w, h);
      // The crop removed the empty columns on the left, so the bearing restores them: ink in
      // columns 2 to 7 gives width 6 and bearing 2.
      bearing = static_cast<float>(min_x);
    }
    tex_key[c] = key;
    advance[c] = adv;
    bearing_x[c] = bearing;
    out = Glyph{nullptr, adv, bearing, w, h, c == U' '};
  }
  for (std::size_t i = 0; i < glyphs_.size(); ++i) glyphs_[i].key = &tex_key[engine::atlas_char(static_cast<int>(i))];
}

}  // namespace morlo::sprites
