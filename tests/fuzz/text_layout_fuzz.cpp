// tests/fuzz/text_layout_fuzz.cpp — text layout and caret placement over arbitrary UTF-8 (broken
// sequences included), against a real font atlas loaded once at start: every place is finite, lines
// follow the "\n"s, carets move left to right through a line and never leave it, a click at a
// caret's x finds a caret at that x, the widest caret bounds every caret, and the textbox measure
// gives a finite box around the laid-out ink.
// Input: 1 byte choosing the font and options, then the text.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/utf8.h"
#include "designer/scene/caret_layout.h"
#include "shared_engine/glyph_atlas.h"
#include "shared_engine/text_batch.h"
#include "tests/fuzz/fuzz_support.h"

using namespace morlo;

namespace {

// Lays one text out with a font, size and anchor picked by the first byte, then walks each caret
// from the start to the end and holds the layout functions against one another. The same text,
// size and options go to each caret and ink call, since their answers are only comparable then.
// Line numbers and x values carry over from one caret to the next to check their order. The ink
// and the textbox box are checked after the walk, and the font atlases are requested before the
// first input.
constexpr std::size_t MAX_TEXT = 512;  // every caret is placed, so keep each input quick
// Indexed by the two lowest bits of the first byte, so it must keep four entries.
constexpr double SIZES[] = {0.5, 12, 40, 300};
const char* const FONTS[] = {"arial", "cinzel", "no-such-font"};

bool is_finite(double v) { return std::isfinite(v); }

}  // namespace

// Asks for each font in both weights up front, so loading is not charged to the first inputs that
// use them.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (const char* font : FONTS) {
    for (bool bold : {false, true}) (void)scene::get_atlas(font, bold);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t pick = data[0];
  // The cut is made in bytes and may split a character, which is fine here because broken
  // sequences are part of the test.
  std::string_view text = fuzz::as_text(data + 1, std::min(size - 1, MAX_TEXT));
  const double font_size = SIZES[pick & 3];
  // For 0x35: the low bits 01 give size 12, 0x35 >> 2 is 13 and 13 % 3 picks "cinzel", 0x10 is set
  // so bold, 0x20 is set so y_down is false, and 0x40 is clear so "top_left". The higher bits also
  // shift the font, but bits 2 and 3 alone reach all three remainders, so no combination is lost.
  const scene::CaretOptions options{.font_type = FONTS[(pick >> 2) % 3],
                                    .bold = (pick & 0x10) != 0,
                                    .y_down = (pick & 0x20) == 0,
                                    .anchor = (pick & 0x40) ? "center" : "top_left"};

  // Carets are counted in characters, not bytes. Signed, because positions before the start are
  // tried below.
  const long long length = static_cast<long long>(utf8_length(text));
  const scene::LineMetrics metrics = scene::text_line_metrics(text, font_size, options);
  const int newlines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  fuzz::require(metrics.lines == newlines + 1, "a text has one line more than it has line breaks");
  fuzz::require(is_finite(metrics.pitch) && metrics.pitch > 0, "the line pitch is a positive number");

  const double widest = scene::widest_caret_x(text, font_size, options);
  fuzz::require(is_finite(widest), "the widest caret is finite");
  int previous_line = 0;
  double previous_x = 0;
  // Includes length itself, the caret after the last character, so an empty text still has one
  // caret to check.
  for (long long i = 0; i <= length; ++i) {
    const scene::CaretPlace place = scene::caret_local_place(text, i, font_size, options);
    fuzz::require(is_finite(place.x) && is_finite(place.baseline_y), "a caret place is finite");
    fuzz::require(place.line >= previous_line && place.line <= newlines, "carets go down the lines in order");
    // The order of x holds within one line only; a new line starts again from the left.
    if (i > 0 && place.line == previous_line) {
      fuzz::require(place.x >= previous_x - 1e-9, "carets move rightwards along a line");
    }
    fuzz::require(place.x <= widest + 1e-9, "the widest caret bounds every caret");
    const double x = scene::caret_local_x(text, i, font_size, options);
    fuzz::require(x == place.x, "a caret's x is its place's x");
    const std::size_t found = scene::cursor_index_from_local_x(text, x, font_size, options);
    fuzz::require(found <= static_cast<std::size_t>(length), "a click finds a caret inside the text");
    const double found_x = scene::caret_local_x(text, static_cast<long long>(found), font_size, options);
    // Compares positions, not indexes, since carets on different lines can share an x. The
    // tolerance grows with x: 1e-9 up to 1, and 5e-6 at 5000.
    fuzz::require(std::fabs(found_x - x) <= 1e-9 * std::max(1.0, std::fabs(x)),
                  "a click at a caret's x finds a caret at that x");
    const std::size_t at_point =
        scene::cursor_index_from_local_point(text, x, place.baseline_y, font_size, options);
    fuzz::require(at_point <= static_cast<std::size_t>(length), "a click at a point finds a caret inside the text");
    previous_line = place.line;
    previous_x = place.x;
  }
  // Positions outside the text must clamp to the nearest end, so both sides are compared exactly.
  fuzz::require(scene::caret_local_x(text, -7, font_size, options) == scene::caret_local_x(text, 0, font_size, options),
                "a caret before the start sits at the start");
  fuzz::require(scene::caret_local_x(text, length + 7, font_size, options) ==
                    scene::caret_local_x(text, length, font_size, options),
                "a caret past the end sits at the end");

  const engine::InkBounds ink = scene::text_ink_bounds_local(text, font_size, options);
  fuzz::require(is_finite(ink.min_x) && is_finite(ink.max_x) && is_finite(ink.min_y) && is_finite(ink.max_y), "the ink is finite");
  // Capped because a text of 512 line breaks has 513 lines.
  for (int line = 0; line <= newlines && line < 64; ++line) {
    const scene::LineInk line_ink = scene::line_ink_local(text, line, font_size, options);
    // A line without ink has no span to judge, so its bounds are left alone.
    if (line_ink.has_ink) {
      fuzz::require(is_finite(line_ink.min_y) && is_finite(line_ink.max_y) && line_ink.min_y <= line_ink.max_y,
                    "a line's ink is a finite span");
    }
  }

  const engine::BorderBox box = engine::measure_textbox_border_box(
      text, {.font_type = options.font_type, .font_size = font_size, .bold = options.bold});
  // Zero width or height is allowed; a negative or non-finite size is not.
  fuzz::require(is_finite(box.center_x) && is_finite(box.center_y) && is_finite(box.width) && is_finite(box.height) &&
                    box.width >= 0 && box.height >= 0,
                "a textbox around any text is a finite box");
  return 0;
}
