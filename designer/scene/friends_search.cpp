// designer/scene/friends_search.cpp — friends-search modes, rows, snapshot, scrolling and toolbar layout.
#include "designer/scene/friends_search.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "common/numbers.h"
#include "designer/model/list_presets.h"
#include "designer/model/text_rules.h"
#include "designer/scene/list_layout.h"

namespace morlo::scene {
namespace {

// Switches a list object between its friends, a search among them and a directory of people to
// add, and works out the geometry of its toolbar and scrollbar. The friends are kept in
// `list_friends_base_items`, while `list_items` holds only the rows on show. Changes of mode,
// query or friends all end in apply_mode_to_list, which rebuilds the shown rows and brings title,
// scroll and selection into line. A mark in the object's extras records which mode produced those
// rows, so results are not mistaken for friends when the snapshot is empty.
std::string upper_code(std::string_view code) {
  std::string out(model::trim(code));
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The query as compared: trimmed and case-folded.
std::string folded_query(std::string_view query) { return model::case_fold(model::trim(query)); }

// The cells are joined with spaces, so a query may run across them: "ana 12" matches the cells
// "Ana" and "1234567890". `folded` must already be case-folded, because only the row is folded
// here.
bool row_matches(const std::vector<std::string>& row, const std::string& folded) {
  if (folded.empty()) return true;
  std::string joined;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += row[i];
  }
  return model::case_fold(joined).find(folded) != std::string::npos;
}

std::string ten_digit_fallback(std::size_t index) {
  // Index 0 gives 1111111111 and index 8 gives 9999999999; index 9 exceeds ten digits and wraps to
  // 1111111110.
  const unsigned long long code = (static_cast<unsigned long long>(index + 1) * 1111111111ULL) % 10000000000ULL;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%010llu", code);
  return buf;
}

// Whether the rows the list shows now are the user's friends (rather than add or search results).
bool shown_rows_are_friends(const EditorObject& o) {
  // The mark takes precedence over the mode field because set_mode changes that field before the
  // rows are rebuilt. Without a mark, the field decides.
  const auto mark = o.extras.find(FRIENDS_ROWS_MODE_EXTRA);
  if (mark != o.extras.end() && mark->second.is_string()) return mark->second.get<std::string>() == "base";
  return normalize_mode(o.list_friends_mode) == "base";
}

int visible_rows(EditorObject& o) {
  try {
    return list_metrics(o).n_rows;
  } catch (const std::exception&) {
    // When the metrics cannot be computed, the stored row count or the default keeps the scroll
    // range defined.
    return o.list_rows > 0 ? o.list_rows : LIST_DEFAULT_ROWS;
  }
}

}  // namespace

std::string normalize_mode(std::string_view mode) { return model::normalize_friends_search_mode(mode); }

std::string_view mode_title(std::string_view, std::string_view) { return "Friends List"; }

// ---- toolbar layout ------------------------------------------------------------------------------------

ToolbarBoxSize textbox_chrome_size(std::string_view text, double fs, std::string_view font, bool bold, double pad) {
  // The label is one unit smaller than `fs` but at least 11. With `fs` 15 and a pad of 4 it is 14,
  // which makes the box 22 high.
  const double label_fs = std::max(11.0, fs - 1);
  const double label_w = measure_text_width(text, font, label_fs, bold);
  return {std::max(24.0, label_w + 2 * pad), std::max(18.0, label_fs + 2 * pad)};
}

std::array<XRange, 3> base_toolbar_btn_xs(double x0, double w, double fs, const ToolbarLayoutOptions& opt) {
  std::array<double, 3> widths = {textbox_chrome_size("Add +", fs, opt.font, true, opt.h_pad).w,
                                  textbox_chrome_size("Search", fs, opt.font, true, opt.h_pad).w,
                                  textbox_chrome_size("Delete", fs, opt.font, true, opt.h_pad).w};
  const double left = x0 + opt.pad;
  const double right_limit = x0 + w - opt.pad;
  auto lay_out = [&] {
    std::array<XRange, 3> out;
    double x = left;
    for (std::size_t i = 0; i < 3; ++i) {
      out[i] = {x, x + widths[i]};
      x = out[i].x1 + opt.gap;
    }
    return out;
  };
  std::array<XRange, 3> out = lay_out();
  if (out[2].x1 > right_limit) {
    const double sum = widths[0] + widths[1] + widths[2];
    const double room = right_limit - left;
    // Only the buttons shrink; the gaps keep their size. Widths of 60, 70 and 70 with gaps of 5 in
    // a room of 160 get the factor 150 / 200 = 0.75 and then fill it exactly. The factor stops at
    // 0.45, so in a very narrow list the row can pass the right limit.
    const double factor = std::max(0.45, sum > 0 ? (room - 2 * opt.gap) / sum : 1.0);
    for (double& bw : widths) bw *= factor;
    out = lay_out();
  }
  return out;
}

double back_btn_width(double fs, std::string_view font) { return textbox_chrome_size("Back", fs, font).w; }

std::array<XRange, 3> add_mode_toolbar_xs(double x0, double w, double fs, const ToolbarLayoutOptions& opt) {
  const XRange back = {x0 + opt.pad, x0 + opt.pad + textbox_chrome_size("Back", fs, opt.font, true, opt.h_pad).w};
  XRange add = {0, x0 + w - opt.pad};
  add.x0 = add.x1 - textbox_chrome_size("Add", fs, opt.font, true, opt.h_pad).w;
  XRange field = {back.x1 + opt.gap, add.x0 - opt.gap};
  // A field narrower than 40 takes space from the Add button, whose right edge stays put and whose
  // width stops at 24. With a field of 30 and a button of 50, both end up 40 wide.
  if (field.width() < 40) {
    const double shortfall = 40 - field.width();
    add.x0 = std::min(add.x0 + shortfall, add.x1 - 24);
    field.x1 = add.x0 - opt.gap;
  }
  return {back, field, add};
}

// ---- rows -------------------------------------------------------------------------------------------------

void snapshot_base_items(EditorObject& o) { o.list_friends_base_items = o.list_items; }

TextRows base_items_of(const EditorObject& o) {
  // An empty snapshot can mean that none was taken or that the user has no friends; the check of
  // the shown rows separates the two.
  if (!o.list_friends_base_items.empty()) return o.list_friends_base_items;
  // No snapshot: rows shown in base mode are the friends; rows shown by another mode are results,
  // so a user without friends stays without them on the way back to base mode.
  if (shown_rows_are_friends(o)) return o.list_items;
  return {};
}

std::set<std::string> friend_codes_set(const TextRows& rows) {
  std::set<std::string> codes;
  for (const auto& row : rows) {
    // Rows without a second cell have no code and are left out. Trimming and upper-casing make "
    // ab1" and "AB1" the same friend.
    if (row.size() >= 2) codes.insert(upper_code(row[1]));
  }
  return codes;
}

TextRows sample_directory_rows(int max_n) {
  TextRows rows;
  // A negative limit becomes 0 before the cast, which would otherwise make it a huge count.
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, max_n)),
                                                  model::SAMPLE_FRIENDS.size());
  rows.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const model::SampleFriend& entry = model::SAMPLE_FRIENDS[i];
    std::string digits;
    for (char c : entry.friend_code) {
      // Separators are dropped and digits past the tenth ignored; a code with fewer than ten
      // digits is replaced by the generated one.
      if (c >= '0' && c <= '9' && digits.size() < 10) digits.push_back(c);
    }
    rows.push_back({std::string(entry.username), digits.size() == 10 ? digits : ten_digit_fallback(i)});
  }
  return rows;
}

TextRows filter_add_rows(const TextRows& friends_rows, std::string_view query) {
  const std::string folded = folded_query(query);
  // An empty query offers nobody here, whereas filter_search_rows answers it with all the friends.
  if (folded.empty()) return {};
  const std::set<std::string> known = friend_codes_set(friends_rows);
  TextRows out;
  for (auto& row : sample_directory_rows(100)) {
    // Existing friends are skipped by code, not by name, so someone else with the same name can
    // still be offered.
    if (known.count(upper_code(row[1])) != 0) continue;
    if (row_matches(row, folded)) out.push_back(std::move(row));
  }
  return out;
}

TextRows filter_search_rows(const TextRows& friends_rows, std::string_view query) {
  const std::string folded = folded_query(query);
  if (folded.empty()) return friends_rows;
  TextRows out;
  for (const auto& row : friends_rows) {
    if (row_matches(row, folded)) out.push_back(row);
  }
  return out;
}

// ---- scrolling ---------------------------------------------------------------------------------------------

int list_max_scroll(EditorObject& o) {
  const int rows = static_cast<int>(o.list_items.size());
  // Twelve rows with five visible give a largest scroll of 7; a list that fits gives 0.
  return std::max(0, rows - visible_rows(o));
}

void clamp_list_scroll(EditorObject& o) { o.list_scroll = std::clamp(o.list_scroll, 0, list_max_scroll(o)); }

bool scroll_list_by(EditorObject* o, int delta_rows) {
  if (o == nullptr || o->kind != model::KIND_LIST) return false;
  const int before = o->list_scroll;
  // The sum is widened so that a large step cannot overflow int before it is clamped.
  const long long moved = static_cast<long long>(before) + delta_rows;
  o->list_scroll = static_cast<int>(std::clamp<long long>(moved, 0, list_max_scroll(*o)));
  return o->list_scroll != before;
}

std::optional<ScrollbarGeom> list_scrollbar_geom(EditorObject* o) {
  if (o == nullptr || o->kind != model::KIND_LIST) return std::nullopt;
  ListMetrics m;
  try {
    list_metrics(*o, m);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  const int max_scroll = std::max(0, static_cast<int>(o->list_items.size()) - m.n_rows);
  const int scroll = o->list_scroll;
  // A list that fits has no scrollbar, unless a positive scroll is still stored from a longer one;
  // the thumb then sits at the top.
  if (max_scroll == 0 && scroll <= 0) return std::nullopt;

  ScrollbarGeom g;
  // The object's x and y are the centre of the list, so half the size leads to its left and top
  // edges.
  g.x0 = o->x - m.w / 2;
  g.w = m.w;
  const double y0 = o->y - m.h / 2;
  g.body_top = y0 + m.bands_h();
  g.body_h = std::max(0.0, m.h - m.bands_h());
  if (g.body_h < 8) return std::nullopt;
  g.track_x = g.x0 + m.w - 6;
  g.track_y0 = g.body_top + 2;
  g.track_y1 = g.body_top + g.body_h - 2;
  g.track_h = std::max(1.0, g.track_y1 - g.track_y0);
  const double rows = std::max(1.0, static_cast<double>(o->list_items.size()));
  // The thumb takes the visible share of the track but at least 16, so it can still be grabbed: 5
  // of 20 rows on a track of 200 give 50.
  g.thumb_h = std::max(16.0, g.track_h * std::min(1.0, m.n_rows / rows));
  const double t = max_scroll > 0 ? static_cast<double>(scroll) / max_scroll : 0.0;
  // The thumb travels only the track length left beside it. In that example, scroll 3 of 15 is 0.2
  // of 150, so it starts 30 below the top of the track.
  g.thumb_y0 = g.track_y0 + t * std::max(0.0, g.track_h - g.thumb_h);
  g.thumb_y1 = g.thumb_y0 + g.thumb_h;
  g.max_scroll = max_scroll;
  g.scroll = scroll;
  return g;
}

bool scroll_list_to_frac(EditorObject& o, double frac) {
  // NaN and infinities go to the top, since clamping would not remove a NaN before the conversion
  // to int.
  frac = std::isfinite(frac) ? std::clamp(frac, 0.0, 1.0) : 0.0;
  const int before = o.list_scroll;
  // Halves go to the even row: a fraction of 0.5 with a largest scroll of 5 is 2.5 and gives row
  // 2.
  o.list_scroll = static_cast<int>(round_half_even(frac * list_max_scroll(o)));
  return o.list_scroll != before;
}

// ---- modes ---------------------------------------------------------------------------------------------------

void apply_mode_to_list(EditorObject& o, ScrollReset scroll) {
  const std::string mode = normalize_mode(o.list_friends_mode);
  o.list_friends_mode = mode;
  o.list_title = std::string(mode_title(mode, o.list_friends_query));

  // Read this before `list_items` and the mark are overwritten below, because base_items_of may
  // fall back on both.
  TextRows friends = base_items_of(o);
  if (mode == "base") {
    // The first pass in base mode adopts the rows on show as the friends, so later modes have a
    // snapshot to filter.
    if (o.list_friends_base_items.empty()) o.list_friends_base_items = friends;
    o.list_items = o.list_friends_base_items;
  } else if (mode == "add") {
    o.list_items = filter_add_rows(friends, o.list_friends_query);
  } else {
    o.list_items = filter_search_rows(friends, o.list_friends_query);
  }
  o.extras[std::string(FRIENDS_ROWS_MODE_EXTRA)] = mode;

  if (scroll == ScrollReset::ToTop) {
    o.list_scroll = 0;
  } else {
    clamp_list_scroll(o);
  }
  const int count = static_cast<int>(o.list_items.size());
  // A selection past the new end is dropped to -1, meaning no row: with three rows, 2 stays and 3
  // does not.
  if (o.list_selected_row >= count || o.list_selected_row < -1) o.list_selected_row = -1;
}

void set_mode(EditorObject& o, std::string_view mode) {
  const std::string next = normalize_mode(mode);
  const std::string current = normalize_mode(o.list_friends_mode);
  // This must come before the mode changes. Going from add to base without a mark, the rows would
  // be judged by the new mode and the add results taken for friends.
  if (!o.extras.contains(FRIENDS_ROWS_MODE_EXTRA)) o.extras[std::string(FRIENDS_ROWS_MODE_EXTRA)] = current;
  // Only base mode shows the friends themselves, so only on leaving it may the shown rows replace
  // the snapshot. Between add and search they are filtered results, and copying them would lose
  // friends.
  if (current == "base" && next != "base") snapshot_base_items(o);
  o.list_friends_mode = next;
  // Picks and query belong to the mode being left, so both are cleared before the rows are
  // rebuilt.
  o.extras.erase(std::string(FRIENDS_SELECTED_EXTRA));
  o.list_friends_query.clear();
  o.list_friends_query_focus = next != "base";
  apply_mode_to_list(o, ScrollReset::ToTop);
}

void set_query(EditorObject& o, std::string_view query) {
  o.list_friends_query = std::string(query);
  apply_mode_to_list(o, ScrollReset::ToTop);
}

bool add_row_to_friends(EditorObject& o, const std::vector<std::string>& row) {
  if (row.size() < 2) return false;
  // The new friend joins the full friends list, not the rows on show, which may be filtered.
  TextRows friends = base_items_of(o);
  if (friend_codes_set(friends).count(upper_code(row[1])) != 0) return false;
  friends.push_back(row);
  o.list_friends_base_items = std::move(friends);
  // In add mode the new friend now disappears from the results; clamping keeps the user's place in
  // the shorter list instead of jumping to the top.
  apply_mode_to_list(o, ScrollReset::Clamp);
  return true;
}

std::set<std::string> picked_friend_codes(const EditorObject& o) {
  std::set<std::string> codes;
  const auto found = o.extras.find(FRIENDS_SELECTED_EXTRA);
  if (found == o.extras.end() || !found->second.is_array()) return codes;
  for (const auto& entry : found->second) {
    if (!entry.is_string()) continue;
    // Codes are normalised as in friend_codes_set, so the two sets can be compared directly;
    // entries that are not strings or are blank are skipped.
    std::string code = upper_code(entry.get<std::string>());
    if (!code.empty()) codes.insert(std::move(code));
  }
  return codes;
}

}  // namespace morlo::scene
