// shell/runtime/classify.h — which group an object of the played project belongs to (payment windows,
// password change, confirmations, Friends/Chat panel and toggles), the purchase stacking tiers, the
// boxes of the cover tests, and whether the open Friends/Chat panel covers a point.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "designer/scene/object_geometry.h"
#include "shell/runtime/play_project.h"

namespace morlo::runtime {

using scene::Aabb;

inline constexpr double MIN_OPACITY = 0.001;

bool is_purchase_ui_object(const EditorObject& o);
std::string_view modal_condition_name(const EditorObject& o);
bool is_change_password_ui_object(const EditorObject& o);
bool is_purchase_confirm_object(const EditorObject& o, ClientContext& context);
bool is_events_sure_object(const EditorObject& o);
bool is_friends_delete_confirm_object(const EditorObject& o);
bool is_friends_incoming_request_object(const EditorObject& o);
bool is_friends_or_chat_ui_object(const EditorObject& o);
bool is_friends_chat_toggle_object(const EditorObject& o);
bool is_chat_space_guide(const EditorObject& o);

int purchase_stack_tier(const EditorObject& o);
// Sorts purchase-window objects by tier, keeping their order within a tier. `keys` is scratch.
void sort_by_purchase_tier(std::vector<EditorObject*>& objects, std::vector<std::pair<int, std::size_t>>& keys);

Aabb obj_aabb(const EditorObject& o);
std::optional<Aabb> cover_aabb(EditorObject& o);
bool aabb_overlap(const Aabb& a, const Aabb& b);

bool purchase_overlay_active(PlayProject& project);
bool change_password_overlay_active(PlayProject& project);
bool friends_chat_covers_point(PlayProject& project, double sx, double sy);
void friends_chat_cover_boxes(PlayProject& project, std::vector<Aabb>& out);
bool hidden_by_cover_boxes(const EditorObject& o, const std::vector<Aabb>& covers);

inline double opacity_of(const EditorObject& o) { return o.transparency; }

}  // namespace morlo::runtime
