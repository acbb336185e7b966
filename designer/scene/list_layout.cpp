// designer/scene/list_layout.cpp — list sizing, cell text fitting, list colour slots and the title button.
#include "designer/scene/list_layout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/utf8.h"
#include "designer/model/list_presets.h"
#include "designer/model/text_rules.h"
#include "designer/scene/friends_search.h"
#include "shared_engine/text_batch.h"

namespace morlo::scene {
namespace {

// With the header hidden, list_metrics measures this many leading rows for the column widths,
// which bounds the text measuring per layout. A wider cell in a later row does not widen its
// column.
constexpr std::size_t MEASURED_ROWS_WITHOUT_HEADER = 32;
constexpr int MAX_BUTTON_LAYERS = 12;
constexpr double DEFAULT_BUTTON_GAP = 20.0;

bool fits(std::string_view text, double max_w, std::string_view font, double fs, bool bold) {
  return measure_text_width(text, font, fs, bold) <= max_w;
}

// Tests ASCII characters only, so no byte of a multi-byte UTF-8 character can match and a word is
// never split inside one.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Code-point boundaries of a text: offsets[i] is the byte offset of code point i, offsets.back() the size.
void code_point_offsets(std::string_view text, std::vector<std::size_t>& offsets) {
  // Bytes of the form 10xxxxxx continue a character and get no offset. For the bytes 61 C3 A9 the
  // result is 0, 1, 3: two code points, so the count is the vector's size minus one.
  offsets.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) offsets.push_back(i);
  }
  offsets.push_back(text.size());
}

// The slot's member in the record, or null for a field that is not a slot.
Rgb EditorObject::*slot_member(std::string_view field) {
  // Gives a member pointer so that the same lookup serves reading and writing. Each name in
  // LIST_COLOR_FIELDS needs a branch here, because ensure_list_colors dereferences the result
  // without a null test.
  if (field == "list_bg_title") return &EditorObject::list_bg_title;
  if (field == "list_fg_title") return &EditorObject::list_fg_title;
  if (field == "list_bg_header") return &EditorObject::list_bg_header;
  if (field == "list_fg_header") return &EditorObject::list_fg_header;
  if (field == "list_bg_row_a") return &EditorObject::list_bg_row_a;
  if (field == "list_bg_row_b") return &EditorObject::list_bg_row_b;
  if (field == "list_fg_row") return &EditorObject::list_fg_row;
  if (field == "list_border_color") return &EditorObject::list_border_color;
  if (field == "list_divider_color") return &EditorObject::list_divider_color;
  return nullptr;
}

// Finds the default by position, so LIST_COLOR_DEFAULTS must stay in the same order as
// LIST_COLOR_FIELDS.
Rgb slot_default(std::string_view field) {
  for (std::size_t i = 0; i < LIST_COLOR_FIELDS.size(); ++i) {
    if (LIST_COLOR_FIELDS[i] == field) return LIST_COLOR_DEFAULTS[i];
  }
  return LIST_UNKNOWN_SLOT_RGB;
}

// A stored colour whose channels are not numbers (NaN, the typed form of an unreadable channel)
// gives the fallback; anything else is clamped to 0..1.
Rgb solid_or(const Rgb& value, const Rgb& fallback) {
  for (double c : value) {
    if (std::isnan(c)) return fallback;
  }
  return clamp_rgb(value);
}

// A gradient is represented by its first stop. A spec without stops gives FALLBACK_RGB; the
// caller's fallback serves only a first stop with a NaN channel.
Rgb spec_primary_or(const ColorSpec& spec, const Rgb& fallback) {
  if (spec.stops.empty()) return FALLBACK_RGB;
  return solid_or(spec.stops.front(), fallback);
}

double font_size_of(const EditorObject& o) {
  // Zero, NaN and infinite sizes count as unset and become 18, while other sizes below 8, negative
  // ones included, are raised to 8.
  const double stored = std::isfinite(o.font_size) && o.font_size != 0 ? o.font_size : LIST_DEFAULT_FONT_SIZE;
  return std::max(LIST_MIN_FONT_SIZE, stored);
}

// The height shared by the title, toolbar, header and each row: size 18 gives 30, and sizes up to
// 14 give 26. The title button uses it too, so the button follows the title band.
double unit_height(double fs) { return std::max(fs + 12.0, 26.0); }

// Both title-button layer rules: count, colours from the stored list or the older single colour,
// padded and cut to the count, then the gaps.
model::ColorList& ensure_button_layers(int& count, model::ColorList& colors, model::RealList& gaps,
                                       const Rgb& older_single, const Rgb& fallback) {
  // The clamped count is written back through the reference: 0 or less becomes 1, and 20 becomes
  // 12. The lower bound of 1 also keeps count - 1 below from wrapping around as an unsigned
  // number.
  count = std::clamp(count <= 0 ? 1 : count, 1, MAX_BUTTON_LAYERS);
  // The list must hold at least one colour before the padding loop, which copies colors.back().
  // The older single colour is read only when no layer colours are stored.
  if (colors.empty()) {
    colors.push_back(ColorSpec::solid(solid_or(older_single, fallback)));
  } else {
    for (ColorSpec& c : colors) {
      // Already a solid colour in range (a NaN channel never compares equal): leave its storage alone.
      if (c.stops.size() == 1 && c.stops.front() == clamp_rgb(c.stops.front())) continue;
      c = ColorSpec::solid(spec_primary_or(c, fallback));
    }
  }
  while (static_cast<int>(colors.size()) < count) colors.push_back(colors.back());
  // Lowering the count discards the surplus colours for good. Going from 3 layers to 2 and back to
  // 3 repeats the second colour instead of restoring the third.
  colors.resize(static_cast<std::size_t>(count));

  const std::size_t n_gaps = static_cast<std::size_t>(count - 1);
  // Negative gaps become 0 and non-finite ones the default of 20, before the list is cut or padded
  // to one gap between neighbouring layers.
  for (double& g : gaps) g = std::isfinite(g) ? std::max(0.0, g) : DEFAULT_BUTTON_GAP;
  if (gaps.size() > n_gaps) gaps.resize(n_gaps);
  while (gaps.size() < n_gaps) gaps.push_back(DEFAULT_BUTTON_GAP);
  return colors;
}

// Used when the object has no column names. They go into the metrics only; the object's own list
// stays empty.
const std::array<std::string_view, 2> DEFAULT_COLUMNS = {"Username", "Friend Code"};

}  // namespace

// ---- text ----------------------------------------------------------------------------------------------

double measure_text_width(std::string_view text, std::string_view font_type, double font_size, bool bold) {
  if (text.empty()) return 0.0;
  try {
    // Padding and box size are zero so that the border box reports the text's width alone.
    const engine::BorderBox box = engine::measure_textbox_border_box(
        text, {.font_type = font_type.empty() ? std::string_view("arial") : font_type,
               .font_size = font_size,
               .bold = bold,
               .pad_top = 0,
               .pad_bottom = 0,
               .pad_left = 0,
               .pad_right = 0,
               .box_width = 0,
               .box_height = 0,
               .y_down = true,
               .anchor = "center"});
    if (std::isfinite(box.width)) return std::max(0.0, box.width);
  } catch (const std::exception&) {
    // fall through to the estimate
  }
  // Reached after an exception or a non-finite width. It counts code points rather than bytes: 10
  // characters at size 18 give 99 at regular weight and 111.6 in bold.
  return static_cast<double>(utf8_length(text)) * font_size * (bold ? 0.62 : 0.55);
}

std::string ellipsize_text(std::string_view text, double max_w, std::string_view font_type, double font_size,
                           bool bold) {
  max_w = std::max(4.0, max_w);
  if (fits(text, max_w, font_type, font_size, bold)) return std::string(text);
  const double suffix_w = measure_text_width(ELLIPSIS, font_type, font_size, bold);
  // When the dots alone fill or exceed the width, they are still returned if more than half of
  // them has room. With dots 12 wide, a width of 8 gives "..." and a width of 5 gives an empty
  // string.
  if (suffix_w >= max_w) return max_w > suffix_w / 2 ? std::string(ELLIPSIS) : std::string();

  // Kept per thread so that repeated calls reuse the storage; code_point_offsets clears it first.
  thread_local std::vector<std::size_t> offsets;
  code_point_offsets(text, offsets);
  const long long length = static_cast<long long>(offsets.size()) - 1;
  std::string trial;
  // The dots alone are known to fit at this point, so the search starts from a valid result and
  // only replaces it with longer ones that fit.
  std::string result(ELLIPSIS);
  long long lo = 0;
  long long hi = length;
  // Binary search for the number of code points to keep, relying on a longer prefix not being
  // narrower. With 10 code points of which 4 fit beside the dots, mid runs 5 (too wide), 2, 3, 4
  // (all fit), and then lo passes hi.
  while (lo <= hi) {
    const long long mid = (lo + hi) / 2;
    // Cutting at a code-point offset keeps the UTF-8 valid; cutting at a byte count could split a
    // character.
    trial.assign(text.substr(0, offsets[static_cast<std::size_t>(mid)]));
    trial += ELLIPSIS;
    if (fits(trial, max_w, font_type, font_size, bold)) {
      result = trial;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return result;
}

namespace {

// Appends the hard-wrapped lines of a word to `out`, at most max_lines of them.
void hard_wrap_into(std::string_view word, double max_w, std::string_view font, double fs, bool bold, int max_lines,
                    std::vector<std::string>& out, std::size_t& used) {
  max_w = std::max(4.0, max_w);
  max_lines = std::max(1, max_lines);
  // `used` counts the finished lines, and strings in `out` beyond it are leftovers from an earlier
  // call. Overwriting those before appending lets a caller's vector keep its allocations.
  auto emit = [&](std::string_view line) {
    if (used < out.size()) {
      out[used].assign(line);
    } else {
      out.emplace_back(line);
    }
    ++used;
  };
  // An empty word still produces one line, an empty one.
  if (word.empty() || fits(word, max_w, font, fs, bold)) {
    emit(word);
    return;
  }
  std::vector<std::size_t> offsets;
  std::string_view rest = word;
  int made = 0;
  while (!rest.empty() && made < max_lines) {
    // Offsets are relative to the remaining text, so they are rebuilt after each cut.
    code_point_offsets(rest, offsets);
    const long long length = static_cast<long long>(offsets.size()) - 1;
    // Starting at 1 makes each line take at least one character even if that character is wider
    // than max_w. Without it the cut could be 0 and the same text would be tried again for each
    // line.
    long long best = 1;
    long long lo = 1;
    long long hi = length;
    while (lo <= hi) {
      const long long mid = (lo + hi) / 2;
      if (fits(rest.substr(0, offsets[static_cast<std::size_t>(mid)]), max_w, font, fs, bold)) {
        best = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    const std::size_t cut = offsets[static_cast<std::size_t>(best)];
    // For a 10-character word with 4 characters fitting per line and max_lines 2, the lines hold 4
    // and 4 characters and the last 2 are dropped.
    emit(rest.substr(0, cut));
    rest.remove_prefix(cut);
    ++made;
  }
}

void wrap_into(std::string_view text, double max_w, std::string_view font, double fs, bool bold, int max_lines,
               std::vector<std::string>& out) {
  std::size_t used = 0;
  text = model::trim(text);
  max_w = std::max(4.0, max_w);
  max_lines = std::max(1, max_lines);
  const std::size_t limit = static_cast<std::size_t>(max_lines);
  // Every exit goes through here: it guarantees one line for blank text and removes leftover
  // strings from a reused vector, which would otherwise show up as extra lines.
  auto finish = [&] {
    if (used == 0) {
      if (out.empty()) out.emplace_back();
      out[0].clear();
      used = 1;
    }
    out.resize(std::min(used, limit));
  };
  auto close = [&](std::string_view line) {
    if (used < out.size()) {
      out[used].assign(line);
    } else {
      out.emplace_back(line);
    }
    ++used;
  };

  // These buffers outlive the call to save allocations, so `current` must be cleared before use;
  // `trial` is assigned anew for each word.
  thread_local std::string current;
  thread_local std::string trial;
  current.clear();
  std::size_t pos = 0;
  while (pos < text.size() && used < limit) {
    while (pos < text.size() && is_space(text[pos])) ++pos;
    if (pos >= text.size()) break;
    std::size_t end = pos;
    while (end < text.size() && !is_space(text[end])) ++end;
    const std::string_view word = text.substr(pos, end - pos);
    pos = end;

    // Words are joined by a single space, so runs of blanks, tabs and line breaks in the text
    // collapse and a stored line break does not force a new line.
    if (current.empty()) {
      trial.assign(word);
    } else {
      trial.assign(current);
      trial += ' ';
      trial += word;
    }
    // Greedy filling: with room for 5 equal-width characters, "aa bb cccc" grows to "aa bb", fails
    // with "cccc" added, closes "aa bb" and starts the next line with "cccc".
    if (fits(trial, max_w, font, fs, bold)) {
      current.swap(trial);
      continue;
    }
    // The word did not fit behind the current line, so that line is finished first. If it was the
    // last one allowed, the word and everything after it are dropped.
    if (!current.empty()) {
      close(current);
      current.clear();
      if (used >= limit) {
        finish();
        return;
      }
    }
    if (fits(word, max_w, font, fs, bold)) {
      current.assign(word);
      continue;
    }
    // Passes only the lines still free, which is at least one here because of the limit checks
    // above. `current` stays empty afterwards, so the next word starts a new line instead of
    // joining the last piece.
    hard_wrap_into(word, max_w, font, fs, bold, max_lines - static_cast<int>(used), out, used);
    if (used >= limit) {
      finish();
      return;
    }
  }
  // The loop leaves its last line open, so it is stored here if there is still room.
  if (!current.empty() && used < limit) close(current);
  finish();
}

}  // namespace

std::vector<std::string> hard_wrap_word(std::string_view word, double max_w, std::string_view font_type,
                                        double font_size, bool bold, int max_lines) {
  std::vector<std::string> out;
  std::size_t used = 0;
  // The word is not trimmed, and no final resize is needed because `out` starts empty and so holds
  // no leftovers.
  hard_wrap_into(word, max_w, font_type, font_size, bold, max_lines, out, used);
  return out;
}

std::vector<std::string> wrap_text_lines(std::string_view text, double max_w, std::string_view font_type,
                                         double font_size, bool bold, int max_lines) {
  std::vector<std::string> out;
  wrap_into(text, max_w, font_type, font_size, bold, max_lines, out);
  return out;
}

void fit_cell_text(std::string_view text, double max_w, std::string_view font_type, double font_size, bool wrap,
                   int max_lines, std::vector<std::string>& out) {
  if (wrap) {
    wrap_into(text, max_w, font_type, font_size, false, std::max(1, max_lines), out);
    return;
  }
  // Keeps the first string's storage and removes extra lines left from a wrapped cell.
  out.resize(1);
  // Most cells fit as they are; only measure the ellipsis search when they do not.
  if (fits(text, std::max(4.0, max_w), font_type, font_size, false)) {
    out[0].assign(text);
  } else {
    out[0] = ellipsize_text(text, max_w, font_type, font_size, false);
  }
}

std::vector<std::string> fit_cell_text(std::string_view text, double max_w, std::string_view font_type,
                                       double font_size, bool wrap, int max_lines) {
  std::vector<std::string> out;
  fit_cell_text(text, max_w, font_type, font_size, wrap, max_lines, out);
  return out;
}

// ---- kinds -----------------------------------------------------------------------------------------------

ListKind list_kind(std::string_view list_type) {
  // Compared lower-cased without allocating: the draw path asks this every frame.
  auto is = [&](std::string_view name) {
    // Only the characters of list_type are folded to lower case, so each name passed in must
    // already be lower case.
    if (list_type.size() != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
      char c = list_type[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != name[i]) return false;
    }
    return true;
  };
  if (is("dropdown") || is("drop_down") || is("dropdown_menu") || is("menu")) return ListKind::Dropdown;
  if (is("friends_search") || is("friends-search") || is("friendssearch") || is("friend_search")) {
    return ListKind::FriendsSearch;
  }
  // An empty or unknown type ends up here and is laid out as a friends list.
  return ListKind::Friends;
}

bool list_type_takes_friend_codes(std::string_view list_type) {
  // Narrower than list_kind: an unknown type is laid out as a friends list but gets false here, so
  // ensure_friends_codes leaves its rows alone.
  const std::string t = model::ascii_lower(list_type);
  return t == "friends" || t == "friends_search" || t == "friends-search" || t == "friend_search";
}

// ---- metrics ----------------------------------------------------------------------------------------------

void list_metrics(EditorObject& o, ListMetrics& m) {
  // The steps below depend on their order: column minimums give the minimum size, that and the
  // stored size give the final size, and what is left over widens the columns. The object is
  // changed on the way.
  const ListKind kind = list_kind(o.list_type);
  m.is_dropdown = kind == ListKind::Dropdown;
  m.is_friends_search = kind == ListKind::FriendsSearch;
  m.wrap = o.list_wrap;
  m.show_title = o.list_show_title;
  m.show_header = o.list_show_header;
  m.dropdown_open = o.list_dropdown_open;

  // 1. Font and title.
  m.fs = font_size_of(o);
  m.font.assign(o.font_type.empty() ? std::string_view("arial") : std::string_view(o.font_type));
  if (m.is_friends_search) {
    // A friends-search list takes its title from its mode, so list_title has no effect on it.
    m.title.assign(mode_title(o.list_friends_mode, o.list_friends_query));
  } else {
    m.title.assign(o.list_title.empty() ? LIST_DEFAULT_TITLE : std::string_view(o.list_title));
  }

  // 2. Columns; an older project's names are rewritten on the object.
  if (o.list_columns.size() == 2 && o.list_columns[0] == "Usernames" && o.list_columns[1] == "Friend Codes") {
    // Only this exact pair is replaced; other column names are kept.
    o.list_columns = {"Username", "Friend Code"};
  }
  if (o.list_columns.empty()) {
    m.columns.resize(DEFAULT_COLUMNS.size());
    for (std::size_t i = 0; i < DEFAULT_COLUMNS.size(); ++i) m.columns[i].assign(DEFAULT_COLUMNS[i]);
  } else {
    m.columns.resize(o.list_columns.size());
    for (std::size_t i = 0; i < o.list_columns.size(); ++i) m.columns[i].assign(o.list_columns[i]);
  }

  // 3. Rows.
  const int items = static_cast<int>(std::min<std::size_t>(o.list_items.size(), LIST_MAX_ROWS + 1));
  if (m.is_dropdown) {
    // An open dropdown has a row per item: 5 items give 5, none gives 1, and 250 give 100. A
    // closed one has a single row.
    m.n_rows = o.list_dropdown_open ? std::clamp(items, 1, LIST_MAX_ROWS) : 1;
  } else {
    m.n_rows = std::clamp(o.list_rows == 0 ? LIST_DEFAULT_ROWS : o.list_rows, 1, LIST_MAX_ROWS);
  }
  o.list_rows = m.n_rows;

  // 4. Bands.
  m.title_fs = m.fs + 2;
  m.unit_h = unit_height(m.fs);
  // Hidden bands have height 0, so bands_h can add all three without conditions.
  m.title_h = m.show_title ? m.unit_h : 0.0;
  m.header_h = m.show_header ? m.unit_h : 0.0;
  m.toolbar_h = m.is_friends_search ? m.unit_h : 0.0;
  m.pad = LIST_PAD;
  m.col_gap = LIST_COL_GAP;
  m.scroll_gutter = LIST_SCROLL_GUTTER;

  // 6, 7. Title and column minimums.
  const double title_w = m.show_title ? measure_text_width(m.title, m.font, m.title_fs, true) : 0.0;
  const std::size_t n_cols = m.columns.size();
  m.col_ws.resize(n_cols);
  for (std::size_t c = 0; c < n_cols; ++c) {
    // Column names are measured in bold with 16 to spare, and no column starts below five times
    // the font size, which is 90 at size 18.
    m.col_ws[c] = std::max(measure_text_width(m.columns[c], m.font, m.fs, true) + 16.0, 5.0 * m.fs);
  }

  // 8. Without a header the content sets the widths.
  if (!m.show_header && !o.list_items.empty()) {
    const std::size_t rows = std::min(o.list_items.size(), MEASURED_ROWS_WITHOUT_HEADER);
    for (std::size_t r = 0; r < rows; ++r) {
      const auto& row = o.list_items[r];
      // Both limits matter: a row may have fewer cells than there are columns, and cells beyond
      // the last column are ignored.
      for (std::size_t c = 0; c < n_cols && c < row.size(); ++c) {
        if (row[c].empty()) continue;
        m.col_ws[c] = std::max(m.col_ws[c], measure_text_width(row[c], m.font, m.fs, false) + 16.0);
      }
    }
  }

  // 9. Friends-search: the pinned status column and room for ten-digit codes.
  std::optional<std::size_t> status_col;
  if (m.is_friends_search) {
    for (std::size_t c = 0; c < n_cols; ++c) {
      const std::string name = model::ascii_lower(m.columns[c]);
      // The name is matched whatever its case or surrounding blanks. If several columns match, the
      // last one becomes the status column.
      if (model::trim(name) == "status") status_col = c;
    }
    if (status_col) {
      // Sized for the wider of the two words, so the column has room for either state whichever is
      // shown.
      const double status_w = std::max(measure_text_width("Online", m.font, m.fs, false),
                                       measure_text_width("Offline", m.font, m.fs, false)) + 24.0;
      m.col_ws[*status_col] = std::max(m.col_ws[*status_col], status_w);
    }
    const double code_w = measure_text_width("0000000000", m.font, m.fs, false) + 16.0;
    for (std::size_t c = 0; c < n_cols; ++c) {
      // Matches "code" anywhere in the name, as in "Friend Code".
      if (model::ascii_lower(m.columns[c]).find("code") != std::string::npos) {
        m.col_ws[c] = std::max(m.col_ws[c], code_w);
      }
    }
    // Must be set before the minimum width below, which includes the gutter.
    m.scroll_gutter = FRIENDS_SEARCH_SCROLL_GUTTER;
  }

  // 10, 11. Minimum size.
  double headers_w = 0.0;
  for (double cw : m.col_ws) headers_w += cw;
  if (n_cols > 1) headers_w += m.col_gap * static_cast<double>(n_cols - 1);
  const double inner_w = std::max(m.show_title ? title_w + 24.0 : 0.0, headers_w);
  // For a friends list whose columns and gaps need 300, this is 300 + 2 * 10 + 10 = 330. Narrow
  // content is raised to 120.
  m.min_w = std::max(120.0, inner_w + 2 * m.pad + m.scroll_gutter);
  // At size 18 with title, header and 12 rows: 60 for the bands plus 360 for the rows, so 420.
  m.min_h = m.bands_h() + m.n_rows * m.unit_h;

  // 12. The stored size is a floor-raised wish: larger than the content is kept, smaller is not.
  const double stored_w = o.list_w > 0 ? o.list_w : o.rect_w;
  const double stored_h = o.list_h > 0 ? o.list_h : o.rect_h;
  m.w = std::isfinite(stored_w) && stored_w > 1 ? std::max(m.min_w, stored_w) : m.min_w;
  // A dropdown ignores its stored height. The height written back while it was open would
  // otherwise act as a floor and keep it tall after closing.
  if (m.is_dropdown) {
    m.h = m.min_h;
  } else {
    m.h = std::isfinite(stored_h) && stored_h > 1 ? std::max(m.min_h, stored_h) : m.min_h;
  }

  // 13. Spare width widens the columns.
  const double available = m.w - 2 * m.pad - m.scroll_gutter;
  if (status_col) {
    // The status column keeps its width and the others share the spare space equally; a list with
    // status as its only column is not widened.
    if (n_cols > 1) {
      double others = 0.0;
      for (std::size_t c = 0; c < n_cols; ++c) {
        if (c != *status_col) others += m.col_ws[c];
      }
      const double spare = std::max(
          0.0, available - m.col_ws[*status_col] - others - m.col_gap * static_cast<double>(n_cols - 1));
      const double share = spare / static_cast<double>(n_cols - 1);
      for (std::size_t c = 0; c < n_cols; ++c) {
        if (c != *status_col) m.col_ws[c] += share;
      }
    }
  } else if (n_cols > 0) {
    // headers_w already contains the gaps. With w 500, a gutter of 10 and headers_w 300, 470 is
    // available, so two columns gain 85 each.
    const double share = std::max(0.0, available - headers_w) / static_cast<double>(n_cols);
    for (double& cw : m.col_ws) cw += share;
  }

  // 14. Write back.
  o.list_w = o.rect_w = m.w;
  o.list_h = o.rect_h = m.h;
}

ListMetrics list_metrics(EditorObject& o) {
  ListMetrics m;
  list_metrics(o, m);
  return m;
}

// ---- colours ------------------------------------------------------------------------------------------------

Rgb get_list_color(const EditorObject& o, std::string_view field) {
  Rgb EditorObject::*member = slot_member(field);
  if (member == nullptr) return LIST_UNKNOWN_SLOT_RGB;
  // Cleans the value on the way out and leaves the object unchanged, unlike ensure_list_colors.
  return solid_or(o.*member, slot_default(field));
}

void ensure_list_colors(EditorObject& o) {
  for (std::string_view field : LIST_COLOR_FIELDS) {
    Rgb EditorObject::*member = slot_member(field);
    o.*member = solid_or(o.*member, slot_default(field));
  }
}

void ensure_friends_codes(EditorObject& o) {
  if (!list_type_takes_friend_codes(o.list_type) || o.list_items.empty()) return;
  for (std::size_t i = 0; i < o.list_items.size(); ++i) {
    auto& row = o.list_items[i];
    // Done before the reference to the second cell is taken, since growing the row may move its
    // cells.
    if (row.size() < 2) row.resize(2);
    // Codes already in form are the common case: check before building a new text.
    const std::string& cell = row[1];
    const bool in_form = cell.size() == 10 && std::all_of(cell.begin(), cell.end(), [](char c) {
                           return c >= '0' && c <= '9';
                         });
    // Positions count from 1, so the first row passes 1. Codes that already have ten digits are
    // kept as they are.
    if (!in_form) row[1] = model::normalize_friend_code(cell, static_cast<long long>(i + 1));
  }
}

model::ColorList& ensure_list_btn_rect_layers(EditorObject& o) {
  // The returned reference is the object's own list, so changes made through it change the object.
  return ensure_button_layers(o.list_btn_layers, o.list_btn_layer_colors, o.list_btn_layer_gaps, o.list_btn_bg,
                              LIST_BTN_RECT_DEFAULT);
}

model::ColorList& ensure_list_btn_tri_layers(EditorObject& o) {
  return ensure_button_layers(o.list_btn_tri_layers, o.list_btn_tri_layer_colors, o.list_btn_tri_layer_gaps,
                              o.list_btn_tri, LIST_BTN_TRI_DEFAULT);
}

// ---- title button ---------------------------------------------------------------------------------------------

std::optional<TitleButtonGeom> list_title_btn_geom(const EditorObject& o) {
  if (!o.list_title_btn || !o.list_show_title) return std::nullopt;
  // The object is const here, so the size comes from its stored fields instead of a new layout. It
  // matches the measured list once list_metrics has written them; 480 x 560 stands in for a
  // missing size.
  auto stored = [](double primary, double secondary, double fallback) {
    if (std::isfinite(primary) && primary != 0) return primary;
    if (std::isfinite(secondary) && secondary != 0) return secondary;
    return fallback;
  };
  const double w = std::max(40.0, stored(o.list_w, o.rect_w, 480.0));
  const double h = std::max(40.0, stored(o.list_h, o.rect_h, 560.0));
  const double band_h = unit_height(font_size_of(o));
  // At font size 18 the band is 30 high and the square 26, which leaves 2 above and below it.
  const double size = std::max(14.0, band_h - 4.0);
  TitleButtonGeom g;
  g.size = size;
  // o.x and o.y are the list's centre and y grows downward. With x 500, y 400 and a size of 480 x
  // 560, the button spans x 712 to 738 and y 122 to 148.
  g.x1 = o.x + w / 2 - 2;
  g.x0 = g.x1 - size;
  g.y0 = o.y - h / 2 + 2;
  g.y1 = g.y0 + size;
  g.cx = (g.x0 + g.x1) / 2;
  g.cy = (g.y0 + g.y1) / 2;
  const double round = std::isfinite(o.list_btn_round) ? std::max(0.0, o.list_btn_round) : 0.0;
  // Half the side is the largest radius, at which the square becomes a circle; negative and
  // non-finite values give square corners.
  g.corner_radius = std::min(round, size / 2);
  return g;
}

std::array<std::array<double, 2>, 3> list_title_btn_triangle_pts(const TitleButtonGeom& geom) {
  // For a button of size 26, half is 5.72: the left edge lies 4.29 left of the centre and the tip
  // about 6 right of it.
  const double half = 0.22 * geom.size;
  return {{{geom.cx - 0.75 * half, geom.cy - half},
           {geom.cx + 1.05 * half, geom.cy},
           {geom.cx - 0.75 * half, geom.cy + half}}};
}

bool point_in_list_title_btn(const EditorObject& o, double mx, double my) {
  const auto g = list_title_btn_geom(o);
  // Without a button the result is false. The point must be in the same coordinates as o.x and
  // o.y.
  return g && mx >= g->x0 && mx <= g->x1 && my >= g->y0 && my <= g->y1;
}

}  // namespace morlo::scene
