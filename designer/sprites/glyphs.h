// designer/sprites/glyphs.h — the glyph bank of the sprite text: every character of the engine's
// atlas set (ASCII, Latin-1, Latin Extended-A and the system's punctuation) cut once from the engine's font atlas into a one-line-high
// texture of its own in the texture bank, with its pen advance and left bearing. One bank serves
// one colour, one weight and one pixel size.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "designer/sprites/sprites.h"
#include "shared_engine/glyph_atlas.h"

namespace morlo::sprites {

inline constexpr Rgba8 GLYPH_DEFAULT_COLOR{235, 235, 240, 255};

class GlyphBank {
 public:
  // Builds the whole set from the engine's "arial" atlas of that weight at the pixel size.
  explicit GlyphBank(TextureBank& bank, int pixel_size = 13, const Rgba8& color = GLYPH_DEFAULT_COLOR,
                     bool bold = true, std::string key_prefix = "");
  // Builds the whole set from a given atlas, read as rasterised at the bank's pixel size.
  GlyphBank(TextureBank& bank, const engine::FontAtlasData& atlas, int pixel_size, const Rgba8& color, bool bold,
            std::string key_prefix = "");
  // The layout glyphs point into the maps, which a move keeps and a copy would not.
  GlyphBank(const GlyphBank&) = delete;
  GlyphBank& operator=(const GlyphBank&) = delete;
  GlyphBank(GlyphBank&&) = default;
  GlyphBank& operator=(GlyphBank&&) = default;

  TextureBank* bank;
  int pixel_size = 13;
  std::string key_prefix;
  std::map<char32_t, std::string> tex_key;
  std::map<char32_t, float> advance;
  std::map<char32_t, float> bearing_x;
  float line_height = 0;
  float ascent = 0;

  // One character's glyph for layout; null outside the set.
  struct Glyph {
    const std::string* key = nullptr;
    float advance = 0;
    float bearing_x = 0;
    int w = 0, h = 0;
    bool space = false;
  };
  const Glyph* glyph(char32_t c) const;

 private:
  void build(const engine::FontAtlasData& atlas, const Rgba8& color);
  std::array<Glyph, engine::ATLAS_GLYPH_COUNT> glyphs_{};
};

}  // namespace morlo::sprites
