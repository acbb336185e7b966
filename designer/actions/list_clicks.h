// designer/actions/list_clicks.h — presses on the bottom strip's rows and name boxes: selection and
// Ctrl/Shift multi-selection, the Conditions range pick, double clicks that enter a state or open a
// game, the rename that opens with the caret under the pointer, hide-assign on object rows and the
// picks of hitbox-action assignment.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "designer/actions/selection.h"
#include "designer/model/editor_settings.h"

namespace morlo::actions {

// A list_row press; true when the id names a known row kind.
bool handle_list_row(EditorModel& model, model::EditorSettings& settings, Session& session, std::string_view row_id,
                     int mods = 0, bool force_navigate = false);
// A list_rename press at mx on a name box whose left edge is box_x0; true when handled.
bool handle_list_rename(EditorModel& model, model::EditorSettings& settings, Session& session,
                        std::string_view target, double mx, double box_x0, int mods = 0);
void pick_condition_row(EditorModel& model, Session& session, std::string_view name, int mods = 0);
std::vector<std::string> condition_names_in_order(EditorModel& model);
// Whether the same id was pressed within the lists' double-click window; remembers this press.
bool list_click_is_double(Session& session, std::string_view click_id);
// The caret index under click_x for list text starting at origin_x (7.5 px a character).
long long approx_caret_at(std::string_view text, double origin_x, double click_x);
void begin_list_rename(Session& session, std::string_view target, std::string_view text, double mx,
                       double text_x0);

}  // namespace morlo::actions
