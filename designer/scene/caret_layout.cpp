// designer/scene/caret_layout.cpp — pen layout of caret slots and ink, matching the text batch.
#include "designer/scene/caret_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/utf8.h"
#include "shared_engine/font_registry.h"

namespace morlo::scene {

namespace {

struct Slot {
  double x = 0;
  int line = 0;
};

struct LineBox {
  bool has_ink = false;
  double min_y = 0, max_y = 0;
};

// The caret slots (length + 1) and the ink of a text, before the anchor shift.
struct PenLayout {
  // Never empty after pen_layout, since even an empty text has the slot at its start; clamp_index
  // and widest_caret_x depend on that.
  std::vector<Slot> slots;
  engine::InkBounds bounds;
  std::vector<LineBox> lines;
  double pitch = 0;
  double scale = 1;
  // The anchor point in pen coordinates; subtracting it turns a slot or a box into an
  // anchor-relative one.
  double origin_x = 0, origin_y = 0;
  bool y_down = true;

  double baseline(int line) const { return y_down ? line * pitch : -line * pitch; }
};

bool is_top_left(std::string_view anchor) {
  if (anchor.size() != 8) return false;
  std::string lower(anchor);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower == "top_left";
}

// `hold` shares ownership of a memoised atlas, so it must live as long as the raw pointer is used.
// An atlas given in the options is only borrowed and leaves `hold` untouched.
const engine::FontAtlasData* atlas_for(const CaretOptions& o, engine::AtlasPtr& hold) {
  if (o.atlas) return o.atlas;
  hold = get_atlas(o.font_type, o.bold);
  return hold.get();
}

PenLayout pen_layout(std::string_view text, double font_size, const CaretOptions& o) {
  PenLayout out;
  out.y_down = o.y_down;
  const std::u32string chars = utf8_decode(text);
  engine::AtlasPtr hold;
  const engine::FontAtlasData* atlas = atlas_for(o, hold);
  out.slots.reserve(chars.size() + 1);

  // The ascent is a divisor below, so a zero or negative one takes the fallback just as a missing
  // atlas does.
  if (!atlas || atlas->ascent <= 0) {
    // Without glyph metrics a caret still moves in even character cells.
    const double cell = std::max(6.0, 0.55 * font_size);
    // The inclusive bound adds the slot after the last character. At font size 20 a cell is 11
    // wide, so slot 3 lies at 33.
    for (std::size_t i = 0; i <= chars.size(); ++i) out.slots.push_back({static_cast<double>(i) * cell, 0});
    out.bounds = {0, 0, static_cast<double>(chars.size()) * cell, font_size};
    out.lines.push_back({});
    out.pitch = font_size;
  } else {
    // The font size is matched to the atlas ascent: with an ascent of 50 and a size of 25, every
    // atlas measure is halved.
    const double scale = font_size / atlas->ascent;
    out.scale = scale;
    out.pitch = atlas->line_height * scale;
    out.lines.push_back({});
    int line = 0;
    double pen = 0, widest = 0;
    bool any_ink = false;
    // An inside-out box, so the first glyph replaces all four edges. It must not be used unless a
    // glyph was seen, which `any_ink` tracks.
    engine::InkBounds b{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    out.slots.push_back({0, 0});
    for (char32_t c : chars) {
      if (c == U'\n') {
        widest = std::max(widest, pen);
        ++line;
        pen = 0;
        out.lines.push_back({});
        out.slots.push_back({0, line});
        continue;
      }
      const engine::GlyphInfo* g = atlas->glyph_or_fallback(c);
      // Blanks and characters without a glyph move the pen but add no ink. With no glyph to give
      // an advance, the step is 0.35 of the font size, 7 at size 20.
      if (c == U' ' || !g) {
        pen += g ? g->advance * scale : 0.35 * font_size;
        out.slots.push_back({pen, line});
        continue;
      }
      const double base = out.baseline(line);
      const double x0 = pen + g->bearing_x * scale, x1 = x0 + g->width * scale;
      double y0, y1;
      // `top` counts upward from the baseline and `bottom` downward, so the signs swap with the
      // axis. Scaled values of 12 and 3 on baseline 0 give -12..3 with y down and -3..12 with y
      // up.
      if (o.y_down) {
        y0 = base - g->top * scale;
        y1 = base + g->bottom * scale;
      } else {
        y0 = base - g->bottom * scale;
        y1 = base + g->top * scale;
      }
      b.min_x = std::min(b.min_x, x0);
      b.max_x = std::max(b.max_x, x1);
      b.min_y = std::min(b.min_y, y0);
      b.max_y = std::max(b.max_y, y1);
      LineBox& lb = out.lines.back();
      // The first glyph sets the span instead of widening it; otherwise the default zeros would
      // pull y = 0 into the ink of every line.
      lb.min_y = lb.has_ink ? std::min(lb.min_y, y0) : y0;
      lb.max_y = lb.has_ink ? std::max(lb.max_y, y1) : y1;
      lb.has_ink = true;
      any_ink = true;
      pen += g->advance * scale;
      out.slots.push_back({pen, line});
    }
    widest = std::max(widest, pen);
    if (any_ink) {
      out.bounds = b;
    } else {
      // Text without ink gets a box from its advances and line count, so it still has an anchor.
      // Two blank lines at size 20 and pitch 24 span 0..44 with y down and -24..20 with y up.
      const double extra = line * out.pitch;
      out.bounds = {0, o.y_down ? 0.0 : -extra, widest, o.y_down ? font_size + extra : font_size};
    }
  }

  if (is_top_left(o.anchor)) {
    out.origin_x = out.bounds.min_x;
    out.origin_y = o.y_down ? out.bounds.min_y : out.bounds.max_y;
  } else {
    out.origin_x = 0.5 * (out.bounds.min_x + out.bounds.max_x);
    out.origin_y = 0.5 * (out.bounds.min_y + out.bounds.max_y);
  }
  return out;
}

std::size_t clamp_index(long long cursor, std::size_t slots) {
  // Negative cursors are caught before the cast, which would turn them into huge indices and
  // select the last slot.
  if (cursor < 0) return 0;
  return std::min(static_cast<std::size_t>(cursor), slots - 1);
}

}  // namespace

engine::AtlasPtr get_atlas(std::string_view font_type, bool bold) {
  static std::map<std::pair<std::string, bool>, engine::AtlasPtr> memo;
  auto key = std::make_pair(engine::normalize_font_id(font_type), bold);
  if (auto it = memo.find(key); it != memo.end()) return it->second;
  engine::AtlasPtr atlas;
  try {
    atlas = engine::build_font_atlas(font_type, bold);
  } catch (const std::exception&) {
    atlas = nullptr;
  }
  memo.emplace(std::move(key), atlas);
  return atlas;
}

double caret_local_x(std::string_view text, long long cursor, double font_size, const CaretOptions& options) {
  return caret_local_place(text, cursor, font_size, options).x;
}

CaretPlace caret_local_place(std::string_view text, long long cursor, double font_size, const CaretOptions& options) {
  PenLayout l = pen_layout(text, font_size, options);
  const Slot& s = l.slots[clamp_index(cursor, l.slots.size())];
  return {.x = s.x - l.origin_x, .baseline_y = l.baseline(s.line) - l.origin_y, .line = s.line};
}

engine::InkBounds text_ink_bounds_local(std::string_view text, double font_size, const CaretOptions& options) {
  PenLayout l = pen_layout(text, font_size, options);
  return {l.bounds.min_x - l.origin_x, l.bounds.min_y - l.origin_y, l.bounds.max_x - l.origin_x,
          l.bounds.max_y - l.origin_y};
}

std::size_t cursor_index_from_local_x(std::string_view text, double local_x, double font_size,
                                      const CaretOptions& options) {
  PenLayout l = pen_layout(text, font_size, options);
  std::size_t best = 0;
  double best_d = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < l.slots.size(); ++i) {
    const double d = std::abs(local_x - (l.slots[i].x - l.origin_x));
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

std::size_t cursor_index_from_local_point(std::string_view text, double local_x, double local_y, double font_size,
                                          const CaretOptions& options) {
  PenLayout l = pen_layout(text, font_size, options);
  const int lines = static_cast<int>(l.lines.size());
  // The middle of a line: half the font size (about half a capital) above its baseline.
  int line = 0;
  double line_d = std::numeric_limits<double>::infinity();
  for (int i = 0; i < lines; ++i) {
    const double middle = l.baseline(i) - l.origin_y + (options.y_down ? -0.5 : 0.5) * font_size;
    const double d = std::abs(local_y - middle);
    if (d < line_d) {
      line_d = d;
      line = i;
    }
  }
  std::size_t best = 0;
  double best_d = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < l.slots.size(); ++i) {
    // Every line has at least the slot at its start, so an empty line can still be hit.
    if (l.slots[i].line != line) continue;
    const double d = std::abs(local_x - (l.slots[i].x - l.origin_x));
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

double widest_caret_x(std::string_view text, double font_size, const CaretOptions& options) {
  PenLayout l = pen_layout(text, font_size, options);
  double widest = l.slots.front().x;
  // The last slot ends the last line, which need not be the widest, so all slots are compared.
  for (const Slot& s : l.slots) widest = std::max(widest, s.x);
  return widest - l.origin_x;
}

LineMetrics text_line_metrics(std::string_view text, double font_size, const CaretOptions& options) {
  PenLayout l = pen_layout(text, font_size, options);
  // A trailing newline counts as one more, empty line: "a\n" has two.
  return {.lines = static_cast<int>(l.lines.size()), .pitch = l.pitch};
}

LineInk line_ink_local(std::string_view text, int line, double font_size, const CaretOptions& options) {
  PenLayout l = pen_layout(text, font_size, options);
  line = std::clamp(line, 0, static_cast<int>(l.lines.size()) - 1);
  const LineBox& lb = l.lines[line];
  LineInk out{.has_ink = lb.has_ink, .baseline_y = l.baseline(line) - l.origin_y};
  // A blank line still reports its baseline, while its span keeps the default zeros.
  if (lb.has_ink) {
    out.min_y = lb.min_y - l.origin_y;
    out.max_y = lb.max_y - l.origin_y;
  }
  return out;
}

}  // namespace morlo::scene
