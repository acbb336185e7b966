// designer/scene/picking.cpp — point picking over the current state's objects.
#include "designer/scene/picking.h"

#include <exception>

#include "designer/scene/object_geometry.h"
#include "designer/scene/textbox_draw.h"

namespace morlo::scene {

// Answers which objects lie under a point by passing each candidate through a visibility test and
// then a hit-box test. Visibility tests that throw fall back to a weaker one: full visibility to
// the condition tags, and the tags to visible. objects_at_point ties these together and keeps the
// order in which the candidates were listed.
bool is_condition_active(EditorModel& model, const EditorObject* o) {
  if (o == nullptr) return false;
  try {
    return model.is_visible(o->condition_tags);
  } catch (const std::exception&) {
    return true;  // a test that cannot be made does not hide the object
  }
}

bool is_scene_pickable(EditorModel& model, const EditorObject* o) {
  if (o == nullptr) return false;
  try {
    return model.object_is_visible(*o);
  } catch (const std::exception&) {
    return is_condition_active(model, o);
  }
}

namespace {

bool hidden_by_condition(EditorModel& model, const EditorObject& o) {
  try {
    return model.object_is_hide_suppressed(o);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::optional<Aabb> object_hit_box(EditorObject& o) {
  try {
    repair_border_pads(o);
    return object_aabb(o);
  } catch (const std::exception&) {
    // An object that cannot be measured is just not hit, and the walk goes on to the others.
    return std::nullopt;
  }
}

bool object_box_holds(EditorObject& o, double x, double y) {
  const std::optional<Aabb> box = object_hit_box(o);
  return box && box_holds_point(*box, x, y);  // no box, no hit
}

void objects_at_point(EditorModel& model, double x, double y, PickGates gates, std::vector<EditorObject*>& out) {
  // Cleared before the root check, so a reused vector never keeps hits from an earlier call.
  out.clear();
  if (model.at_forest_root()) return;
  const auto consider = [&](EditorObject* o) {
    if (o == nullptr) return;
    // Ignore tests the tags and the hide conditions separately, because is_scene_pickable would
    // also count the variable gate.
    const bool passes = gates == PickGates::Ignore
                            ? is_condition_active(model, o) && !hidden_by_condition(model, *o)
                            : is_scene_pickable(model, o);
    if (passes && object_box_holds(*o, x, y)) out.push_back(o);
  };
  if (gates == PickGates::Apply) {
    std::vector<EditorObject*> candidates;
    bool listed = true;
    try {
      candidates = model.visible_objects();
    } catch (const std::exception&) {
      // Without the model's list, the loop below walks all objects of the current state, and
      // consider still filters each one.
      listed = false;
    }
    if (listed) {
      for (EditorObject* o : candidates) consider(o);
      return;
    }
  }
  for (const model::ObjectPtr& o : model.current().objects) consider(o.get());
}

std::vector<EditorObject*> objects_at_point(EditorModel& model, double x, double y, PickGates gates) {
  std::vector<EditorObject*> out;
  objects_at_point(model, x, y, gates, out);
  return out;
}

}  // namespace morlo::scene
