// designer/scene/picking.h — which objects of the current state lie under a point of the scene, in
// design coordinates: every pickable object whose hit box (object_aabb) holds the point, in the
// state's list order, so the last one is the topmost. This is the list order, not the order the
// designer's scene pass draws in (it draws textboxes after everything else).
#pragma once

#include <optional>
#include <vector>

#include "designer/model/editor_model.h"
#include "designer/model/records.h"
#include "designer/scene/object_geometry.h"

namespace morlo::scene {

using model::EditorModel;
using model::EditorObject;

// Whether variable gates count. Hover and play-mode picking ignore them, so an object whose own
// hover or click action gates it off stays under the pointer instead of flickering in and out.
enum class PickGates { Apply, Ignore };

// True when the object's condition tags pass (untagged passes); false for null.
bool is_condition_active(EditorModel& model, const EditorObject* o);
// True when the object is fully visible now: tags, hide-when conditions and (when the model
// applies them) its variable gate; false for null.
bool is_scene_pickable(EditorModel& model, const EditorObject* o);

// Whether the object's hit box holds (x, y), under the edge rule below; false when it has no box.
bool object_box_holds(EditorObject& o, double x, double y);
// The hit box that test uses (a bordered textbox's pads repaired first), absent when it has none.
std::optional<Aabb> object_hit_box(EditorObject& o);
inline bool box_holds_point(const Aabb& b, double x, double y) { return b.x0 <= x && x < b.x1 && b.y0 <= y && y < b.y1; }
// Asks the memory for what is_scene_pickable and object_hit_box read of the object, for a walk over
// many objects to issue a few objects ahead.
inline void prefetch_pick_fields(const EditorObject& o) {
  __builtin_prefetch(&o.condition_tags);
  __builtin_prefetch(&o.hide_when_conditions);
  __builtin_prefetch(&o.x);
  __builtin_prefetch(&o.border);
  __builtin_prefetch(&o.rect_w);
}

// The objects under (x, y), bottom to top. The left and top edges of a box belong to it, the right
// and bottom edges do not. Empty at the forest root.
std::vector<EditorObject*> objects_at_point(EditorModel& model, double x, double y, PickGates gates = PickGates::Apply);
// The same into a caller's vector (cleared first), for per-frame hover picking.
void objects_at_point(EditorModel& model, double x, double y, PickGates gates, std::vector<EditorObject*>& out);

}  // namespace morlo::scene
