// designer/interaction/play_lists.cpp — Play-mode list widgets.
#include "designer/interaction/play_lists.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "common/log.h"
#include "designer/actions/conventions.h"
#include "designer/model/list_presets.h"
#include "designer/model/records.h"
#include "designer/scene/friends_search.h"
#include "designer/scene/list_layout.h"
#include "designer/scene/picking.h"
#include "designer/sprites/dirty.h"

namespace morlo::interaction {

namespace {

// Handles pointer input on list widgets in the running preview. Each handler recomputes the list's
// layout, tests the pointer against it, changes the list object and returns whether it took the
// event. A scrollbar press stores the list's key and a grab offset in the session; later drags
// look the list up by that key until release clears it. The wheel and scrollbar handlers mark the
// scene dirty themselves, while the two click handlers leave that to their caller.
constexpr double DEFAULT_UNIT_H = 26.0;
// Reach to either side of the track's centre line: with track_x at 300, presses from 292 to 308
// count.
constexpr double SCROLLBAR_REACH = 8.0;

// All four edges are inclusive, so a pointer exactly on the border is inside.
struct ListBox {
  scene::ListMetrics m;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double unit_h = DEFAULT_UNIT_H;
  bool holds(double x, double y) const { return x0 <= x && x <= x1 && y0 <= y && y <= y1; }
};

// The list's box from its layout; absent when the layout cannot be computed.
std::optional<ListBox> list_box(EditorObject& o) {
  try {
    ListBox b;
    b.m = scene::list_metrics(o);
    // The object's x and y are its centre: x = 400 with a width of 200 spans 300 to 500.
    b.x0 = o.x - b.m.w / 2.0;
    b.x1 = o.x + b.m.w / 2.0;
    b.y0 = o.y - b.m.h / 2.0;
    b.y1 = o.y + b.m.h / 2.0;
    // Row lookups divide by this height, so it is kept at 1 or more; a layout reporting zero or
    // less gets the default.
    b.unit_h = b.m.unit_h > 0 ? std::max(1.0, b.m.unit_h) : DEFAULT_UNIT_H;
    return b;
  } catch (...) {
    return std::nullopt;
  }
}

// The casts to unsigned char matter: the cctype functions are undefined for negative char values,
// which bytes above 127 can be.
std::string upper_trim(std::string_view s) {
  size_t a = 0, e = s.size();
  while (a < e && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (e > a && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  std::string out(s.substr(a, e - a));
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

// A missing or non-array extra gives an empty list, and entries that are not strings or are blank
// are skipped. Order and duplicates are kept.
std::vector<std::string> selected_codes(const EditorObject& o) {
  std::vector<std::string> codes;
  const auto it = o.extras.find(scene::FRIENDS_SELECTED_EXTRA);
  if (it == o.extras.end() || !it->second.is_array()) return codes;
  for (const Json& j : it->second) {
    if (!j.is_string()) continue;
    std::string c = upper_trim(j.get<std::string>());
    if (!c.empty()) codes.push_back(std::move(c));
  }
  return codes;
}

bool in_range(const scene::XRange& r, double x) { return r.x0 <= x && x <= r.x1; }

// Keeps the list's key rather than a pointer, so a drag can notice that the object has gone. The
// grab is the distance from the thumb's top to the pointer.
void start_thumb_drag(Session& session, const EditorObject& o, double grab) {
  session.play_list_scroll_obj = actions::obj_key(o);
  session.play_list_scroll_grab = grab;
  session.play_list_scroll_dragging = true;
}

}  // namespace

bool is_dropdown_list(const EditorObject& object) {
  if (object.kind != model::KIND_LIST) return false;
  std::string t = object.list_type;
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return t == "dropdown" || t == "drop_down" || t == "dropdown_menu" || t == "menu";
}

bool list_is_scrollable(const EditorObject& object) {
  return object.kind == model::KIND_LIST && !is_dropdown_list(object);
}

// Measures the height before and after the flag changes, then moves the centre. With y = 100 and a
// height of 40 the top is 80; opening to a height of 200 puts y at 180.
void list_dropdown_set_open(EditorObject& list, bool want_open) {
  try {
    scene::list_metrics(list);
    const double old_h = std::max(1.0, list.list_h > 0 ? list.list_h : list.rect_h);
    const double top = list.y - old_h / 2.0;
    list.list_dropdown_open = want_open;
    const scene::ListMetrics now = scene::list_metrics(list);
    list.y = top + now.h / 2.0;
  } catch (...) {
    // Since y is assigned last, a failed layout leaves the list in place but still applies the
    // requested state.
    list.list_dropdown_open = want_open;
  }
}

// Covers only the objects of the model's current state. A null model, or no open dropdown, gives
// false.
bool close_all_list_dropdowns(EditorModel* model) {
  if (!model) return false;
  bool any = false;
  for (auto& o : model->current().objects) {
    if (is_dropdown_list(*o) && o->list_dropdown_open) {
      list_dropdown_set_open(*o, false);
      any = true;
    }
  }
  return any;
}

// A press inside the box is always taken: it opens a closed list, and on an open one it closes it,
// with or without picking a row. A press outside returns false and closes nothing.
bool try_list_dropdown_click(EditorModel& model, Session& session, EditorObject& list, double mx, double my) {
  if (session.edit_mode || !is_dropdown_list(list)) return false;
  const std::optional<ListBox> b = list_box(list);
  if (!b || !b->holds(mx, my)) return false;
  if (!list.list_dropdown_open) {
    list_dropdown_set_open(list, true);
    log_line("dropdown", "open " + list.name);
    return true;
  }
  const double rows_top = b->y0 + b->m.title_h + b->m.header_h;
  if (my < rows_top) {
    list_dropdown_set_open(list, false);
    log_line("dropdown", "close " + list.name);
    return true;
  }
  // Rows are counted from the top of the row area: a press 55 units below it with 26-unit rows
  // gives 55 / 26 = 2.1, so row 2.
  const long long r = static_cast<long long>(std::floor((my - rows_top) / b->unit_h));
  if (r >= 0 && r < static_cast<long long>(list.list_items.size())) {
    list.list_selected_row = static_cast<int>(r);
    const auto& row = list.list_items[static_cast<size_t>(r)];
    const std::string label = row.empty() ? std::to_string(r) : row.front();
    list_dropdown_set_open(list, false);
    log_line("dropdown", "pick " + label + " (" + list.name + ")");
    return true;
  }
  // Below the last row the list closes and its previous selection stands.
  list_dropdown_set_open(list, false);
  return true;
}

// Takes each press inside the box, even one that hits no button or row, so it does not fall
// through to what lies beneath.
bool try_friends_search_click(EditorModel& model, Session& session, EditorObject& list, double mx, double my) {
  if (session.edit_mode || list.kind != model::KIND_LIST || !model::is_friends_search_list(list)) return false;
  const std::optional<ListBox> b = list_box(list);
  if (!b || !b->holds(mx, my)) return false;
  const double fs = b->m.fs > 0 ? b->m.fs : 18.0;
  const std::string font = b->m.font.empty() ? std::string("arial") : b->m.font;
  const double w = b->x1 - b->x0;
  const std::string mode = scene::normalize_mode(list.list_friends_mode);
  const double tb_top = b->y0 + b->m.title_h;
  const std::string& name = list.name;

  // The toolbar band sits directly under the title. Its lower edge is exclusive, so a press
  // exactly there belongs to what follows, and a height of 0.5 or less counts as no toolbar.
  if (b->m.toolbar_h > 0.5 && my >= tb_top && my < tb_top + b->m.toolbar_h) {
    if (mode == "base") {
      const auto xs = scene::base_toolbar_btn_xs(b->x0, w, fs, {.font = font});
      // Both tables run parallel to the button ranges in xs, so the three must keep the same
      // order.
      static constexpr std::string_view to[3] = {"add", "search", "delete"};
      static constexpr std::string_view said[3] = {"Add+", "Search", "Delete"};
      for (int i = 0; i < 3; ++i) {
        if (!in_range(xs[i], mx)) continue;
        scene::set_mode(list, to[i]);
        session.caret_visible = true;
        log_line("friends_search", std::string(said[i]) + " " + name);
        break;
      }
      return true;
    }
    if (mode == "add") {
      const auto xs = scene::add_mode_toolbar_xs(b->x0, w, fs, {.font = font, .pad = 6, .gap = 6});
      // In this mode slot 0 is Back, slot 1 the query field and slot 2 the Add button.
      if (in_range(xs[0], mx)) {
        scene::set_mode(list, "base");
        log_line("friends_search", "Back " + name);
      } else if (in_range(xs[2], mx)) {
        log_line("friends_search", "Add click selected=" + actions::format_list(selected_codes(list)));
      } else if (in_range(xs[1], mx)) {
        list.list_friends_query_focus = true;
        session.caret_visible = true;
        log_line("friends_search", "query focus " + name);
      }
      return true;
    }
    // In the modes other than base and add, the band holds a Back button inset by 6, and the rest
    // of it focuses the query.
    const double back_x0 = b->x0 + 6.0;
    if (mx >= back_x0 && mx <= back_x0 + scene::back_btn_width(fs, font)) {
      scene::set_mode(list, "base");
      log_line("friends_search", "Back " + name);
      return true;
    }
    try {
      // Takes the query focus from the other visible lists first. A failure here does not stop
      // this list from getting it.
      for (EditorObject* other : model.visible_objects()) {
        if (other != &list && other->kind == model::KIND_LIST) other->list_friends_query_focus = false;
      }
    } catch (...) {
    }
    list.list_friends_query_focus = true;
    session.caret_visible = true;
    log_line("friends_search", "query focus " + name);
    return true;
  }

  const double rows_top = b->y0 + b->m.bands_h();
  if (my < rows_top) return true;
  // The scroll offset counts whole rows: list_scroll = 3 and a press 60 units below rows_top with
  // 26-unit rows give 3 + 2 = 5.
  const long long index = list.list_scroll + static_cast<long long>(std::floor((my - rows_top) / b->unit_h));
  if (index < 0 || index >= static_cast<long long>(list.list_items.size())) return true;
  list.list_selected_row = static_cast<int>(index);
  if (mode == "add") {
    const auto& row = list.list_items[static_cast<size_t>(index)];
    // The code is the row's second column, normalised like the stored ones so that case and outer
    // spaces cannot defeat the toggle. A row without that column toggles nothing.
    const std::string code = row.size() > 1 ? upper_trim(row[1]) : std::string();
    std::vector<std::string> codes = selected_codes(list);
    if (!code.empty()) {
      if (const auto it = std::find(codes.begin(), codes.end(), code); it != codes.end()) {
        codes.erase(it);
      } else {
        codes.push_back(code);
      }
    }
    list.extras[std::string(scene::FRIENDS_SELECTED_EXTRA)] = Json(codes);
    log_line("friends_search", "add toggle " + std::to_string(index) + " → " + actions::format_list(codes));
  } else {
    log_line("friends_search", "select " + std::to_string(index));
  }
  // Runs last, after the selected row and stored codes have been updated.
  scene::apply_mode_to_list(list);
  return true;
}

// Walks the stack from the topmost object down. Only the sign of wheel_dy counts, so large and
// small turns both move one row. The first scrollable list under the pointer takes the event even
// when it cannot move further, which keeps a list beneath it still.
bool play_mode_list_wheel(EditorModel& model, Session& session, double mx, double my, double wheel_dy) {
  if (session.edit_mode) return false;
  const std::vector<EditorObject*> stack = scene::objects_at_point(model, mx, my);
  if (stack.empty()) return false;
  const int step = wheel_dy > 0 ? -1 : 1;
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    EditorObject& o = **it;
    if (!list_is_scrollable(o)) continue;
    const std::optional<ListBox> b = list_box(o);
    if (!b || !b->holds(mx, my)) continue;
    if (scene::scroll_list_by(&o, step)) sprites::mark(session, sprites::SCENE);
    return true;
  }
  return false;
}

bool play_mode_list_scrollbar_press(EditorModel& model, Session& session, double mx, double my) {
  if (session.edit_mode) return false;
  const std::vector<EditorObject*> stack = scene::objects_at_point(model, mx, my);
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    EditorObject& o = **it;
    if (!list_is_scrollable(o)) continue;
    const std::optional<scene::ScrollbarGeom> g = scene::list_scrollbar_geom(&o);
    if (!g || std::abs(mx - g->track_x) > SCROLLBAR_REACH || my < g->track_y0 - 2 || my > g->track_y1 + 2) continue;
    // Keeping the pointer's offset within the thumb stops it from jumping when the drag begins.
    if (my >= g->thumb_y0 && my <= g->thumb_y1) {
      start_thumb_drag(session, o, my - g->thumb_y0);
      sprites::mark(session, sprites::SCENE);
      return true;
    }
    // A press on the bare track centres the thumb on the pointer: track top 100, track height 200,
    // thumb 40 and my = 200 give (200 - 100 - 20) / 160 = 0.5. The floor of 1 avoids dividing by
    // zero when the thumb fills the track.
    const double frac =
        std::clamp((my - g->track_y0 - g->thumb_h / 2.0) / std::max(1.0, g->track_h - g->thumb_h), 0.0, 1.0);
    if (scene::scroll_list_to_frac(o, frac)) sprites::mark(session, sprites::SCENE);
    // Geometry is read again after scrolling, so the grab is half of the current thumb and a
    // following drag continues from its centre.
    const std::optional<scene::ScrollbarGeom> after = scene::list_scrollbar_geom(&o);
    start_thumb_drag(session, o, (after ? after->thumb_h : g->thumb_h) / 2.0);
    return true;
  }
  return false;
}

bool play_mode_list_scrollbar_drag(EditorModel& model, Session& session, double mx, double my) {
  if (!session.play_list_scroll_dragging) return false;
  EditorObject* o = sprites::play_list_scroll_object(session, model);
  if (!o) {
    // The dragged list no longer resolves, so the drag ends here instead of failing on each later
    // move.
    play_mode_list_scrollbar_release(session);
    return false;
  }
  const std::optional<scene::ScrollbarGeom> g = scene::list_scrollbar_geom(o);
  if (!g) return false;
  // Undoes the grab offset to find the wanted thumb top: grab 10 and my = 190 give 180, which on a
  // track from 100 with 160 of travel is 0.5.
  const double top = my - session.play_list_scroll_grab;
  const double frac = std::clamp((top - g->track_y0) / std::max(1.0, g->track_h - g->thumb_h), 0.0, 1.0);
  if (scene::scroll_list_to_frac(*o, frac)) sprites::mark(session, sprites::SCENE);
  return true;
}

void play_mode_list_scrollbar_release(Session& session) {
  session.play_list_scroll_dragging = false;
  session.play_list_scroll_obj.reset();
  session.play_list_scroll_grab = 0.0;
}

}  // namespace morlo::interaction
