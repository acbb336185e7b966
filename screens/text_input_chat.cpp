// screens/text_input_chat.cpp — the chat draft of the text fields: word wrapping with shown hyphens,
// the three-line view that keeps the caret's line in sight, and its wheel and scrollbar.
#include <utf8proc.h>

#include <algorithm>
#include <cmath>
#include <exception>

#include "common/numbers.h"
#include "common/utf8.h"
#include "designer/scene/list_layout.h"
#include "screens/text_input.h"

namespace morlo::screens {
namespace {

constexpr const char* CHAT_FONT = "arial";
constexpr double CHAT_FONT_SIZE = 16;
constexpr double CHAT_PAD_X = 10;
constexpr double CHAT_PAD_Y = 10;
constexpr double CHAT_LINE_H = 20;
constexpr int CHAT_VISIBLE_LINES = 3;
// Taken off the wrap width whether or not the bar is showing, so lines do not rewrap at the moment
// a fourth line brings the bar up.
constexpr double CHAT_SCROLL_GUTTER = 14;
constexpr engine::Color CHAT_TEXT{0.08, 0.08, 0.1, 1};
constexpr engine::Color TRACK_COLOR{0.55, 0.55, 0.58, 1};
constexpr engine::Color THUMB_COLOR{0.12, 0.12, 0.14, 1};

// Plain Latin vowels only, with y among them. An accented vowel is therefore a letter but not a
// vowel, and the break rules below treat it as a consonant.
bool is_vowel(char32_t c) {
  switch (c) {
    case U'a': case U'e': case U'i': case U'o': case U'u': case U'y':
    case U'A': case U'E': case U'I': case U'O': case U'U': case U'Y':
      return true;
    default:
      return false;
  }
}

using detail::is_letter;

double chat_width(std::string_view text) {
  if (text.empty()) return 0;
  try {
    return scene::measure_text_width(text, CHAT_FONT, CHAT_FONT_SIZE, false);
  } catch (const std::exception&) {
    // Without a font measure the width is estimated per code point, not per byte: 10 characters
    // give 10 x 16 x 0.55 = 88.
    return static_cast<double>(utf8_length(text)) * CHAT_FONT_SIZE * 0.55;
  }
}

double u32_width(const WidthFn& width, std::u32string_view text) { return width(utf8_encode(text)); }

}  // namespace

namespace detail {

bool is_letter(char32_t c) {
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL: case UTF8PROC_CATEGORY_LT: case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
      return true;
    default:
      return false;
  }
}

// Decides whether a long token gets hyphens when it is split. It counts letters only and wants at
// least four with a vowel among them; from six letters on it also wants three different ones, case
// ignored. "hahaha" has only h and a, so it is cut without hyphens.
bool looks_like_word(std::u32string_view word) {
  std::u32string letters;
  for (char32_t c : word)
    if (is_letter(c)) letters.push_back(c);
  if (letters.size() < 4) return false;
  if (letters.size() >= 6) {
    std::u32string distinct;
    for (char32_t c : letters) {
      const auto lower = static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
      if (distinct.find(lower) == std::u32string::npos) distinct.push_back(lower);
    }
    if (distinct.size() <= 2) return false;
  }
  return std::any_of(letters.begin(), letters.end(), is_vowel);
}

// An index i means a break before word[i]. The loop bound leaves at least three code points after
// each break, and the indexes come out ascending, which break_long_token relies on. "banana" gives
// 2 and 3: "ba-nana" and "ban-ana".
std::vector<std::size_t> hyphen_break_indexes(std::u32string_view word) {
  std::vector<std::size_t> out;
  if (word.size() < 4) return out;
  for (std::size_t i = 1; i + 3 <= word.size(); ++i) {
    const char32_t a = word[i - 1];
    const char32_t b = word[i];
    const bool vowel_after = std::any_of(word.begin() + static_cast<std::ptrdiff_t>(i) + 1, word.end(), is_vowel);
    // A vowel followed by a consonant breaks only if another vowel comes later, so the tail is
    // never left without one.
    if (is_vowel(a) && is_letter(b) && !is_vowel(b) && vowel_after) {
      out.push_back(i);
    } else if (is_letter(a) && !is_vowel(a) && is_vowel(b) && i >= 2) {
      out.push_back(i);
    }
  }
  return out;
}

// Binary search for the longest prefix within max_w, which expects the width to grow with the
// length. Ten glyphs of 8 in a width of 50 try 5, 8, 6, 7 and settle on 6. Non-empty text yields
// at least 1 even when that one glyph is too wide; only empty text yields 0.
std::size_t fit_prefix(std::u32string_view text, double max_w, const WidthFn& width) {
  if (text.empty() || u32_width(width, text) <= max_w) return text.size();
  std::size_t lo = 1, hi = text.size(), best = 1;
  while (lo <= hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (u32_width(width, text.substr(0, mid)) <= max_w) {
      best = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return best;
}

// Cuts a token wider than a line into pieces whose spans are shifted by start into draft
// positions. An added "-" is in the text but not in the span. With glyphs and hyphen 10 wide and
// max_w 40, "banana" becomes "ban-" over [0, 3) and "ana" over [3, 6).
std::vector<WrappedLine> break_long_token(std::u32string_view word, std::size_t start, double max_w,
                                          const WidthFn& width) {
  std::vector<WrappedLine> out;
  const bool hyphenate = looks_like_word(word);
  const std::vector<std::size_t> breaks = hyphenate ? hyphen_break_indexes(word) : std::vector<std::size_t>{};
  const double hyphen_w = width("-");
  std::size_t pos = 0;
  while (pos < word.size()) {
    const std::u32string_view rest = word.substr(pos);
    if (u32_width(width, rest) <= max_w) {
      out.push_back({start + pos, start + word.size(), utf8_encode(rest)});
      break;
    }
    if (hyphenate) {
      bool taken = false;
      // Tried from the last break back, so the first chunk that fits with its hyphen is the
      // longest; breaks at or before pos are already used up.
      for (auto it = breaks.rbegin(); it != breaks.rend(); ++it) {
        if (*it <= pos) break;
        const std::string chunk = utf8_encode(word.substr(pos, *it - pos));
        if (width(chunk + "-") <= max_w) {
          out.push_back({start + pos, start + *it, chunk + "-"});
          pos = *it;
          taken = true;
          break;
        }
      }
      if (taken) continue;
      const std::size_t k = fit_prefix(rest, max_w - hyphen_w, width);
      // A single remaining glyph wider than the line fails this test and goes to the plain cut
      // below, so no hyphen is added after the end of the token.
      if (k >= 1 && k < rest.size()) {
        out.push_back({start + pos, start + pos + k, utf8_encode(rest.substr(0, k)) + "-"});
        pos += k;
        continue;
      }
    }
    // Each pass takes at least one code point, however narrow the line, which is what ends the
    // loop.
    const std::size_t k = std::max<std::size_t>(1, fit_prefix(rest, max_w, width));
    out.push_back({start + pos, start + pos + k, utf8_encode(rest.substr(0, k))});
    pos += k;
  }
  return out;
}

}  // namespace detail

// Walks alternating runs of spaces and non-spaces, and only U+0020 separates. Spaces that start a
// line or do not fit are dropped from the text, so spans can leave gaps: with glyphs 10 wide and
// max_w 50, "hello world" gives [0, 5) and [6, 11), and position 5 belongs to the space.
std::vector<WrappedLine> wrap_chat_lines(std::string_view text, double max_w, const WidthFn& width_in) {
  const WidthFn width = width_in ? width_in : WidthFn(chat_width);
  if (text.empty()) return {WrappedLine{}};
  const std::u32string all = utf8_decode(text);
  std::vector<WrappedLine> lines;
  std::u32string cur;
  std::size_t cur_start = 0, cur_end = 0;
  const auto emit = [&] {
    // An empty line is added only when there is no other, so a draft of nothing but spaces still
    // yields one line for the caret.
    if (!cur.empty() || lines.empty()) lines.push_back({cur_start, std::max(cur_start, cur_end), utf8_encode(cur)});
    cur.clear();
  };
  std::size_t i = 0;
  while (i < all.size()) {
    const bool space = all[i] == U' ';
    std::size_t j = i;
    while (j < all.size() && (all[j] == U' ') == space) ++j;
    const std::u32string_view run(all.data() + i, j - i);
    if (space) {
      if (cur.empty()) {
        cur_start = cur_end = j;
      } else if (u32_width(width, cur + std::u32string(run)) <= max_w) {
        cur += run;
        cur_end = j;
      } else {
        emit();
        cur_start = cur_end = j;
      }
    } else if (!cur.empty() && u32_width(width, cur + std::u32string(run)) <= max_w) {
      cur += run;
      cur_end = j;
    } else {
      if (!cur.empty()) emit();
      if (u32_width(width, run) <= max_w) {
        cur = run;
        cur_start = i;
        cur_end = j;
      } else {
        std::vector<WrappedLine> pieces = detail::break_long_token(run, i, max_w, width);
        // The last piece stays open as the current line so that following text can join it. It
        // never carries an added hyphen, so its text still matches its span.
        for (std::size_t k = 0; k + 1 < pieces.size(); ++k) lines.push_back(std::move(pieces[k]));
        cur = utf8_decode(pieces.back().text);
        cur_start = pieces.back().start;
        cur_end = pieces.back().end;
      }
    }
    i = j;
  }
  emit();
  return lines;
}

const std::vector<WrappedLine>& TextInput::chat_draft_lines(double max_w) {
  static const std::string none;
  const auto it = values_.find(std::string_view("chat_draft"));
  const std::string& draft = it == values_.end() ? none : it->second;
  // The cache is keyed by width and draft_rev_, not by the text, so a write to the draft that
  // leaves draft_rev_ alone would keep the old wrap. The returned reference holds its content only
  // until the next rewrap.
  if (max_w != wrap_width_ || draft_rev_ != wrap_rev_) {
    wrap_lines_ = wrap_chat_lines(draft, max_w);
    wrap_rev_ = draft_rev_;
    wrap_width_ = max_w;
    wrap_len_ = utf8_length(draft);
  }
  return wrap_lines_;
}

namespace {
// The line that holds the caret: the first ending at or after it, else the last.
std::size_t caret_line(const std::vector<WrappedLine>& lines, std::size_t caret) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].end >= caret) return i;
  // Reached when trailing spaces were dropped: "hello " in a five-glyph line ends at 5 while the
  // caret may stand at 6.
  return lines.size() - 1;
}
}  // namespace

void TextInput::draw_chat_draft(engine::DrawApi& renderer, const EditorObject& o, bool caret_on) {
  const double w = o.rect_w > 0 ? o.rect_w : (o.box_width > 0 ? o.box_width : 200);
  const double h = o.rect_h > 0 ? o.rect_h : (o.box_height > 0 ? o.box_height : 40);
  const double x0 = o.x - w / 2;
  const double y0 = o.y - h / 2;
  const double tx = x0 + CHAT_PAD_X;
  const double ty = y0 + CHAT_PAD_Y;
  // A box 200 wide leaves 200 - 20 - 14 - 4 = 162 for text; the floor of 40 keeps a very narrow
  // box wrapping at a usable width.
  const double max_w = std::max(40.0, w - 2 * CHAT_PAD_X - CHAT_SCROLL_GUTTER - 4);
  text_left_.insert_or_assign("chat_draft", tx);
  const std::vector<WrappedLine>& lines = chat_draft_lines(max_w);
  const int max_scroll = std::max(0, static_cast<int>(lines.size()) - CHAT_VISIBLE_LINES);
  const bool focused = focused_ && *focused_ == "chat_draft";
  const std::size_t n = wrap_len_;
  if (focused) {
    caret_ = std::clamp(caret_, 0, static_cast<int>(n));  // n is the draft's length, kept with its wrap
    const auto caret = static_cast<std::size_t>(caret_);
    // With the caret at the end the view sticks to the bottom as the draft grows, unless the user
    // has scrolled up, which clears the follow flag and leaves the view where it is.
    if (caret == n && chat_draft_follow_end_) {
      chat_draft_scroll_ = max_scroll;
    } else if (caret < n) {
      std::size_t li = lines.size();
      for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].end >= caret) {
          li = i;
          break;
        }
      // No line ends at or after the caret, as among several dropped trailing spaces, so the last
      // line that starts before it is used.
      if (li == lines.size()) {
        li = 0;
        for (std::size_t i = 0; i < lines.size(); ++i)
          if (lines[i].start <= caret) li = i;
      }
      const int line = static_cast<int>(li);
      if (line < chat_draft_scroll_) {
        chat_draft_scroll_ = line;
      } else if (line > chat_draft_scroll_ + CHAT_VISIBLE_LINES - 1) {
        chat_draft_scroll_ = line - (CHAT_VISIBLE_LINES - 1);
        chat_draft_follow_end_ = chat_draft_scroll_ >= max_scroll;
      }
    }
  }
  // The draft may have shrunk since the last frame. Ending up at the bottom by any route,
  // including a draft that fits whole, turns following back on.
  chat_draft_scroll_ = std::clamp(chat_draft_scroll_, 0, max_scroll);
  if (chat_draft_scroll_ == max_scroll) chat_draft_follow_end_ = true;

  // One set of options for every line, set up on the first drawn line; a line only moves it (a
  // copy per line, with its strings, would cost more than the rest of a steady draft's frame).
  if (!chat_line_options_.anchor) {
    chat_line_options_.font_type = CHAT_FONT;
    chat_line_options_.font_size = CHAT_FONT_SIZE;
    chat_line_options_.color = CHAT_TEXT;
    chat_line_options_.y_down = true;
    chat_line_options_.anchor = "top_left";
  }
  for (int row = 0; row < CHAT_VISIBLE_LINES; ++row) {
    const std::size_t li = static_cast<std::size_t>(chat_draft_scroll_ + row);
    if (li >= lines.size() || lines[li].text.empty()) continue;
    try {
      chat_line_options_.position = {tx, ty + row * CHAT_LINE_H, 0};
      renderer.draw_textbox(lines[li].text, chat_line_options_);
    } catch (const std::exception&) {
    }
  }

  ChatDraftGeom g;
  g.max_scroll = max_scroll;
  g.panel_x0 = x0;
  g.panel_y0 = y0;
  g.panel_w = w;
  g.panel_h = h;
  if (max_scroll > 0) {
    const double track_h = CHAT_LINE_H * CHAT_VISIBLE_LINES;
    g.has_bar = true;
    g.track_x = x0 + w - 9;
    g.track_y0 = ty;
    g.track_y1 = ty + track_h;
    g.track_h = track_h;
    // The thumb's share of the track is the visible share of the lines. Six lines give 60 x 3 / 6
    // = 30, and at scroll 1 of 3 its centre is 15 + 10 = 25 below the track's top. From 12 lines
    // on the minimum of 16 applies.
    g.thumb_h = std::max(16.0, track_h * CHAT_VISIBLE_LINES / static_cast<double>(lines.size()));
    g.thumb_cy = ty + g.thumb_h / 2 +
                 (static_cast<double>(chat_draft_scroll_) / max_scroll) * std::max(1.0, track_h - g.thumb_h);
    try {
      // Kept from frame to frame like the line options; only their place and length change.
      chat_bar_track_.color = TRACK_COLOR;
      chat_bar_track_.center = engine::Vec3{g.track_x, ty + track_h / 2, 0};
      chat_bar_track_.lengths = engine::RectLengths{10, track_h};
      chat_bar_track_.corner_radius = 2;
      renderer.draw_rectangle(chat_bar_track_);
      chat_bar_thumb_.color = THUMB_COLOR;
      chat_bar_thumb_.center = engine::Vec3{g.track_x, g.thumb_cy, 0};
      chat_bar_thumb_.lengths = engine::RectLengths{8, g.thumb_h};
      chat_bar_thumb_.corner_radius = 2;
      renderer.draw_rectangle(chat_bar_thumb_);
    } catch (const std::exception&) {
    }
  }
  // Stored even without a bar, so that the wheel and scrollbar handlers read max_scroll 0 and
  // decline the input.
  chat_draft_geom_ = g;

  if (focused && caret_on) {
    const auto caret = static_cast<std::size_t>(caret_);
    const std::size_t li = caret_line(lines, caret);
    const WrappedLine& line = lines[li];
    const std::size_t src_len = line.end - line.start;
    // A caret among spaces dropped before this line lies ahead of line.start and is drawn at
    // column 0; one past the line's end is held at its end.
    const std::size_t col = std::min(caret >= line.start ? caret - line.start : 0, src_len);
    // At the end of a split word the caret goes after the added hyphen. The length comparison
    // tells that hyphen from a typed one, which is part of the span.
    const bool shown_hyphen =
        col == src_len && !line.text.empty() && line.text.back() == '-' && utf8_length(line.text) > src_len;
    const std::string_view prefix =
        shown_hyphen ? std::string_view(line.text)
                     : std::string_view(line.text).substr(0, utf8_byte_offset(line.text, col));
    // The prefix is measured again only when it changes, so a resting caret costs no measuring.
    if (prefix != caret_prefix_) {
      caret_prefix_.assign(prefix);
      caret_prefix_w_ = chat_width(prefix);
    }
    const int row = static_cast<int>(li) - chat_draft_scroll_;
    if (row >= 0 && row < CHAT_VISIBLE_LINES) {
      try {
        engine::RectangleOptions r;
        r.color = CHAT_TEXT;
        r.transparency = 1;
        r.center = engine::Vec3{tx + caret_prefix_w_ + 1 + 1, ty + row * CHAT_LINE_H + 10, 0};
        r.lengths = engine::RectLengths{2, std::min(CHAT_LINE_H * 0.85, CHAT_FONT_SIZE * 1.1)};
        renderer.draw_rectangle(r);
      } catch (const std::exception&) {
      }
    }
  }
}

// Moves by delta lines within the limits of the last drawn draft. Leaving the bottom stops the
// following, or the next draw would snap the view back; returning to it resumes it. False means
// there was nothing to scroll.
bool TextInput::scroll_chat_draft(int delta) {
  if (!chat_draft_geom_ || chat_draft_geom_->max_scroll <= 0) return false;
  chat_draft_scroll_ = std::clamp(chat_draft_scroll_ + delta, 0, chat_draft_geom_->max_scroll);
  chat_draft_follow_end_ = chat_draft_scroll_ == chat_draft_geom_->max_scroll;
  return true;
}

// Needs chat_draft_geom_ to be set; both callers check it first. The fraction is clamped, so a
// pointer beyond the track gives the first or last position.
void TextInput::scroll_to_fraction(double fraction) {
  const ChatDraftGeom& g = *chat_draft_geom_;
  chat_draft_scroll_ = static_cast<int>(round_half_even(std::clamp(fraction, 0.0, 1.0) * g.max_scroll));
  chat_draft_follow_end_ = chat_draft_scroll_ >= g.max_scroll;
}

// The hit area reaches 10 to each side of the track's centre line and 2 past its ends. A press on
// the thumb starts a drag; one elsewhere on the track jumps there without starting one.
bool TextInput::chat_draft_scrollbar_press(double sx, double sy) {
  if (!chat_draft_geom_ || chat_draft_geom_->max_scroll <= 0) return false;
  const ChatDraftGeom& g = *chat_draft_geom_;
  if (std::abs(sx - g.track_x) > 10 || sy < g.track_y0 - 2 || sy > g.track_y1 + 2) return false;
  if (std::abs(sy - g.thumb_cy) <= g.thumb_h / 2 + 2) {
    chat_draft_drag_ = true;
    // The grab point is kept as a distance from the thumb's top, so the thumb does not jump under
    // the pointer when the drag begins.
    chat_draft_grab_ = sy - (g.thumb_cy - g.thumb_h / 2);
    return true;
  }
  // Centres the thumb on the press: 35 down a track of 60 with a thumb of 30 gives (35 - 15) / 30,
  // two thirds of the range, so scroll 2 of 3.
  scroll_to_fraction((sy - g.track_y0 - g.thumb_h / 2) / std::max(1.0, g.track_h - g.thumb_h));
  return true;
}

bool TextInput::chat_draft_scrollbar_drag(double sx, double sy) {
  if (!chat_draft_drag_) return false;
  // A held drag still claims the pointer when the draft has become too short to scroll.
  if (!chat_draft_geom_ || chat_draft_geom_->max_scroll <= 0) return true;
  const ChatDraftGeom& g = *chat_draft_geom_;
  // Only the height counts, so the pointer may wander sideways off the bar during a drag.
  scroll_to_fraction((sy - chat_draft_grab_ - g.track_y0) / std::max(1.0, g.track_h - g.thumb_h));
  return true;
}

}  // namespace morlo::screens
