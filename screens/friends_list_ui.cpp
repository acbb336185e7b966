// screens/friends_list_ui.cpp — the Friends List panel: rows per mode from the friends service, the
// toolbar and row presses, the query, wheel and scrollbar. The dialogs are in friend_dialogs.cpp.
#include "screens/friends_list_ui.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <exception>

#include "common/utf8.h"
#include "designer/model/list_presets.h"
#include "designer/scene/list_widget.h"
#include "screens/chat_ui.h"
#include "screens/friends_util.h"
#include "shell/services/friends.h"

namespace morlo::screens {
using runtime::PlayProject;
using namespace detail;

namespace {

// Spellings are stored in lower case because the type is lowered before the lookup; an entry with
// a capital letter would never match.
constexpr std::array<std::string_view, 4> SEARCH_TYPES = {"friends_search", "friends-search", "friendssearch",
                                                          "friend_search"};
constexpr std::array<std::string_view, 4> MENU_TYPES = {"dropdown", "drop_down", "dropdown_menu", "menu"};

// The colours match when each of the three channels differs by at most ZEBRA_TOLERANCE. With
// 0.025, a channel of 0.42 matches 0.44 but not 0.45.
bool near_rgb(const Rgb& a, const Rgb& b) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(a[i] - b[i]) > ZEBRA_TOLERANCE) return false;
  return true;
}

// The picked codes in the order picked.
std::vector<std::string> picks_of(const EditorObject& o) {
  std::vector<std::string> out;
  auto found = o.extras.find(scene::FRIENDS_SELECTED_EXTRA);
  if (found == o.extras.end() || !found->second.is_array()) return out;
  for (const Json& v : found->second) {
    // Entries that are not strings, blanks and repeats are dropped. Each code goes through
    // upper_trim, the same form row_press compares with, so a stored pick can be found again and
    // toggled off.
    if (!v.is_string()) continue;
    std::string code = upper_trim(v.get<std::string>());
    if (!code.empty() && std::find(out.begin(), out.end(), code) == out.end()) out.push_back(code);
  }
  return out;
}

// Replaces the whole stored array. The picks live in the list's extras, so rebuilding the rows in
// apply does not lose them.
void set_picks(EditorObject& o, const std::vector<std::string>& picks) {
  Json list = Json::array();
  for (const std::string& p : picks) list.push_back(p);
  o.extras[std::string(scene::FRIENDS_SELECTED_EXTRA)] = std::move(list);
}

// A row may have fewer cells than the caller expects; a missing cell reads as an empty string
// instead of running past the end.
std::string cell(const std::vector<std::string>& row, std::size_t i) { return i < row.size() ? row[i] : std::string(); }

std::string picks_text(const std::vector<std::string>& picks) {
  std::string out = "[";
  for (std::size_t i = 0; i < picks.size(); ++i) out += (i ? ", " : "") + single_quoted(picks[i]);
  return out + "]";
}

}  // namespace

bool is_friends_search_type(std::string_view list_type) {
  const std::string t = lower(list_type);
  return std::find(SEARCH_TYPES.begin(), SEARCH_TYPES.end(), t) != SEARCH_TYPES.end();
}

// Without a model the result is empty. If the walk throws, the lists gathered so far are dropped
// too, so callers get the full set or nothing. The pointers are borrowed from the project.
std::vector<EditorObject*> iter_friends_search_lists(PlayProject& project) {
  std::vector<EditorObject*> out;
  if (!project.model) return out;
  try {
    for (EditorObject* o : runtime::visible(project)) {
      if (o && o->kind == model::KIND_LIST && is_friends_search_type(o->list_type)) out.push_back(o);
    }
  } catch (const std::exception&) {
    out.clear();
  }
  return out;
}

// The name is compared without case or outer spaces, so " STATUS " counts as present. A second
// call finds the column added by the first and changes nothing.
void ensure_status_column(EditorObject& list) {
  if (list.list_columns.empty()) {
    list.list_columns = {"Username", "Friend Code", "Status"};
    return;
  }
  for (const std::string& c : list.list_columns)
    if (lower(trim(c)) == "status") return;
  list.list_columns.push_back("Status");
}

void lighten_friends_row_colors(EditorObject& list) {
  if (near_rgb(list.list_bg_row_a, ZEBRA_ROW_A) && near_rgb(list.list_bg_row_b, ZEBRA_ROW_B)) return;
  // Both rows must match the old pair before either is replaced, so a list with just one of its
  // two colours near the old values keeps both.
  if (near_rgb(list.list_bg_row_a, ZEBRA_OLD_ROW_A) && near_rgb(list.list_bg_row_b, ZEBRA_OLD_ROW_B)) {
    list.list_bg_row_a = ZEBRA_ROW_A;
    list.list_bg_row_b = ZEBRA_ROW_B;
  }
}

// The column is added first so that it is part of the measurement. Since x is the centre, x + w/2
// is the right edge: x 500 with width 200 ends at 600, and a measured width of 260 moves x to 470.
// Growth of half a unit or less leaves x alone.
void fit_friends_list_width(EditorObject& list) {
  ensure_status_column(list);
  const double old_w = list.list_w > 0 ? list.list_w : list.rect_w;
  const double old_x = list.x;
  const scene::ListMetrics m = scene::list_metrics(list);
  if (old_w > 1 && m.w > old_w + 0.5) list.x = (old_x + old_w / 2) - m.w / 2;
}

// ---- the unit ---------------------------------------------------------------------------------------

FriendsListUi::FriendsListUi(FriendsListDeps deps) : deps_(std::move(deps)) {}

void FriendsListUi::print(std::string_view line) {
  print_line(deps_.console, line);
}

double FriendsListUi::now() {
  if (deps_.clock) return deps_.clock();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Blank text clears the status and its deadline. Otherwise the deadline is now plus the lifetime:
// a status set at second 10 ends at 13.5. A newer status replaces the old one and starts its own
// time.
void FriendsListUi::set_status(std::string_view text, bool refusal) {
  status_ = trim(text);
  status_refusal_ = refusal;
  status_until_ = status_.empty() ? 0 : now() + FRIENDS_STATUS_LIFETIME;
}

// Expiry is checked on reading, with no timer behind it. The first read at or after the deadline
// clears the text and resets the refusal flag, so the colour and the text go together.
std::string FriendsListUi::active_status() {
  if (status_.empty()) return {};
  if (now() >= status_until_) {
    status_.clear();
    status_refusal_ = false;
    return {};
  }
  return status_;
}

void FriendsListUi::sync_base_from_service(EditorObject& list) {
  ensure_status_column(list);
  std::vector<std::array<std::string, 3>> rows;
  if (deps_.friends) rows = deps_.friends->rows_for_display(deps_.friends->list_friends());
  // Each row gets one cell per column, with two as the minimum. With four columns the fourth cell
  // stays empty; with two, the service's third value is left out. Without a service there are no
  // rows.
  const std::size_t n = std::max<std::size_t>(2, list.list_columns.size());
  model::TextRows padded;
  padded.reserve(rows.size());
  for (const auto& r : rows) {
    std::vector<std::string> row(n);
    for (std::size_t i = 0; i < n && i < r.size(); ++i) row[i] = r[i];
    padded.push_back(std::move(row));
  }
  const bool base = scene::normalize_mode(list.list_friends_mode) == MODE_BASE;
  // In base mode both the stored friends and the shown rows are replaced. In the other modes the
  // stored friends are filled only when empty and list_items is left alone, so search results on
  // show are not overwritten.
  if (base || list.list_friends_base_items.empty()) list.list_friends_base_items = padded;
  if (base) list.list_items = std::move(padded);
}

// A query of spaces counts as not typed. Modes other than add share the two friend lines, so
// search and delete read the same when they find nothing.
std::string_view empty_rows_line(std::string_view mode, std::string_view query) {
  const bool typed = !trim(query).empty();
  if (mode == MODE_ADD) return typed ? ADD_NO_MATCH_LINE : ADD_EMPTY_QUERY_LINE;
  return typed ? NO_FRIEND_MATCHES_LINE : NO_FRIENDS_LINE;
}

void FriendsListUi::refresh_lists(PlayProject& project) {
  for (EditorObject* list : iter_friends_search_lists(project)) {
    sync_base_from_service(*list);
    scene::apply_mode_to_list(*list);
    list->list_title = COND_FRIENDS_LIST;
    keep_row_codes(*list);
  }
}

// The request popup is synced before the condition check, so it is kept up to date even while the
// panel is off. After that, each visible list is rebuilt from the service, which makes the rows
// follow mode and query without change tracking.
void FriendsListUi::apply(PlayProject& project) {
  sync_incoming_request_popup(project);
  if (!project.model || !condition_on(project, COND_FRIENDS_LIST)) return;
  active_status();  // lets an expired status go
  lists_ = iter_friends_search_lists(project);
  // The codes are keyed by list address. Starting empty drops entries of lists no longer shown, so
  // a stale address cannot supply codes for another list.
  row_codes_.clear();
  for (EditorObject* list : lists_) {
    sync_base_from_service(*list);
    list->list_title = COND_FRIENDS_LIST;
    // The status has one line of its own (draw_friends_status); the list's copy stays empty.
    list->extras[std::string(scene::FRIENDS_STATUS_EXTRA)] = "";
    lighten_friends_row_colors(*list);
    // A failed measurement costs only the width adjustment; the list still gets its rows below.
    try {
      fit_friends_list_width(*list);
    } catch (const std::exception&) {
    }
    const std::string mode = scene::normalize_mode(list->list_friends_mode);
    if (mode == MODE_BASE) {
      scene::apply_mode_to_list(*list);
      list->list_title = COND_FRIENDS_LIST;
      keep_row_codes(*list);
      list->extras[std::string(scene::FRIENDS_EMPTY_EXTRA)] = std::string(NO_FRIENDS_LINE);
      continue;
    }
    std::vector<std::array<std::string, 3>> rows;
    if (deps_.friends) {
      if (mode == MODE_ADD) {
        std::vector<services::FriendRecord> records;
        // Directory users are copied into FriendRecord so that rows_for_display builds the rows
        // for strangers and friends alike. Search and delete modes look only among the friends.
        for (const services::DirectoryUser& u : deps_.friends->search_directory(list->list_friends_query)) {
          records.push_back({.username = u.username, .display_name = u.display_name, .friend_code = u.friend_code,
                             .status = u.status});
        }
        rows = deps_.friends->rows_for_display(records);
      } else {
        rows = deps_.friends->rows_for_display(deps_.friends->search_friends(list->list_friends_query));
      }
    }
    list->list_items.clear();
    for (const auto& r : rows) list->list_items.push_back({r[0], r[1], r[2]});
    // The new result may be shorter than the last one, so the scroll is clamped after the rows are
    // in place. The codes are kept last, from the final rows.
    scene::clamp_list_scroll(*list);
    keep_row_codes(*list);
    list->extras[std::string(scene::FRIENDS_EMPTY_EXTRA)] = std::string(empty_rows_line(mode, list->list_friends_query));
  }
}

// Index i here must stand for row i of list_items, so this runs after each rebuild of the rows and
// before the drawing rewrites the code cells. A row without a code cell still takes a slot, as an
// empty string.
void FriendsListUi::keep_row_codes(const EditorObject& list) {
  std::vector<std::string>& codes = row_codes_[&list];
  codes.clear();
  for (const auto& row : list.list_items) codes.push_back(cell(row, 1));
}

// Compares the kept code with the cell on show. The kept one is returned when both are equal or
// when normalizing it gives the shown text; otherwise the cell itself is the answer. A row out of
// range gives an empty code.
std::string FriendsListUi::row_code(const EditorObject& list, std::size_t row) const {
  if (row >= list.list_items.size()) return {};
  const std::string shown = cell(list.list_items[row], 1);
  auto kept = row_codes_.find(&list);
  if (kept == row_codes_.end() || row >= kept->second.size()) return shown;
  const std::string& code = kept->second[row];
  if (code == shown) return code;
  // Only the drawing's rewrite of this very code counts; rows rebuilt since keep what they show.
  try {
    // The row number is passed counted from one, so row 0 is normalized with 1. If normalizing
    // throws, the shown text is used.
    if (model::normalize_friend_code(code, static_cast<long long>(row + 1)) == shown) return code;
  } catch (const std::exception&) {
  }
  return shown;
}

void FriendsListUi::focus_query(PlayProject& project, EditorObject& list) {
  // Focus is cleared on the visible lists first, leaving one holder among them. handle_key and
  // handle_char act on the first focused list they meet, so a second one would never get the keys.
  for (EditorObject* other : iter_friends_search_lists(project)) other->list_friends_query_focus = false;
  list.list_friends_query_focus = true;
  scene::set_friends_search_caret_on(true);
}

void FriendsListUi::enter_mode(PlayProject& /*project*/, EditorObject& list, std::string_view mode) {
  // The sync must come before set_mode: while the list is still in base mode it refreshes the
  // stored friends. After the switch it would fill them only if they were empty.
  sync_base_from_service(list);
  scene::set_mode(list, mode);
  keep_row_codes(list);
  scene::set_friends_search_caret_on(true);
}

// The order is the reverse of enter_mode. The mode is set first so that the sync sees base mode
// and puts the friends back into list_items in place of search results.
void FriendsListUi::back_to_base(EditorObject& list) {
  scene::set_mode(list, MODE_BASE);
  sync_base_from_service(list);
  scene::apply_mode_to_list(list);
  keep_row_codes(list);
}

// Only sx is tested, because handle_click has already checked that the press is within the
// toolbar's height. The result is true even between buttons, so such a press does not reach what
// lies behind.
bool FriendsListUi::toolbar_press(PlayProject& project, EditorObject& list, const scene::ListMetrics& m, double sx) {
  const double x0 = list.x - m.w / 2;
  const std::string mode = scene::normalize_mode(list.list_friends_mode);
  const double fs = m.fs > 0 ? m.fs : 18;
  const std::string font = m.font.empty() ? "arial" : m.font;
  const scene::ToolbarLayoutOptions layout{.font = font, .pad = TOOLBAR_MARGIN, .gap = TOOLBAR_GAP};
  auto in = [sx](const scene::XRange& r) { return sx >= r.x0 && sx <= r.x1; };
  if (mode == MODE_BASE) {
    std::array<scene::XRange, 3> xs;
    try {
      xs = scene::base_toolbar_btn_xs(x0, m.w, fs, layout);
    } catch (const std::exception&) {
      // Fallback of three equal buttons with margins and gaps of 6, 24 in all. A width of 324
      // gives buttons of 100, starting at 6, 112 and 218 from the left edge.
      const double bw = (m.w - 24) / 3;
      for (int i = 0; i < 3; ++i) xs[i] = {x0 + 6 + i * (bw + 6), x0 + 6 + i * (bw + 6) + bw};
    }
    if (in(xs[0])) {
      enter_mode(project, list, MODE_ADD);
    } else if (in(xs[1])) {
      enter_mode(project, list, MODE_SEARCH);
    } else if (in(xs[2])) {
      const int sel = list.list_selected_row;
      // A selected row goes straight to the confirmation and the list stays in base mode. The
      // range check is needed since the selection can outlive the rows it pointed to. With no
      // usable row, delete mode is entered and a row press there opens the dialog.
      if (sel >= 0 && sel < static_cast<int>(list.list_items.size())) {
        const auto& row = list.list_items[sel];
        const std::string name = trim(cell(row, 0));
        const std::string code = trim(row_code(list, static_cast<std::size_t>(sel)));
        if (!name.empty() || !code.empty()) {
          open_delete_confirm(project, code, name.empty() ? code : name);
          return true;
        }
      }
      enter_mode(project, list, MODE_DELETE);
    }
    return true;
  }
  scene::XRange back;
  scene::XRange field;
  std::optional<scene::XRange> add;
  if (mode == MODE_ADD) {
    std::array<scene::XRange, 3> xs;
    try {
      xs = scene::add_mode_toolbar_xs(x0, m.w, fs, layout);
    } catch (const std::exception&) {
      // Fallback for width 400: Back is 72 wide at 6 to 78, the field runs from 84 to 324, and Add
      // is 64 wide at 330 to 394.
      const double bw = std::min(90.0, std::max(64.0, 0.18 * m.w));
      const double aw = std::min(90.0, std::max(56.0, 0.16 * m.w));
      xs = {scene::XRange{x0 + 6, x0 + 6 + bw}, scene::XRange{x0 + 12 + bw, x0 + m.w - 12 - aw},
            scene::XRange{x0 + m.w - 6 - aw, x0 + m.w - 6}};
    }
    back = xs[0];
    field = xs[1];
    add = xs[2];
  } else {
    double bw = 0;
    try {
      bw = scene::back_btn_width(fs, font);
    } catch (const std::exception&) {
      bw = std::min(90.0, std::max(64.0, 0.22 * m.w));
    }
    back = {x0 + TOOLBAR_MARGIN, x0 + TOOLBAR_MARGIN + bw};
  }
  if (in(back)) {
    back_to_base(list);
  } else if (add && in(*add)) {
    // Add mode takes focus only from a press in the field, while in search and delete modes a
    // press anywhere right or left of Back focuses the query.
    send_selected_requests(project, list);
  } else if (mode != MODE_ADD || in(field)) {
    focus_query(project, list);
  }
  return true;
}

// The row must be in range; handle_click checks that. The selection is stored in every mode, and
// the base toolbar's third button reads it later.
void FriendsListUi::row_press(PlayProject& project, EditorObject& list, int row) {
  list.list_selected_row = row;
  const auto& r = list.list_items[row];
  const std::string name = trim(cell(r, 0));
  const std::string code = upper_trim(row_code(list, static_cast<std::size_t>(row)));
  const std::string mode = scene::normalize_mode(list.list_friends_mode);
  if (mode == MODE_ADD) {
    if (code.empty()) return;
    std::vector<std::string> picks = picks_of(list);
    // A second press on a picked row takes its code out again; a new pick goes to the end, which
    // keeps the order of picking.
    auto found = std::find(picks.begin(), picks.end(), code);
    if (found != picks.end()) {
      picks.erase(found);
    } else {
      picks.push_back(code);
    }
    set_picks(list, picks);
    print("[client] add select toggle " + single_quoted(name) + " \u2192 " + picks_text(picks));
  } else if (mode == MODE_DELETE) {
    // A friend without a name is shown by code. A row with neither opens nothing.
    if (!name.empty() || !code.empty()) open_delete_confirm(project, code, name.empty() ? code : name);
  } else if (deps_.chat && !code.empty()) {
    try {
      if (deps_.chat->chat_open(project)) deps_.chat->open_friend(code, name);
    } catch (const std::exception&) {
    }
  }
}

bool FriendsListUi::handle_click(PlayProject& project, double sx, double sy) {
  // Dialogs get the press before the lists, and the scrollbar before the rows, since its track can
  // lie over a row. Lists are then tried from last drawn to first, so the topmost one under the
  // pointer takes the press.
  if (handle_delete_confirm_click(project, sx, sy)) return true;
  if (handle_incoming_request_click(project, sx, sy)) return true;
  if (scrollbar_press(project, sx, sy)) return true;
  std::vector<EditorObject*> lists = iter_friends_search_lists(project);
  for (auto it = lists.rbegin(); it != lists.rend(); ++it) {
    EditorObject& list = **it;
    scene::ListMetrics m;
    try {
      m = scene::list_metrics(list);
    } catch (const std::exception&) {
      continue;
    }
    const double top = list.y - m.h / 2;
    if (sx < list.x - m.w / 2 || sx > list.x + m.w / 2 || sy < top || sy > list.y + m.h / 2) continue;
    const double unit_h = m.unit_h > 0 ? std::max(1.0, m.unit_h) : 26;
    const double tool_top = top + m.title_h;
    if (m.toolbar_h > 0.5 && sy >= tool_top && sy <= tool_top + m.toolbar_h)
      return toolbar_press(project, list, m, sx);
    const double body_top = top + m.title_h + m.toolbar_h + m.header_h;
    if (sy < body_top) return true;
    // Whole rows below body_top are added to the scroll. With body_top 200, unit_h 26, scroll 3
    // and sy 255, floor(55 / 26) is 2, so row 5 is pressed.
    const int row = list.list_scroll + static_cast<int>(std::floor((sy - body_top) / unit_h));
    if (row < 0 || row >= static_cast<int>(list.list_items.size())) return true;
    row_press(project, list, row);
    return true;
  }
  return false;
}

bool FriendsListUi::handle_key(std::string_view key, PlayProject& project) {
  // Escape undoes one thing per press: the removal dialog, then an open request popup, then the
  // focused list's mode or focus. A popup already minimized is passed over, so Escape can reach
  // the list.
  if (key == "ESCAPE" && delete_confirm_open(project)) {
    close_delete_confirm(project);
    return true;
  }
  if (key == "ESCAPE" && incoming_request_open(project) && !minimized_) {
    minimized_ = true;
    layout_incoming_objects(project);
    return true;
  }
  EditorObject* focused = nullptr;
  for (EditorObject* list : iter_friends_search_lists(project)) {
    if (list->list_friends_query_focus) {
      focused = list;
      break;
    }
  }
  if (!focused) return false;
  const std::string mode = scene::normalize_mode(focused->list_friends_mode);
  if (key == "ESCAPE") {
    if (mode == MODE_BASE) {
      focused->list_friends_query_focus = false;
    } else {
      back_to_base(*focused);
    }
    return true;
  }
  if (key == "BACKSPACE") {
    const std::string& q = focused->list_friends_query;
    const std::size_t n = utf8_length(q);
    // The cut is made by character, not by byte, so a multi-byte letter goes whole and the query
    // stays valid UTF-8. An empty query stays empty.
    scene::set_query(*focused, n ? utf8_substr(q, 0, n - 1) : std::string());
    return true;
  }
  if (key == "DELETE") {
    scene::set_query(*focused, "");
    return true;
  }
  if (key == "ENTER" && mode == MODE_ADD) {
    send_selected_requests(project, *focused);
    return true;
  }
  return false;
}

bool FriendsListUi::handle_char(std::string_view character, PlayProject& project) {
  if (utf8_length(character) != 1) return false;
  for (EditorObject* list : iter_friends_search_lists(project)) {
    if (!list->list_friends_query_focus) continue;
    // At the limit the character is dropped but still reported as handled, so it does not fall
    // through to another key user.
    if (utf8_length(list->list_friends_query) >= FRIENDS_QUERY_LIMIT) return true;
    scene::set_query(*list, list->list_friends_query + std::string(character));
    return true;
  }
  return false;
}

// Takes visible lists of any type except menus, so the wheel and scrollbar code here also serves
// lists that are not friends lists.
std::vector<EditorObject*> FriendsListUi::wheel_lists(PlayProject& project) {
  std::vector<EditorObject*> out;
  try {
    for (EditorObject* o : runtime::visible(project)) {
      if (!o || o->kind != model::KIND_LIST) continue;
      const std::string t = lower(o->list_type);
      if (std::find(MENU_TYPES.begin(), MENU_TYPES.end(), t) != MENU_TYPES.end()) continue;
      out.push_back(o);
    }
  } catch (const std::exception&) {
    out.clear();
  }
  return out;
}

bool FriendsListUi::handle_wheel(PlayProject& project, double sx, double sy, double yoff) {
  // Only the sign of yoff counts: a positive value moves one step towards the first row, however
  // large it is.
  const int step = yoff > 0 ? -1 : 1;
  std::vector<EditorObject*> lists = wheel_lists(project);
  for (auto it = lists.rbegin(); it != lists.rend(); ++it) {
    scene::ListMetrics m;
    try {
      m = scene::list_metrics(**it);
    } catch (const std::exception&) {
      continue;
    }
    const EditorObject& o = **it;
    if (sx < o.x - m.w / 2 || sx > o.x + m.w / 2 || sy < o.y - m.h / 2 || sy > o.y + m.h / 2) continue;
    scene::scroll_list_by(*it, step);
    return true;
  }
  return false;
}

bool FriendsListUi::scrollbar_press(PlayProject& project, double sx, double sy) {
  std::vector<EditorObject*> lists = wheel_lists(project);
  for (auto it = lists.rbegin(); it != lists.rend(); ++it) {
    std::optional<scene::ScrollbarGeom> g;
    try {
      g = scene::list_scrollbar_geom(*it);
    } catch (const std::exception&) {
      continue;
    }
    if (!g) continue;
    if (std::abs(sx - g->track_x) > 8 || sy < g->track_y0 - 2 || sy > g->track_y1 + 2) continue;
    if (sy >= g->thumb_y0 && sy <= g->thumb_y1) {
      drag_grab_ = sy - g->thumb_y0;
    } else {
      // A press on the bare track centres the thumb on the pointer. With the track at 100, height
      // 200, thumb 40 and sy 200, the fraction is (100 - 20) / 160 = 0.5. The floor of 1 avoids
      // dividing by zero when the thumb fills the track.
      const double frac = (sy - g->track_y0 - g->thumb_h / 2) / std::max(1.0, g->track_h - g->thumb_h);
      scene::scroll_list_to_frac(**it, frac);
      auto after = scene::list_scrollbar_geom(*it);
      // Grabbing the thumb at its middle matches the centring above, so the first drag event does
      // not make it jump.
      drag_grab_ = (after ? after->thumb_h : g->thumb_h) / 2;
    }
    drag_list_ = *it;
    return true;
  }
  return false;
}

void FriendsListUi::scrollbar_drag(PlayProject& project, double /*sx*/, double sy) {
  if (!drag_list_) return;
  // The dragged list may have gone with a reload; only a shown list is moved.
  std::vector<EditorObject*> lists = wheel_lists(project);
  // The stored pointer is only compared until it is found among the shown lists; reading through
  // it earlier could touch a freed object.
  if (std::find(lists.begin(), lists.end(), drag_list_) == lists.end()) {
    drag_list_ = nullptr;
    return;
  }
  auto g = scene::list_scrollbar_geom(drag_list_);
  if (!g) return;
  // Subtracting the grab offset gives the wanted thumb top. Grabbed 10 below its top, with the
  // track at 100 and sy 190, that is 80 of 160 free units, or 0.5.
  const double frac = (sy - drag_grab_ - g->track_y0) / std::max(1.0, g->track_h - g->thumb_h);
  scene::scroll_list_to_frac(*drag_list_, frac);
}

}  // namespace morlo::screens
