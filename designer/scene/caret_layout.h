// designer/scene/caret_layout.h — where text carets go: the text laid out with the same atlas, scale,
// bearings, advances and line pitch as the text batch, relative to the same anchor point, so a
// caret drawn at the returned place sits between the drawn glyphs, on the line it belongs to.
#pragma once

#include <cstddef>
#include <string_view>

#include "shared_engine/glyph_atlas.h"
#include "shared_engine/text_batch.h"

namespace morlo::scene {

struct CaretOptions {
  std::string_view font_type = "arial";
  bool bold = false;
  bool y_down = true;
  std::string_view anchor = "top_left";  // or any other value: the ink centre
  const engine::FontAtlasData* atlas = nullptr;  // null: the memoised 64 px atlas of the font
};

// The memoised atlas of (font id lower-cased, bold), or null when it could not be built; a failure
// is remembered for the process and the character-cell layout serves from then on.
engine::AtlasPtr get_atlas(std::string_view font_type = "arial", bool bold = false);

// The caret's x for a code-point index (clamped to 0..length) relative to the anchor point.
double caret_local_x(std::string_view text, long long cursor, double font_size, const CaretOptions& options = {});

// The caret's place: x, the baseline y of its line and the line's number, relative to the anchor.
// A "\n" moves the following caret slots to the start of the next line, one line pitch further
// down the screen, as the text batch draws them.
struct CaretPlace {
  double x = 0;
  double baseline_y = 0;
  int line = 0;
};
CaretPlace caret_local_place(std::string_view text, long long cursor, double font_size,
                             const CaretOptions& options = {});

// The ink of the whole text relative to the anchor point.
engine::InkBounds text_ink_bounds_local(std::string_view text, double font_size, const CaretOptions& options = {});

// The nearest caret index to an x (every slot of every line counts); a click exactly between two
// slots takes the lower index.
std::size_t cursor_index_from_local_x(std::string_view text, double local_x, double font_size,
                                      const CaretOptions& options = {});

// The nearest caret index to a point: the line whose middle is nearest to y, then the nearest slot
// on that line.
std::size_t cursor_index_from_local_point(std::string_view text, double local_x, double local_y, double font_size,
                                          const CaretOptions& options = {});

// The largest caret x of the text (the end of its widest line) relative to the anchor point.
double widest_caret_x(std::string_view text, double font_size, const CaretOptions& options = {});

// The number of lines of a text ("\n" separated) and the pitch between their baselines.
struct LineMetrics {
  int lines = 1;
  double pitch = 0;
};
LineMetrics text_line_metrics(std::string_view text, double font_size, const CaretOptions& options = {});

// The vertical span of one line's ink relative to the anchor point; `has_ink` false for a line of
// blanks (then the span is empty).
struct LineInk {
  bool has_ink = false;
  double min_y = 0, max_y = 0;
  double baseline_y = 0;
};
LineInk line_ink_local(std::string_view text, int line, double font_size, const CaretOptions& options = {});

}  // namespace morlo::scene
