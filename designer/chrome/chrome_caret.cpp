// designer/chrome/chrome_caret.cpp — the caret line, edit lookup, rename anchoring and drag line.
#include "designer/chrome/chrome_caret.h"

namespace morlo::chrome::detail {

namespace {

// Links an open text edit to the rows and lists that show it, and marks where a dragged row will
// land. Rows ask for the live text of an edit by kind and item, and the list then moves the
// session to where it drew that text, so the move has to come before the caret line is added.
// Without an open session the edit functions do nothing. The drag marks are independent of editing
// and depend only on the drag record in the state.
constexpr std::string_view CHILD_PREFIX = "child:";

// The number must match exactly as written: "child:3" matches index 3 and no other. A negative
// index matches nothing.
bool child_item_is(std::string_view item, int index) {
  return index >= 0 && item.starts_with(CHILD_PREFIX) && item.substr(CHILD_PREFIX.size()) == std::to_string(index);
}

}  // namespace

void append_edit_focus(ChromeDrawLists& lists, const scene::TextEditController* edit) {
  if (!edit || !edit->session || !edit->cursor_visible()) return;
  const double x = edit->cursor_pixel_x();
  const auto [y0, y1] = edit->cursor_pixel_y0_y1();
  lists.lines.push_back({.color = engine::Color{1, 1, 1, 1},
                         .width = 1.0,
                         .p0 = engine::Vec3{x, y0, 0},
                         .p1 = engine::Vec3{x, y1, 0}});
}

std::optional<std::string> editing(const scene::TextEditController* edit, std::string_view kind,
                                   std::string_view item_name, int index) {
  if (!edit || !edit->session) return std::nullopt;
  const scene::TextEditSession& s = *edit->session;
  if (s.kind != kind) return std::nullopt;
  if (kind == "state") {
    // An edit named "current" answers every state row that asks, whatever its name. An empty item
    // name is not compared, so a row without a name can match only through its index.
    if (s.item_name == "current" || (!item_name.empty() && s.item_name == item_name)) return s.text;
    // Child edits are matched by the session's state_index here, not by the number in their name.
    if (index >= 0 && s.state_index == index && s.item_name.starts_with(CHILD_PREFIX)) return s.text;
    return std::nullopt;
  }
  if (kind == "condition" || kind == "variable" || kind == "textbox_text" || kind == "object_name") {
    // These kinds match by name alone, and index plays no part. A kind not listed gets nothing,
    // even when the session is of that kind.
    if (s.item_name == item_name) return s.text;
  }
  return std::nullopt;
}

// Changes only the session's place, font and anchor; the text being typed stays as it is.
void sync_list_rename_caret(scene::TextEditController* edit, std::string_view kind, std::string_view item_name,
                            double text_x, double text_y, double font_size, bool bold, int state_index) {
  if (!edit || !edit->session) return;
  scene::TextEditSession& s = *edit->session;
  if (s.kind != kind) return;
  const bool same = s.item_name == item_name || (kind == "state" && child_item_is(s.item_name, state_index));
  if (!same) return;
  s.x = text_x;
  s.y = text_y;
  s.font_size = font_size;
  s.bold = bold;
  s.anchor = "top_left";
  // The centre values are dropped along with the change of anchor, so none from an earlier centred
  // placement remain in the session.
  s.anchor_center_x.reset();
  s.anchor_center_y.reset();
  s.y_down = true;
}

// Meant to be called for each row: a row draws the line if it is hovered and the tint if it is the
// one dragged. Dragging row 4 over row 1 puts the line on row 1's top edge; row 1 over row 4 puts
// it on row 4's bottom edge.
void draw_list_drag_insert_line(ChromeDrawLists& lists, const ChromeState& state, std::string_view list_kind,
                                int row_index, const Rect& row) {
  if (!state.list_drag_visual) return;
  const ListDragVisual& d = *state.list_drag_visual;
  if (d.kind != list_kind || d.from_index == d.hover_index) return;
  if (row_index == d.hover_index) {
    // Moving up lands above the hovered row, moving down below it.
    const double y = d.from_index > d.hover_index ? row.y : row.y1();
    lists.lines.push_back({.color = to_color(model::COL_ACCENT),
                           .width = 3.0,
                           .p0 = engine::Vec3{row.x + 2.0, y, 0},
                           .p1 = engine::Vec3{row.x1() - 2.0, y, 0}});
  }
  if (row_index == d.from_index) panel(lists, row, Rgb{0.25, 0.3, 0.38}, false);
}

}  // namespace morlo::chrome::detail
