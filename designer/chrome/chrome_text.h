// designer/chrome/chrome_text.h — the chrome's one text measure (the UI font's glyph advances, cached,
// with a fixed estimate when no atlas can be had) and what stands on it: word wrapping, wrapped and
// cut labels, and fitting a text into a width with "...".
//
// Widths add up: the width of a joined text is the sum of its parts' widths, which lets a cut walk
// its prefixes once instead of measuring each of them again.
#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "designer/chrome/chrome_records.h"
#include "shared_engine/glyph_atlas.h"

namespace morlo::chrome {

// The lines of a text filled greedily at the width; a word wider than the width stands alone, never
// split. At least one line, possibly empty.
std::vector<std::string> wrap_by_words(std::string_view text, double font_size, double max_width, bool bold = false);

namespace detail {

// The regular or bold slot: the UI font's atlas, taken once per weight per process; null without one.
const engine::FontAtlasData* ui_atlas(bool bold);

// The advance width in pixels. An empty text measures as one blank.
double text_width(std::string_view text, double font_size, bool bold = false);

// The text cut to the width with "..."; empty at a width of 8 or less.
std::string fit_label(std::string_view text, double max_width, double font_size = 12.0, bool bold = false);

struct WrappedLabel {
  double y_after = 0;
  double height = 0;
  std::vector<std::string> lines;
};
// One top-left label per wrapped line; line_step 0 means 1.15 x the font size.
WrappedLabel append_wrapped_label(ChromeDrawLists& lists, std::string_view text, double x, double y,
                                  double font_size, double max_width,
                                  const model::LayoutColor& color = model::COL_ROW_TEXT, bool bold = false,
                                  double line_step = 0.0);
// One label cut to end by the right limit; never wraps.
void one_line_label(ChromeDrawLists& lists, std::string_view text, double x, double y, double font_size,
                    double right_limit, const model::LayoutColor& color = model::COL_ROW_TEXT, bool bold = false);
// The text wrapped so that no line passes the right limit.
void clip_label(ChromeDrawLists& lists, std::string_view text, double x, double y, double font_size,
                double right_limit, const model::LayoutColor& color = model::COL_ROW_TEXT, bool bold = false);

// The most widths the cache holds before it starts over.
inline constexpr size_t WIDTH_CACHE_LIMIT = 4096;
size_t width_cache_size();

// Puts atlases into the two UI slots (null: a slot with no atlas) and empties the width cache; tests
// install fixed-advance atlases this way.
void set_ui_atlases(engine::AtlasPtr regular, engine::AtlasPtr bold);

// Forgets every process-wide value of the chrome: the UI atlas slots (taken again on next use), the
// width cache, the font choices and the capture flag.
void reset_chrome_process_state();

}  // namespace detail

}  // namespace morlo::chrome
