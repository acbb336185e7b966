// designer/chrome/chrome_caret.h — the chrome's side of in-place text editing: the blinking caret
// line, the live text of an edit for the row that shows it, moving an edit onto the text a list drew,
// and the accent line that shows where a dragged list row will land.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "designer/chrome/chrome_records.h"
#include "designer/scene/text_edit.h"

namespace morlo::chrome::detail {

// The caret as one white line, or nothing in the blink's off phase or without an edit.
void append_edit_focus(ChromeDrawLists& lists, const scene::TextEditController* edit);

// The open edit's live text when it is for this item, else nothing.
std::optional<std::string> editing(const scene::TextEditController* edit, std::string_view kind,
                                   std::string_view item_name = {}, int index = -1);

// Places the open edit of this item at the text a list drew: top-left anchor at (x, y).
void sync_list_rename_caret(scene::TextEditController* edit, std::string_view kind, std::string_view item_name,
                            double text_x, double text_y, double font_size, bool bold, int state_index = -1);

// The drop line on the hovered row and the tint of the dragged one, for the list of that kind.
void draw_list_drag_insert_line(ChromeDrawLists& lists, const ChromeState& state, std::string_view list_kind,
                                int row_index, const Rect& row);

}  // namespace morlo::chrome::detail
