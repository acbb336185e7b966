// designer/interaction/mode.cpp — Edit/Play switch.
#include "designer/interaction/mode.h"

#include <algorithm>

#include "common/log.h"
#include "designer/interaction/play_lists.h"
#include "designer/model/list_presets.h"
#include "designer/scene/friends_search.h"
#include "designer/sprites/dirty.h"

namespace morlo::interaction {

namespace {

// Shared by both directions of the switch, so neither a half-placed shape nor a chosen tool
// carries over.
void end_edit_gestures(actions::Session& session) {
  sprites::clear_place(session);
  sprites::clear_drag(session);
  sprites::clear_marquee(session);
  session.selected_tool.reset();
}

// A variable that only hover controls drive goes back to idle when editing resumes.
bool hover_driven_only(const model::EditorVariable& v) {
  // all_of is true for an empty list, so without this check a variable with no controls would
  // count as hover-driven and be reset.
  if (v.value_controls.empty()) return false;
  return std::all_of(v.value_controls.begin(), v.value_controls.end(),
                     [](const model::ValueControl& c) { return c.mode == "hover"; });
}

// Does the switch without asking which mode was on. The hover state of the preview is dropped in
// both directions.
bool switch_mode(actions::EditorModel& model, actions::Session& session, bool edit) {
  session.edit_mode = edit;
  session.play_hover_hitbox.clear();
  session.play_hover_undo.reset();
  if (edit) {
    model.apply_var_gates = true;
    end_edit_gestures(session);
    close_all_list_dropdowns(&model);
    if (!model.at_forest_root()) {
      model::EditorState& state = model.current();
      for (auto& o : state.objects) {
        // Each list has its own try block, so one that can't return to its base mode doesn't keep
        // the others from it.
        try {
          if (o->kind == model::KIND_LIST && model::is_friends_search_list(*o)) scene::set_mode(*o, "base");
        } catch (...) {
        }
      }
      for (model::EditorVariable& v : state.variables) {
        // A stored 0 is read as the idle value 1, so it is left as 0; a hover-driven variable at 3
        // goes back to 1.
        const long long value = v.value == 0 ? 1 : v.value;
        if (value != 1 && hover_driven_only(v)) v.value = 1;
      }
    }
    log_line("mode", "Edit Mode — build / select / place");
  } else {
    // Objects and hitboxes are deselected separately, so the preview starts with neither selected.
    actions::clear_object_selection(model, session);
    end_edit_gestures(session);
    session.multi_hitboxes.clear();
    model.selected_hitbox.reset();
    model.apply_var_gates = true;
    close_all_list_dropdowns(&model);
    log_line("mode", "Play Mode — hitboxes + dropdown lists (Esc = Edit Mode)");
  }
  sprites::mark(session, sprites::HEADER, sprites::CREATE, sprites::SCENE, sprites::SELECTED, sprites::STATES);
  return session.edit_mode;
}

}  // namespace

bool set_edit_mode(actions::EditorModel& model, actions::Session& session, bool edit) {
  // Asking for the current mode ends nothing: a chosen tool or a running gesture survives, and
  // just the header and Create panel are marked.
  if (session.edit_mode == edit) {
    sprites::mark(session, sprites::HEADER, sprites::CREATE);
    return session.edit_mode;
  }
  return switch_mode(model, session, edit);
}

bool toggle_edit_mode(actions::EditorModel& model, actions::Session& session) {
  return switch_mode(model, session, !session.edit_mode);
}

}  // namespace morlo::interaction
