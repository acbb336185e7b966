// designer/actions/hitbox_assign.h — writing a hitbox's click and hover actions without typing: the
// link operations that add one navigate, condition or variable action (replacing the one it
// supersedes), the assign mode in which the lists pick a destination, conditions or a variable
// value, the Set Action steps that end it, and the Actions dialog's list with its delete buttons.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "designer/actions/selection.h"

namespace morlo::actions {

inline constexpr std::string_view HITBOX_ACTIONS_MODAL = "hitbox_actions";

// The selected hitbox object of the current state: the primary hitbox, the hitbox set, the primary
// object, the object set, the first that resolves to an object with its hitbox flag on. Without a
// session only the two primaries are tried.
EditorObject* selected_hitbox_object(EditorModel& model, const Session* session = nullptr);
// "hover" for a hover event (trimmed, any case); "click" for anything else, absent included.
std::string norm_action_event(std::optional<std::string_view> event);

bool link_hitbox_navigate(EditorModel& model, EditorObject* object, std::string_view state_name,
                          std::string_view event = "click");
bool link_hitbox_condition(EditorModel& model, EditorObject* object, std::string_view condition_name,
                           std::string_view mode = "toggle", std::string_view event = "click");
// The value must be a whole number (an integer, or a whole float or text that spells one).
bool link_hitbox_variable(EditorModel& model, EditorObject* object, std::string_view variable_name,
                          const Json& value, std::string_view event = "click");

bool begin_hitbox_action_mode(EditorModel& model, Session& session, std::string_view event = "click");
void end_hitbox_action_mode(Session& session, bool cancel = false);
// The object the running mode configures, found in the current state, then anywhere in the project,
// then as the selected hitbox; null outside the mode.
EditorObject* hitbox_action_target_obj(EditorModel& model, Session& session);
// After a move between states (which clears the model's primaries) the target is selected again.
void restore_hitbox_action_selection(EditorModel& model, Session& session);
void begin_hitbox_state_picking(Session& session);

bool apply_hitbox_action_set_state(EditorModel& model, Session& session);
bool apply_hitbox_action_set_condition(EditorModel& model, Session& session);
bool apply_hitbox_action_set_variable(EditorModel& model, Session& session,
                                      std::optional<std::string> variable_name = std::nullopt,
                                      std::optional<Json> value = std::nullopt);

bool open_hitbox_actions_modal(EditorModel& model, Session& session);
bool delete_hitbox_action_at(EditorModel& model, Session& session, long long index);

}  // namespace morlo::actions
