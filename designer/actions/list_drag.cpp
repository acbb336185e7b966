// designer/actions/list_drag.cpp — bottom-list reorder drags and the reveal of new rows.
#include "designer/actions/list_drag.h"

#include <algorithm>
#include <vector>

#include "common/log.h"
#include "designer/actions/conventions.h"
#include "designer/actions/list_ids.h"
#include "designer/model/object_ops.h"
#include "designer/sprites/bottom_layout.h"
#include "designer/sprites/bottom_ui.h"
#include "designer/sprites/dirty.h"
#include "designer/sprites/edit_caret.h"

namespace morlo::actions {

namespace {

// The kinds an object column lists, or the object's own kind when the column lists none.
std::vector<std::string> column_kinds(int col, std::string_view own_kind) {
  // A column without kinds of its own falls back to the object's kind, so the result is never
  // empty and an object of that kind still passes the filter built from it.
  const auto kinds = sprites::kinds_for_col(col);
  if (kinds.empty()) return {std::string(own_kind)};
  return {kinds.begin(), kinds.end()};
}

// Keeps the model's listing order and drops other kinds. Positions in this filtered list are the
// row indices that arming, reordering and revealing share, so all three must filter by the same
// kinds or an index would point at another object.
std::vector<EditorObject*> listable_of_kinds(EditorModel& model, const std::vector<std::string>& kinds) {
  std::vector<EditorObject*> items = model.listable_objects();
  std::erase_if(items, [&](const EditorObject* o) {
    return std::find(kinds.begin(), kinds.end(), o->kind) == kinds.end();
  });
  return items;
}

// The first row that matches by pointer, name or reference wins; -1 means the object is not among
// these rows, and arm_row then arms nothing.
int index_of_item(const std::vector<EditorObject*>& items, const EditorObject* object, std::string_view ref) {
  for (size_t i = 0; i < items.size(); ++i) {
    const EditorObject* it = items[i];
    if (it == object || it->name == ref || model::object_ref(*it) == ref) return static_cast<int>(i);
  }
  return -1;
}

// Empty parts are dropped: "a,,b" gives a and b, and empty text gives an empty list. The loop may
// run with start equal to the size, as after a trailing comma, where substr is still valid and
// yields an empty part.
std::vector<std::string> split_commas(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    const std::string_view part = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    if (!part.empty()) out.emplace_back(part);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

// Takes its own copy because it sorts, so the same set of kinds gives the same string whatever
// order the column lists them in. split_commas undoes it on release.
std::string join_commas(std::vector<std::string> kinds) {
  std::sort(kinds.begin(), kinds.end());
  std::string out;
  for (const std::string& k : kinds) {
    if (!out.empty()) out += ',';
    out += k;
  }
  return out;
}

// Splits a row id at its first colon, so the key itself may contain colons. Each branch turns the
// key into the index that reorder_by_kind will count by for that kind; a key that resolves to no
// row arms nothing.
bool arm_row(EditorModel& model, Session& session, std::string_view id, double mx, double my) {
  const size_t colon = id.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view kind = id.substr(0, colon), key = id.substr(colon + 1);
  if (kind == "state") {
    // A state row's key is already its index, so it only has to parse as a whole number.
    const auto i = whole_id(key);
    if (!i) return false;
    begin_list_drag(session, sprites::COL_STATES, "state", *i, mx, my);
    return true;
  }
  if (kind == "cond") {
    if (model.at_forest_root()) return false;
    const auto& conds = model.current().conditions;
    for (size_t i = 0; i < conds.size(); ++i) {
      if (conds[i].name == key) {
        begin_list_drag(session, sprites::COL_CONDITIONS, "cond", static_cast<int>(i), mx, my);
        return true;
      }
    }
    return false;
  }
  if (kind == "var") {
    const std::vector<model::EditorVariable*> vars = model.visible_variables();  // the globals at the root
    for (size_t i = 0; i < vars.size(); ++i) {
      if (vars[i]->name == key) {
        begin_list_drag(session, sprites::COL_VARIABLES, "var", static_cast<int>(i), mx, my);
        return true;
      }
    }
    return false;
  }
  if (kind == "obj") {
    EditorObject* object = resolve_obj(model, key);
    if (!object) return false;
    const int col = sprites::col_for_object_kind(object->kind);
    const std::vector<std::string> kinds = column_kinds(col, object->kind);
    const int index = index_of_item(listable_of_kinds(model, kinds), object, key);
    if (index < 0) return false;
    // The index counts only rows of these kinds, so the kinds travel with the drag and the release
    // can rebuild the same list.
    begin_list_drag(session, col, "obj", index, mx, my, join_commas(kinds));
    return true;
  }
  if (kind == "hb") {
    EditorObject* object = resolve_obj(model, key);
    if (!object) return false;
    const int index = index_of_item(model.listable_hitboxes(), object, key);
    if (index < 0) return false;
    begin_list_drag(session, sprites::COL_HITBOXES, "hb", index, mx, my);
    return true;
  }
  return false;  // games and anything else cannot be reordered
}

// The upper half of a row means the gap before it, the lower half the gap after. For index 4
// spanning 10 to 30, a pointer at 19 gives 4 and at 20 gives 5. It always returns true, which lets
// it sit at the end of a condition.
bool half_rule(const scene::ListRowEntry& e, double my, int& gap) {
  gap = my < (e.y0 + e.y1) / 2.0 ? e.index : e.index + 1;
  return true;
}

// Here from is an item's index, while to is a gap counted before the item is taken out, so it can
// be one past the last index. False means nothing moved.
bool reorder_by_kind(EditorModel& model, EditorSettings& settings, Session& session, const std::string& kind,
                     const std::string& object_kinds, int from, int to) {
  if (kind == "state") return model.reorder_listable_states(from, to);
  if (kind == "cond") return !model.at_forest_root() && model.reorder_conditions(from, to);
  if (kind == "var") return model.reorder_variables(from, to);
  if (kind == "obj") {
    if (model.at_forest_root()) return false;
    const std::vector<EditorObject*> shown = listable_of_kinds(model, split_commas(object_kinds));
    // The shown rows may be only some of the state's objects, so they are passed by identity, with
    // from and to counting within them rather than within the whole list.
    const std::vector<const void*> ids(shown.begin(), shown.end());
    if (!model::reorder_named_subset(model.current().objects, ids, from, to)) return false;
    // Layers follow list order, so they must be renumbered once the objects have moved.
    sync_object_layers_from_list(model);
    return true;
  }
  if (kind == "hb") return model::reorder_listable_hitboxes(model, from, to);
  if (kind == "rgb") {
    if (!reorder_rgb_palette(settings, from, to)) return false;
    // Taking the item out shifts later gaps down by one: from 1 to gap 4 lands at 3, while from 4
    // to gap 1 lands at 1.
    const int at = to > from ? to - 1 : to;
    session.selected_rgb_index = at;
    // Other selected indices may now name different swatches, so the selection shrinks to the
    // moved one.
    session.multi_rgb = {at};
    return true;
  }
  return false;
}

}  // namespace

// Arming only records the press. The hover gap starts at the item's own index, which end_list_drag
// treats as no move, and the start point is kept for the threshold test in update_list_drag.
void begin_list_drag(Session& session, int column, std::string_view kind, int index, double mx, double my,
                     std::string_view object_kinds) {
  session.list_drag_pending = true;
  session.list_drag_active = false;
  session.list_drag_col = column;
  session.list_drag_kind = std::string(kind);
  session.list_drag_obj_kind = std::string(object_kinds);
  session.list_drag_from = index;
  session.list_drag_hover = index;
  session.list_drag_start_xy = {mx, my};
}

bool arm_list_drag_from_hit(EditorModel& model, EditorSettings& settings, Session& session,
                            const sprites::HitBox& hit, double mx, double my) {
  (void)settings;
  return guarded("list_drag", "arm", false, [&] {
    // A swatch id is the bare palette index, unlike the "kind:key" ids of list rows.
    if (hit.kind == sprites::hit_kind::RGB_SWATCH) {
      const auto i = whole_id(hit.id);
      if (!i) return false;
      begin_list_drag(session, sprites::COL_RGBS, "rgb", *i, mx, my);
      return true;
    }
    if (hit.kind == sprites::hit_kind::LIST_ROW) return arm_row(model, session, hit.id, mx, my);
    return false;
  });
}

// Expects entries from top to bottom: above the first gives its index, below the last gives the
// last index plus one. Otherwise a cell under the pointer decides, then a grid row at that height,
// then own.
int list_drag_gap(const std::vector<scene::ListRowEntry>& entries, double mx, double my, int own) {
  if (entries.empty()) return own;
  if (my < entries.front().y0) return entries.front().index;
  if (my >= entries.back().y1) return entries.back().index + 1;
  int gap = own;
  for (const scene::ListRowEntry& e : entries) {
    const bool in_y = e.y0 <= my && my < e.y1;
    // An entry lacking either x bound counts as full width. Ranges are half-open, so a pointer on
    // a shared edge belongs to one cell only.
    const bool in_x = !e.x0 || !e.x1 || (*e.x0 <= mx && mx < *e.x1);
    if (in_y && in_x && half_rule(e, my, gap)) return gap;
  }
  // A grid row under the pointer but no cell: the row's first recorded cell decides.
  for (const scene::ListRowEntry& e : entries) {
    if (!e.x0 || !e.x1 || !(e.y0 <= my && my < e.y1)) continue;
    if (mx < *e.x0) return e.index;
    half_rule(e, my, gap);
    return gap;
  }
  return own;
}

// Nothing happens until the pointer passes the threshold. After that the drag stays active even if
// the pointer returns to its start.
bool update_list_drag(Session& session, double mx, double my) {
  if (!session.list_drag_pending && !session.list_drag_active) return false;
  if (session.list_drag_pending) {
    const double dx = mx - session.list_drag_start_xy.x, dy = my - session.list_drag_start_xy.y;
    if (!threshold_reached(dx, dy, LIST_DRAG_THRESHOLD)) return false;
    session.list_drag_pending = false;
    session.list_drag_active = true;
  }
  // Stands in for a column with no recorded rows, making the gap fall back to the dragged item's
  // index; being static, it can be bound by reference without copying the layout.
  static const std::vector<scene::ListRowEntry> none;
  const auto it = session.list_row_layout.find(session.list_drag_col);
  const int gap = list_drag_gap(it == session.list_row_layout.end() ? none : it->second, mx, my,
                                session.list_drag_from);
  if (gap != session.list_drag_hover) {
    session.list_drag_hover = gap;
    // A changed gap marks the lists themselves; with the same gap, only a render is requested
    // below.
    sprites::mark(session, sprites::STATES);
    return true;
  }
  sprites::mark_render(session);
  return session.list_drag_active;
}

// A release before the threshold was a plain press, so it clears the armed drag and reorders
// nothing.
bool end_list_drag(EditorModel& model, EditorSettings& settings, Session& session) {
  if (!session.list_drag_active) {
    sprites::clear_list_drag(session);
    return false;
  }
  // The drag's values are copied out first because its session state is cleared before the
  // reorder, on every path.
  const std::string kind = session.list_drag_kind;
  const std::string object_kinds = session.list_drag_obj_kind.empty() ? "textbox" : session.list_drag_obj_kind;
  const int from = session.list_drag_from, to = session.list_drag_hover;
  sprites::clear_list_drag(session);
  // Both gaps beside an item leave it in place: item 2 dropped at gap 2 or 3 does not move.
  if (from < 0 || to < 0 || to == from || to == from + 1) return false;
  const bool moved = guarded("list_drag", "reorder failed", false,
                             [&] { return reorder_by_kind(model, settings, session, kind, object_kinds, from, to); });
  if (!moved) return false;
  // Reordering objects also renumbers their layers, so the scene is marked along with the lists.
  if (kind == "obj" || kind == "hb") {
    sprites::mark(session, sprites::STATES, sprites::SCENE);
  } else {
    sprites::mark(session, sprites::STATES);
  }
  log_line("list_drag", kind + " " + std::to_string(from) + " → " + std::to_string(to));
  return true;
}

// Overwrites whatever layers were there, closing gaps and ties: 5, 5, 9 becomes 1, 2, 3. The
// forest root is left untouched.
void sync_object_layers_from_list(EditorModel& model) {
  if (model.at_forest_root()) return;
  auto& objects = model.current().objects;
  for (size_t i = 0; i < objects.size(); ++i) objects[i]->layer = static_cast<int>(i) + 1;
}

// Moves the colours only; the swatch selection is adjusted by reorder_by_kind, so a direct caller
// must do that itself.
bool reorder_rgb_palette(EditorSettings& settings, int from, int to) {
  return model::reorder_list(settings.rgb_palette, from, to);
}

void reveal_bottom_new_row(Session& session, int column, int index, int item_count,
                           std::optional<std::string_view> rename_target, std::string_view rename_text) {
  // The scroll result is ignored, so a scroll that reports false still lets the rename open.
  guarded("bottom", "scroll-to-new", false,
          [&] { return sprites::scroll_bottom_to_index(session, column, index, item_count); });
  if (!rename_target) return;
  guarded("bottom", "rename-new", false, [&] {
    sprites::begin_edit(session, *rename_target, rename_text);
    return true;
  });
}

void reveal_new_object_in_bottom(EditorModel& model, Session& session, const EditorObject& object) {
  guarded("bottom", "reveal object", false, [&] {
    const int col = sprites::col_for_object_kind(object.kind);
    const std::vector<std::string> kinds = column_kinds(col, object.kind);
    const std::vector<EditorObject*> items = listable_of_kinds(model, kinds);
    if (items.empty()) return false;
    const auto at = std::find(items.begin(), items.end(), &object);
    // An object missing from the filtered rows falls back to the last one, index 4 of 5, so the
    // column still scrolls to its end.
    const int index = at == items.end() ? static_cast<int>(items.size()) - 1 : static_cast<int>(at - items.begin());
    // A textbox is renamed by its text, and a kind the column does not list would be renamed unseen.
    const bool listed = std::find(kinds.begin(), kinds.end(), object.kind) != kinds.end();
    if (object.kind == model::KIND_TEXTBOX || !listed) {
      reveal_bottom_new_row(session, col, index, static_cast<int>(items.size()));
    } else {
      // The target is a temporary string passed as a view; it lives until this call returns, so
      // the view must not be kept beyond it.
      reveal_bottom_new_row(session, col, index, static_cast<int>(items.size()), "obj:" + model::object_ref(object),
                            object.name);
    }
    return true;
  });
}

}  // namespace morlo::actions
