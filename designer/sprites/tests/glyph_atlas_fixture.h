// designer/sprites/tests/glyph_atlas_fixture.h — a synthetic font atlas with one fixed advance, so
// text layout is checked in exact numbers without depending on a font file.
#pragma once

#include <vector>

#include "shared_engine/glyph_atlas.h"

namespace morlo::sprites::fixtures {

// Every character 6 ink columns wide starting 1 pixel right of the pen and 10 rows high, ascent 10,
// descent 3 unless given (so a line 15 high), advance `advance`; the space has no ink.
inline engine::FontAtlasData fixed_advance_atlas(float advance = 8, int pixel_size = 12, float ascent = 10,
                                                  float descent = 3) {
  std::vector<engine::detail::RasterGlyph> glyphs(engine::ATLAS_CHAR_COUNT);
  for (int i = 0; i < engine::ATLAS_CHAR_COUNT; ++i) {
    engine::detail::RasterGlyph& g = glyphs[static_cast<std::size_t>(i)];
    g.advance = advance;
    if (engine::ATLAS_CHARS[static_cast<std::size_t>(i)] == U' ') continue;
    g.left = 1;
    g.top = 10;
    g.width = 6;
    g.rows = 10;
    g.coverage.assign(60, 255);
  }
  return engine::detail::pack_glyph_atlas(glyphs, ascent, descent, pixel_size, 2);
}

}  // namespace morlo::sprites::fixtures
