// designer/actions/clipboard.h — the designer's own clipboard of state trees, conditions and scene
// objects: copy takes what the lists last worked on, paste inserts fresh copies with unique names,
// keeps the links among the copies (navigate targets, bind groups), selects them and opens the
// rename of the last. Objects paste at the copied pose or centred under the mouse.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "designer/actions/selection.h"
#include "designer/model/geometry.h"

namespace morlo::actions {

int copy_selection(EditorModel& model, Session& session);
int copy_states(EditorModel& model, Session& session);
int copy_conditions(EditorModel& model, Session& session);
int copy_objects(EditorModel& model, Session& session);
int paste_clipboard(EditorModel& model, Session& session);
int paste_states(EditorModel& model, Session& session);
int paste_conditions(EditorModel& model, Session& session);
int paste_objects(EditorModel& model, Session& session);
bool toggle_paste_at_cursor(Session& session);

// Whether a copy or a paste may run now; records the run when it may. A slot with no earlier run
// always may. Other slots always may and record nothing.
bool action_guard(std::string_view slot);
// Forgets the earlier runs (a fresh process).
void reset_action_guards();

std::string clipboard_focus(const Session& session);
std::vector<int> selected_state_indices(EditorModel& model, const Session& session);
std::vector<std::string> selected_condition_names(EditorModel& model, const Session& session);
std::string unique_among(std::string_view base, const std::set<std::string>& taken);
// Rewrites the navigate targets of every object of the tree that the map names.
void remap_navigate_in_state(model::EditorState& tree, const std::map<std::string, std::string>& renamed);
model::Point2 paste_anchor_xy(const Session& session);

}  // namespace morlo::actions
