// designer/sprites/text_draw.cpp — laying strings out glyph by glyph.
#include "designer/sprites/text_draw.h"

#include <string>

#include "common/utf8.h"

namespace morlo::sprites {

// Turns UTF-8 text into quads by walking a pen along the decoded characters. Measuring and drawing
// apply the same advances and the same fallback for missing glyphs, so centring relies on the two
// staying in step. Replacing a label means clearing its tag prefix first, then appending.
double string_width(const GlyphBank& glyphs, std::string_view text) {
  double width = 0;
  for (const char32_t c : utf8_decode(text)) {
    const GlyphBank::Glyph* g = glyphs.glyph(c);
    width += g ? g->advance : glyphs.pixel_size / 2.0;
  }
  return width;
}

double append_string(SpriteLists& sprites, const GlyphBank& glyphs, std::string_view text, double x, double y,
                     std::string_view tag_prefix, int layer) {
  double pen = x;
  std::string tag(tag_prefix);
  const std::size_t base = tag.size();
  std::size_t i = 0;
  for (const char32_t c : utf8_decode(text)) {
    const GlyphBank::Glyph* g = glyphs.glyph(c);
    if (g == nullptr) {
      pen += glyphs.pixel_size / 2.0;
    } else {
      if (!g->space) {
        // Cuts the previous number off the reused buffer, so "p:9" becomes "p:10" and not "p:910".
        tag.resize(base);
        tag += std::to_string(i);
        const double gx = pen + g->bearing_x;
        sprites.append(*g->key, gx, y, gx + g->w, y + g->h, layer, tag);
      }
      pen += g->advance;
    }
    // Spaces and missing glyphs count too: "A B" gets tags 0 and 2.
    ++i;
  }
  return pen;
}

double set_string(SpriteLists& sprites, const GlyphBank& glyphs, std::string_view text, double x, double y,
                  std::string_view tag_prefix, int layer) {
  sprites.remove_tag_prefix(tag_prefix);
  return append_string(sprites, glyphs, text, x, y, tag_prefix, layer);
}

void set_string_in_box(SpriteLists& sprites, const GlyphBank& glyphs, std::string_view text, double x0, double y0,
                       double x1, double y1, std::string_view tag_prefix, int layer) {
  sprites.remove_tag_prefix(tag_prefix);
  // Returning after the removal lets empty text clear a label.
  if (text.empty()) return;
  // Text wider than the box overhangs both sides equally.
  const double ox = (x0 + x1) / 2 - string_width(glyphs, text) / 2;
  const double oy = (y0 + y1) / 2 - glyphs.line_height / 2.0;
  append_string(sprites, glyphs, text, ox, oy, tag_prefix, layer);
}

}  // namespace morlo::sprites
