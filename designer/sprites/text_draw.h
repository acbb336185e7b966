// designer/sprites/text_draw.h — sprite text: strings laid out from a glyph bank as one quad per
// visible character, tagged with the label's prefix and the character's position. A label is
// replaced by drawing it again under the same prefix; every prefix ends with a colon, so one
// label's prefix never begins another's tags.
#pragma once

#include <string_view>

#include "designer/sprites/glyphs.h"
#include "designer/sprites/sprites.h"

namespace morlo::sprites {

// The sum of the advances; a character outside the set counts half the pixel size.
double string_width(const GlyphBank& glyphs, std::string_view text);
// Appends the string with the line's top at y and the pen starting at x; returns the final pen x.
double append_string(SpriteLists& sprites, const GlyphBank& glyphs, std::string_view text, double x, double y,
                     std::string_view tag_prefix, int layer = LAYER_TEXT);
// Removes the prefix's quads, then appends as above.
double set_string(SpriteLists& sprites, const GlyphBank& glyphs, std::string_view text, double x, double y,
                  std::string_view tag_prefix, int layer = LAYER_TEXT);
// Removes the prefix's quads and appends the string centred in the box.
void set_string_in_box(SpriteLists& sprites, const GlyphBank& glyphs, std::string_view text, double x0, double y0,
                       double x1, double y1, std::string_view tag_prefix, int layer = LAYER_TEXT);

}  // namespace morlo::sprites
