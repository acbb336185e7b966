// screens/chat_view.cpp — the chat's speech bubbles and message scrollbar.
#include "screens/chat_view.h"

#include <algorithm>
#include <cmath>

#include "common/utf8.h"
#include "designer/scene/list_layout.h"

namespace morlo::screens {
namespace {

// Wraps chat messages to the width of a bubble, stacks them upward from the newest and paints
// those in view along with a scrollbar. MessageView::draw derives widths from the area, gets each
// message's lines through lines_of, which rewraps when the text or width changed, and keeps
// heights and offsets in layout_. The scroll position counts messages, not pixels: 0 shows the
// newest and larger values go back in time. draw returns the scrollbar geometry, and msg_jump and
// msg_drag turn pointer positions back into such a position from it, so they need the geometry of
// the latest drawing.
engine::Color col(const Rgb& c) { return engine::color_from_rgb(c); }

// Tests only ASCII characters, so the bytes of a multi-byte UTF-8 character are never taken for a
// space and words are split only between whole characters.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

void filled(engine::DrawApi& r, double x0, double y0, double x1, double y1, const Rgb& c, double radius) {
  r.draw_rectangle({.color = col(c), .fill = true, .corner_0 = engine::Vec3{x0, y0, 0},
                    .corner_3 = engine::Vec3{x1, y1, 0}, .corner_radius = radius});
}

}  // namespace

MsgWidths msg_widths(const MsgArea& a) {
  MsgWidths w;
  w.inner_left = a.x0 + MSG_PAD;
  // The gutter keeps the right-hand bubbles clear of the scrollbar. With x0 = 0 and w = 400 the
  // inner span is 14 to 368, so inner_w is 354, bubble_max 254.88 and line_max 230.88.
  w.inner_right = a.x0 + a.w - MSG_PAD - MSG_GUTTER;
  w.inner_w = std::max(80.0, w.inner_right - w.inner_left);
  w.bubble_max = BUBBLE_MAX_FRAC * w.inner_w;
  w.line_max = std::max(40.0, w.bubble_max - 2 * BUBBLE_PAD_X);
  return w;
}

// Fills lines greedily, word by word. Any run of whitespace, line breaks included, becomes one
// space or a line end, so a message's own line breaks are not kept.
std::vector<std::string> wrap_message(std::string_view text, double max_w, const TextWidthFn& width) {
  std::vector<std::string> lines;
  text = trimmed(text);
  // An empty or blank message still yields one empty line, so it gets a bubble of one line's
  // height.
  if (text.empty()) return {std::string()};
  std::string line;
  bool has_line = false;
  // Cuts a word too wide for a line into lines of its longest fitting prefixes; the rest goes on.
  auto cut = [&](std::string word) {
    while (width(word) > max_w) {
      const std::size_t n = utf8_length(word);
      std::size_t lo = 1, hi = n;  // the longest fitting prefix, at least one character
      while (lo < hi) {
        // Rounding up is what ends the search: with lo = 1 and hi = 2, rounding down would test 1
        // again and never move. For ten characters of width 10 and max_w 45 it settles on 4,
        // giving lines of 4 and 4 and a remainder of 2.
        const std::size_t mid = (lo + hi + 1) / 2;
        if (width(utf8_substr(word, 0, mid)) <= max_w) {
          lo = mid;
        } else {
          hi = mid - 1;
        }
      }
      // A single character wider than the line cannot be cut further; without this exit the loop
      // would never finish.
      if (lo >= n) break;
      lines.push_back(utf8_substr(word, 0, lo));
      word = utf8_substr(word, lo);
    }
    return word;
  };
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_space(text[i])) ++i;
    std::size_t j = i;
    while (j < text.size() && !is_space(text[j])) ++j;
    if (j == i) break;
    const std::string word(text.substr(i, j - i));
    i = j;
    if (!has_line) {
      line = cut(word);
      has_line = true;
      continue;
    }
    std::string joined = line + " " + word;
    if (width(joined) <= max_w) {
      line = std::move(joined);
      continue;
    }
    lines.push_back(std::move(line));
    // The remainder of a cut word stays open as the current line, so the next word may still join
    // it.
    line = cut(word);
  }
  lines.push_back(std::move(line));
  return lines;
}

int msg_jump(const MsgScrollGeom& g, double y, int msg_scroll) {
  // Without steps the thumb fills the track, so a press leaves the position alone.
  if (g.max_scroll <= 0) return msg_scroll;
  const double frac =
      std::clamp((y - g.track_y0 - g.thumb_h / 2) / std::max(1.0, g.track_h - g.thumb_h), 0.0, 1.0);
  // Centres the thumb on the press and inverts the fraction, since the thumb's lowest place means
  // step 0. With track_y0 8, track_h 200, thumb_h 70 and 10 steps, y = 108 gives 65 / 130 = 0.5,
  // hence step 5.
  return static_cast<int>(std::nearbyint((1 - frac) * g.max_scroll));
}

// The grab is the distance from the thumb's top to the pointer, so y - grab is the new top.
int msg_drag(const MsgScrollGeom& g, double y, double grab) {
  const double frac = std::clamp((y - grab - g.track_y0) / std::max(1.0, g.track_h - g.thumb_h), 0.0, 1.0);
  return static_cast<int>(std::nearbyint((1 - frac) * g.max_scroll));
}

MessageView::MessageView(TextWidthFn width) : width_(std::move(width)) {
  line_options_ = {.font_type = "arial", .font_size = MSG_FONT, .color = col(MSG_TEXT_COL), .y_down = true,
                   .anchor = std::string("center")};
}

double MessageView::width(std::string_view text) {
  ++measures_;
  if (width_) return width_(text);
  try {
    return scene::measure_text_width(text, "arial", MSG_FONT);
  } catch (...) {
    // When the font cannot be measured, each character counts as 8.8 wide, so layout goes on with
    // an estimate.
    return 0.55 * MSG_FONT * static_cast<double>(utf8_length(text));
  }
}

// The returned reference points into kept_; a later call with a higher index can reallocate it, so
// don't hold on to it across calls.
const std::vector<std::string>& MessageView::lines_of(std::size_t index, std::string_view text, double max_w,
                                                      double* widest) {
  if (kept_.size() <= index) kept_.resize(index + 1);
  Wrapped& w = kept_[index];
  // A fresh entry has max_w -1, which matches no real line width, so even an empty text is wrapped
  // the first time.
  if (w.max_w != max_w || w.text != text) {
    w.text.assign(text);
    w.max_w = max_w;
    w.lines = wrap_message(text, max_w, [this](std::string_view t) { return width(t); });
    w.widest = 0;
    for (const std::string& line : w.lines) w.widest = std::max(w.widest, line.empty() ? 0.0 : width(line));
  }
  if (widest) *widest = w.widest;
  return w.lines;
}

MsgScrollGeom MessageView::draw(engine::DrawApi& r, const MsgArea& a, const std::vector<services::ChatMessage>& messages,
                                int& msg_scroll, std::uint64_t revision) {
  const MsgWidths widths = msg_widths(a);
  const std::size_t n = messages.size();
  if (revision == 0 || layout_.revision != revision || layout_.n != n || layout_.line_max != widths.line_max) {
    if (kept_.size() > n) kept_.resize(n);
    layout_.revision = revision;
    layout_.n = n;
    layout_.line_max = widths.line_max;
    layout_.heights.resize(n);
    layout_.rise.resize(n);
    layout_.total = 0;
    double rise = 0;
    // Going from the newest down makes the first lines_of call grow kept_ to its full size. Three
    // bubbles 40 high get rises of 0, 65 and 130, and a total of 181.
    for (std::size_t k = n; k-- > 0;) {
      const std::size_t lines = lines_of(k, messages[k].text, widths.line_max, nullptr).size();
      layout_.heights[k] = std::max(BUBBLE_MIN_H, static_cast<double>(lines) * MSG_LINE_H + 2 * BUBBLE_PAD_Y);
      layout_.rise[k] = rise;
      rise += layout_.heights[k] + BUBBLE_TAIL + BUBBLE_GAP;
      layout_.total += layout_.heights[k] + BUBBLE_TAIL;
    }
    if (n) layout_.total += BUBBLE_GAP * static_cast<double>(n - 1);
  }

  int max_step = 0;
  if (n) {
    const double total = layout_.total;
    const double overflow = std::max(0.0, total - (a.h - 2 * MSG_PAD));
    const double average = total / static_cast<double>(n);
    // One step is an average message. A total of 1000 over 20 messages in a band of 400 overflows
    // by 600, which at 50 each makes 12 steps.
    max_step = static_cast<int>(std::nearbyint(overflow / std::max(average, 1.0)));
    msg_scroll = std::clamp(msg_scroll, 0, max_step);
    const double offset = std::min(overflow, msg_scroll * average);

    // Bottom-up from the newest; a bubble's bottom (tail included) rises as its index falls, so the
    // first one in view is found by halving and the walk stops below the band.
    const double newest_bottom = a.y0 + a.h - MSG_PAD + offset;
    const double band_top = a.y0 + MSG_PAD;
    const double band_bottom = a.y0 + a.h - MSG_PAD;
    std::size_t lo = 0, hi = n;
    while (lo < hi) {
      const std::size_t mid = (lo + hi) / 2;
      if (newest_bottom - layout_.rise[mid] < band_top) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    for (std::size_t k = lo; k < n; ++k) {
      const double full_bottom = newest_bottom - layout_.rise[k];
      // A bubble reaching below the band is left out whole rather than cut, with half a unit of
      // slack for rounding. Later ones stand lower still, so the walk can end.
      if (full_bottom > band_bottom + 0.5) break;
      const double b = full_bottom - BUBBLE_TAIL;
      const double top = b - layout_.heights[k];
      if (top >= band_bottom) break;
      const Wrapped& w = kept_[k];
      const double bw = std::max(BUBBLE_MIN_W, w.widest + 2 * BUBBLE_PAD_X);
      const bool self = messages[k].from == "self";
      const double left = self ? widths.inner_right - bw : widths.inner_left;
      const double right = left + bw;
      const Rgb& fill = self ? BUBBLE_SELF : BUBBLE_OTHER;
      filled(r, left, top, right, b, fill, BUBBLE_RADIUS);
      // The tail starts one unit inside the bubble so that no seam shows, and its tip leans to the
      // speaker's side.
      const std::array<engine::Vec3, 3> tail =
          self ? std::array<engine::Vec3, 3>{engine::Vec3{right - 15.4, b - 1, 0}, engine::Vec3{right - 2, b - 1, 0},
                                             engine::Vec3{right - 0.15, b + BUBBLE_TAIL, 0}}
               : std::array<engine::Vec3, 3>{engine::Vec3{left + 2, b - 1, 0}, engine::Vec3{left + 15.4, b - 1, 0},
                                             engine::Vec3{left + 0.15, b + BUBBLE_TAIL, 0}};
      try {
        r.draw_triangle({.color = col(fill), .fill = true, .points = tail});
      } catch (...) {
        const double cx = self ? right - 4 : left + 4;
        filled(r, cx - 5.5, b, cx + 5.5, b + 8.8, fill, 0);
      }
      const double cx = (left + right) / 2;
      for (std::size_t l = 0; l < w.lines.size(); ++l) {
        // An empty line draws nothing but keeps its height, as positions follow the line's index.
        if (w.lines[l].empty()) continue;
        line_options_.position = {cx, top + 21 + MSG_LINE_H * static_cast<double>(l), 0};
        r.draw_textbox(w.lines[l], line_options_);
      }
    }
  } else {
    msg_scroll = 0;
  }

  MsgScrollGeom g;
  g.panel = a;
  g.track_x = a.x0 + a.w - 11;
  g.track_y0 = a.y0 + 8;
  g.track_y1 = a.y0 + a.h - 8;
  g.track_h = std::max(1.0, g.track_y1 - g.track_y0);
  g.max_scroll = max_step;
  filled(r, g.track_x - 7, g.track_y0, g.track_x + 7, g.track_y0 + g.track_h, MSG_TRACK_COL, 3);
  if (max_step == 0) {
    g.thumb_h = g.track_h;
    g.thumb_cy = g.track_y0 + g.track_h / 2;
    return g;
  }
  g.thumb_h = std::max(36.0, 0.35 * g.track_h);
  const double travel = std::max(1.0, g.track_h - g.thumb_h);
  // Step 0 puts the thumb at the bottom and max_step at the top; msg_jump and msg_drag undo this
  // same mapping, so change them together.
  const double frac = 1.0 - static_cast<double>(msg_scroll) / max_step;
  g.thumb_cy = g.track_y0 + g.thumb_h / 2 + frac * travel;
  filled(r, g.track_x - 6, g.thumb_cy - g.thumb_h / 2, g.track_x + 6, g.thumb_cy + g.thumb_h / 2, MSG_THUMB_COL, 3);
  return g;
}

}  // namespace morlo::screens
