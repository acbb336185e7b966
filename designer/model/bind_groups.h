// designer/model/bind_groups.h — groups of objects of one state that the designer selects, copies
// and drags as one. Membership is each object's `bind_group` text ("bind_" and a number; empty or
// blank: no group), compared after trimming; only objects of the current state count. A group left
// with fewer than two members is dissolved whenever the groups are tidied.
//
// Members are given as ObjectKey texts, so a textbox and a rectangle of one name stay apart.
#pragma once

#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "designer/model/editor_model.h"

namespace morlo::model {

// The trimmed group id of the object the reference finds; empty when none or in no group.
std::string bind_group_of(EditorModel& model, std::string_view name);

// The ObjectKey of every object of the current state in the group, in list order.
std::vector<std::string> objects_in_bind_group(EditorModel& model, std::string_view group);

// The keys of the referenced objects and of all their partners. References that find nothing add
// nothing.
std::set<std::string> expand_bound_names(EditorModel& model, std::span<const std::string> names);

// The lowest "bind_N" that no object of the current state holds.
std::string alloc_bind_group(EditorModel& model);

// Puts the referenced objects and all their partners into one group: the one group they already
// share, else a fresh one (so binding members of two groups merges them). Returns the id, or absent
// when fewer than two objects are involved or at the forest root.
std::optional<std::string> bind_objects(EditorModel& model, std::span<const std::string> names);

// Takes the referenced objects and all their partners out of their groups; returns how many objects
// left a group.
int unbind_objects(EditorModel& model, std::span<const std::string> names);

// Dissolves every group of the current state with fewer than two members.
void prune_singleton_bind_groups(EditorModel& model);

}  // namespace morlo::model
