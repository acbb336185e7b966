// designer/actions/tests/fixture.h — a small project built in code for the editing tests.
#pragma once

#include <string>
#include <vector>

#include "designer/model/editor_model.h"
#include "designer/model/editor_settings.h"
#include "designer/model/geometry.h"
#include "designer/model/records.h"
#include "designer/sprites/session.h"

namespace morlo::actions::testing {

struct Project {
  model::EditorModel model;
  model::EditorSettings settings;
  sprites::Session session;

  model::EditorState& state() { return model.current(); }
  model::EditorObject& rect(const std::string& name, double x, double y, double w = 40, double h = 20) {
    model::EditorObject& o = model::append_object(
        state(), model::EditorObject{.name = name, .kind = std::string(model::KIND_RECTANGLE), .x = x, .y = y});
    o.rect_w = w;
    o.rect_h = h;
    model::rectangle_sync_from_center(o);
    return o;
  }
  // An empty project standing at the forest root.
  void empty_forest() {
    model.states.clear();
    leave_to_root();
  }
  // The view at the forest root, the states kept.
  void leave_to_root() {
    model.state_path.clear();
    model.current_state_index = -1;
  }
  void condition(const std::string& name, bool on) { state().conditions.push_back({name, on}); }
  static std::string key(const model::EditorObject& o) { return model::object_key(o); }
};

}  // namespace morlo::actions::testing
