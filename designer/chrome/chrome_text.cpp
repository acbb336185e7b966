// designer/chrome/chrome_text.cpp — the cached width measure and the wrapping and cutting labels.
#include "designer/chrome/chrome_text.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "designer/scene/caret_layout.h"

namespace morlo::chrome {

namespace detail {
void reset_font_choices();  // create_rows.cpp
}

namespace {

struct AtlasSlot {
  bool taken = false;
  engine::AtlasPtr atlas{};
};
AtlasSlot g_slots[2];

// (text, size, bold) keys, looked up by view so a warm lookup allocates nothing.
struct WidthKeyView {
  std::string_view text;
  double size;
  bool bold;
};
struct WidthKey {
  std::string text;
  double size;
  bool bold;
};
struct WidthHash {
  using is_transparent = void;
  size_t operator()(const WidthKeyView& k) const noexcept {
    size_t h = std::hash<std::string_view>{}(k.text);
    h ^= std::hash<double>{}(k.size) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h ^ (k.bold ? 0x51ed27u : 0u);
  }
  size_t operator()(const WidthKey& k) const noexcept { return (*this)(WidthKeyView{k.text, k.size, k.bold}); }
};
struct WidthEq {
  using is_transparent = void;
  static WidthKeyView view(const WidthKey& k) { return {k.text, k.size, k.bold}; }
  static WidthKeyView view(const WidthKeyView& k) { return k; }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const noexcept {
    const WidthKeyView x = view(a), y = view(b);
    return x.size == y.size && x.bold == y.bold && x.text == y.text;
  }
};
std::unordered_map<WidthKey, double, WidthHash, WidthEq> g_widths;

// The usable atlas of a weight: none, or one without a positive ascent, gives the fixed estimate.
const engine::FontAtlasData* measuring_atlas(bool bold) {
  const engine::FontAtlasData* a = detail::ui_atlas(bold);
  return a && a->ascent > 0 ? a : nullptr;
}

// One code point's advance at the size; the same rule the whole-text measure sums.
double char_width(const engine::FontAtlasData* atlas, char32_t c, double font_size) {
  if (!atlas) return std::max(6.0, 0.55 * font_size);
  if (c == U'\n') return 0.0;
  const double scale = font_size / atlas->ascent;
  if (const engine::GlyphInfo* g = atlas->glyph_or_fallback(c)) return g->advance * scale;
  return 0.35 * font_size;
}

// The code point at byte i of UTF-8 text, moving i past it; a malformed byte reads as U+FFFD and
// counts as one code point. Decodes in place, so measuring allocates nothing.
char32_t next_code_point(std::string_view s, size_t& i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  const int n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > s.size()) {
    ++i;
    return U'\uFFFD';
  }
  char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k < n; ++k) {
    const unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) {
      ++i;
      return U'\uFFFD';
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  i += n;
  return cp;
}

double measure(std::string_view text, double font_size, bool bold) {
  const engine::FontAtlasData* atlas = measuring_atlas(bold);
  double w = 0.0;
  for (size_t i = 0; i < text.size();) w += char_width(atlas, next_code_point(text, i), font_size);
  return w;
}

}  // namespace

std::vector<std::string> wrap_by_words(std::string_view text, double font_size, double max_width, bool bold) {
  if (max_width <= 1.0) return {std::string(text)};
  std::vector<std::string> lines;
  std::string current;
  size_t i = 0;
  auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (i < text.size()) {
    while (i < text.size() && is_space(text[i])) ++i;
    if (i >= text.size()) break;
    size_t j = i;
    while (j < text.size() && !is_space(text[j])) ++j;
    const std::string_view word = text.substr(i, j - i);
    i = j;
    if (current.empty()) {
      current.assign(word);
      continue;
    }
    std::string joined = current + " " + std::string(word);
    if (detail::text_width(joined, font_size, bold) <= max_width) {
      current = std::move(joined);
    } else {
      lines.push_back(std::move(current));
      current.assign(word);
    }
  }
  if (!current.empty() || lines.empty()) lines.push_back(std::move(current));
  return lines;
}

namespace detail {

const engine::FontAtlasData* ui_atlas(bool bold) {
  AtlasSlot& slot = g_slots[bold ? 1 : 0];
  if (!slot.taken) {
    slot.atlas = scene::get_atlas("arial", bold);
    slot.taken = true;
  }
  return slot.atlas.get();
}

double text_width(std::string_view text, double font_size, bool bold) {
  if (text.empty()) text = " ";
  if (auto it = g_widths.find(WidthKeyView{text, font_size, bold}); it != g_widths.end()) return it->second;
  const double w = measure(text, font_size, bold);
  // Both the atlas and the estimate path obey the bound: labels, typed names and cut prefixes are
  // endless in a long session, and the cache must not grow with them.
  if (g_widths.size() > WIDTH_CACHE_LIMIT) g_widths.clear();
  g_widths.emplace(WidthKey{std::string(text), font_size, bold}, w);
  return w;
}

size_t width_cache_size() { return g_widths.size(); }

std::string fit_label(std::string_view text, double max_width, double font_size, bool bold) {
  if (max_width <= 8.0) return {};
  if (text_width(text, font_size, bold) <= max_width) return std::string(text);
  const double dots = text_width("...", font_size, bold);
  const engine::FontAtlasData* atlas = measuring_atlas(bold);
  // The longest prefix that leaves room for the dots, found with running widths: prefix widths only
  // grow, so the first code point that overflows ends the walk.
  size_t keep = 0, last_start = 0;
  double run = 0.0;
  for (size_t i = 0; i < text.size();) {
    last_start = i;
    run += char_width(atlas, next_code_point(text, i), font_size);
    if (run + dots > max_width) break;
    keep = i;
  }
  // Every code point fitted with the dots, yet the whole text did not fit alone: only possible
  // through rounding; drop the last code point so the result is still a cut.
  if (keep >= text.size()) keep = last_start;
  std::string out;
  out.reserve(keep + 3);
  out.append(text.substr(0, keep)).append("...");
  return out;
}

WrappedLabel append_wrapped_label(ChromeDrawLists& lists, std::string_view text, double x, double y,
                                  double font_size, double max_width, const model::LayoutColor& color, bool bold,
                                  double line_step) {
  const double step = line_step > 0.0 ? line_step : 1.15 * font_size;
  WrappedLabel out;
  out.lines = wrap_by_words(text, font_size, max_width, bold);
  double cy = y;
  for (const std::string& line : out.lines) {
    label(lists, line, x, cy, font_size, color, bold);
    cy += step;
  }
  out.y_after = cy;
  out.height = cy - y;
  return out;
}

void one_line_label(ChromeDrawLists& lists, std::string_view text, double x, double y, double font_size,
                    double right_limit, const model::LayoutColor& color, bool bold) {
  const double avail = std::max(8.0, right_limit - x);
  label(lists, fit_label(text, avail, font_size, bold), x, y, font_size, color, bold);
}

void clip_label(ChromeDrawLists& lists, std::string_view text, double x, double y, double font_size,
                double right_limit, const model::LayoutColor& color, bool bold) {
  const double avail = std::max(8.0, right_limit - x);
  append_wrapped_label(lists, text, x, y, font_size, avail, color, bold);
}

void set_ui_atlases(engine::AtlasPtr regular, engine::AtlasPtr bold) {
  g_slots[0] = {true, std::move(regular)};
  g_slots[1] = {true, std::move(bold)};
  g_widths.clear();
}

void reset_chrome_process_state() {
  g_slots[0] = {};
  g_slots[1] = {};
  g_widths.clear();
  reset_font_choices();
  set_shell_capture_empty(false);
}

}  // namespace detail

}  // namespace morlo::chrome
