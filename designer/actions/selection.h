// designer/actions/selection.h — how objects are named and resolved, which may be selected, and the
// operations that select, deselect, toggle, clear and prune the object selection, widen it to bind
// partners, keep the hitbox selection in step with it and hide objects under the active conditions.
// Every path that changes which objects are selected goes through these.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "designer/actions/state_index.h"
#include "designer/model/editor_model.h"
#include "designer/sprites/session.h"

namespace morlo::actions {

using model::EditorModel;
using model::EditorObject;
using sprites::Session;
using KeySet = std::set<std::string>;

std::string obj_key(const EditorObject& object);
// A bare name, ObjectKey or ObjectRef in the current state, or (anywhere) in the whole project.
EditorObject* resolve_obj(EditorModel& model, std::string_view reference, bool anywhere = false);
bool is_obj_selected(EditorModel& model, const Session& session, const EditorObject& object);
KeySet selection_snapshot(EditorModel& model, const Session& session);
KeySet expand_binds(EditorModel& model, std::span<const std::string> references);
KeySet filter_condition_active_names(EditorModel& model, std::span<const std::string> references);
KeySet filter_scene_pickable_names(EditorModel& model, std::span<const std::string> references);
// The objects a drag, nudge or rotation moves: selection and primary, bind partners, active only.
KeySet drag_object_names(EditorModel& model, const Session& session);
// The topmost scene-pickable object under a scene point.
std::optional<std::string> object_at_point(EditorModel& model, double x, double y);
// Click-through of a stack: the entry below the primary (wrapping), else the topmost.
std::optional<std::string> cycle_object_at_point(EditorModel& model, const Session& session, double x, double y);

struct SelectOptions {
  std::optional<std::string> primary = std::nullopt;
  bool additive = false;
  bool expand_binds = true;
  bool scene_only = false;
};
void select_objects(EditorModel& model, Session& session, std::span<const std::string> references,
                    const SelectOptions& options = {});
// The same for objects given by their positions in an index of the current state, for a caller that
// has just walked the state and holds the index.
void select_objects(EditorModel& model, Session& session, const StateIndex& ix, std::span<const uint32_t> positions,
                    const SelectOptions& options = {});
void deselect_objects(EditorModel& model, Session& session, std::span<const std::string> references,
                      bool expand = true);
void toggle_object_multi(EditorModel& model, Session& session, std::string_view reference, bool expand = true);
void clear_object_selection(EditorModel& model, Session& session);
KeySet sync_selection_binds(EditorModel& model, Session& session);
bool prune_inactive_selection(EditorModel& model, Session& session);
void sync_hitbox_selection_from_objects(EditorModel& model, Session& session);
void retarget_selection_after_rename(EditorModel& model, Session& session, const EditorObject& object,
                                     std::string_view old_key, std::optional<std::string_view> old_name = std::nullopt);
// Both take sorted keys without repeats (the selection before and after a change).
void mark_selection(Session& session, std::span<const std::string> old_keys, std::span<const std::string> new_keys);
void bake_leaving_selection(EditorModel& model, std::span<const std::string> old_keys,
                            std::span<const std::string> new_keys);
std::string apply_hide_when_toggle(EditorModel& model, EditorObject* object);
bool toggle_hide_assign_mode(Session& session);

}  // namespace morlo::actions
