// designer/model/hitbox_actions.h — the hitbox action record's vocabulary and the unit functions that
// seed a hitbox's default click actions. Running actions and hover undo are EditorModel operations
// (editor_model.h).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "designer/model/records.h"

namespace morlo::model {

inline constexpr std::string_view DISABLE_CURRENT_CONDITION_TYPE = "disable_current_condition";

// Condition names that stand for "the conditions that own the clicked object", compared after
// trimming and lower-casing.
inline constexpr std::array<std::string_view, 5> CURRENT_CONDITION_IDS = {"*", "active", "current", "__current__",
                                                                          "current_condition"};

// {"type": "disable_current_condition", "event": "click"}, a fresh copy each call.
HitboxAction disable_current_condition_action();

// The keys of an action as the model reads them: lower-cased type, event ("click" when missing),
// target state, condition name, lower-cased mode and variable name; empty when missing.
std::string action_type(const HitboxAction& action);
std::string action_event(const HitboxAction& action);
std::string action_target_state(const HitboxAction& action);
std::string action_condition(const HitboxAction& action);
std::string action_mode(const HitboxAction& action);
std::string action_variable(const HitboxAction& action);

bool is_current_condition_id(std::string_view name);
bool is_condition_action_type(std::string_view type);  // the three condition types, not the disable type

bool hitbox_action_is_navigate(const HitboxAction& action);
// The three condition types and "disable_current_condition".
bool hitbox_action_is_condition(const HitboxAction& action);

// A map whose type is "disable_current_condition", or a condition action naming a current-condition
// id with the mode "off", "false" or "0" (a missing mode does not qualify).
bool is_disable_current_condition_action(const HitboxAction& action);

// One {type: "condition", condition_id: tag, mode: "off", event: "click"} per owning tag, in order.
ActionList default_disable_owning_condition_actions(const EditorObject* object);

// Seeds the default click actions once per hitbox; returns whether one was added. Entries that are
// not maps are dropped from the object's actions.
bool ensure_default_hitbox_actions(EditorObject* object);

}  // namespace morlo::model
