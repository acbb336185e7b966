// designer/interaction/router_strip.cpp — presses on the bottom strip: its footers, breadcrumb and
// scroll arrows, the hitbox footer, the condition and variable chips, the object rows' hitbox
// checkboxes, the palette swatches and the number-bank slots.
#include <algorithm>

#include "common/log.h"
#include "designer/actions/conventions.h"
#include "designer/actions/column_edit.h"
#include "designer/actions/edit_commit.h"
#include "designer/actions/hitbox_assign.h"
#include "designer/actions/list_clicks.h"
#include "designer/actions/palette_sources.h"
#include "designer/actions/rgb_edits.h"
#include "designer/interaction/router_branches.h"
#include "designer/model/games_library.h"
#include "designer/model/object_ops.h"
#include "designer/scene/picking.h"
#include "designer/sprites/bottom_layout.h"
#include "designer/sprites/bottom_ui.h"
#include "designer/sprites/dirty.h"
#include "designer/sprites/edit_caret.h"
#include "designer/sprites/session.h"

namespace morlo::interaction::detail {

namespace {

namespace hk = sprites::hit_kind;
using sprites::mark;

// The edit button means something different in each column. For colours it opens the armed swatch,
// for games it renames a row in place, and for the remaining columns it toggles the rename mode.
// An id that is not a number also ends in that toggle.
void section_edit(Press& p) {
  Session& s = p.session;
  const auto col = id_index(p.hit.id);
  if (col && *col == sprites::COL_RGBS) {
    if (actions::has_rgb_source(s, p.settings) && actions::open_palette_rgb(s, p.settings, s.selected_rgb_index))
      mark(s, sprites::MODAL);
    return;
  }
  if (col && *col == sprites::COL_GAMES) {
    actions::guarded("games", "edit failed", 0, [&] {
      const std::vector<model::GameEntry> games = model::list_games();
      int row = s.selected_game;
      // The stored row may not fit the list just read, so it is checked against its size. If it
      // does not fit, the row of the active game is used, and when that is not listed either,
      // nothing is opened.
      if (row < 0 || row >= static_cast<int>(games.size())) {
        row = -1;
        const std::string active = model::active_game_id();
        for (size_t i = 0; i < games.size(); ++i)
          if (games[i].id == active) row = static_cast<int>(i);
      }
      if (row < 0) return 0;
      const model::GameEntry& g = games[static_cast<size_t>(row)];
      // A game without a name is shown under its id, so the edit starts from the id and not from
      // an empty field.
      const std::string name = g.name.empty() ? g.id : g.name;
      sprites::begin_edit(s, "game:" + std::to_string(row), name);
      s.selected_game = row;
      mark(s, sprites::STATES);
      log_line("games", "rename '" + name + "'");
      return 0;
    });
    return;
  }
  s.section_rename_mode = !s.section_rename_mode;
  log_line("bottom", std::string("rename_mode=") + (s.section_rename_mode ? "True" : "False"));
}

// Scrolls one column by a single row. The item count is taken afresh for the column and handed to
// the scroll along with the direction, +1 for down and -1 for up. Ids outside the section range
// are dropped before they can be used as a column.
void section_scroll(Press& p, bool down) {
  Session& s = p.session;
  const auto col = id_index(p.hit.id);
  if (!col || *col < 0 || *col >= scene::SESSION_SECTION_COUNT) return;
  const int n = sprites::bottom_column_item_count(&p.model, &p.settings, s, *col);
  sprites::scroll_bottom_column(s, *col, down ? 1 : -1, n);
  mark(s, sprites::STATES);
}

// Goes up one level in the state tree. At the forest root there is nothing above, so the press is
// answered with taken(false) and changes nothing.
Outcome section_back(Press& p) {
  EditorModel& m = p.model;
  Session& s = p.session;
  if (m.at_forest_root()) return taken(false);
  // If the model declines to go back although a path is still there, the last step is cut off
  // directly, so the press still moves up one level.
  if (!m.go_back() && !m.state_path.empty()) m.state_path.pop_back();
  // The selected rows were positions in the level just left and would point at different states in
  // the new one.
  s.multi_states.clear();
  s.selected_state = -1;
  // While a hitbox action is being set up, going back is part of choosing its destination. The
  // hitbox selection is restored instead of cleared, and the state now reached becomes the
  // proposed destination: going back from B inside A proposes "A". At the root no state is left to
  // propose, so the name is emptied and one has to be picked.
  if (s.hitbox_action_mode) {
    s.hitbox_state_picking = true;
    actions::restore_hitbox_action_selection(m, s);
    const std::vector<std::string> names = m.branch_names();
    if (m.at_forest_root() || names.empty()) {
      s.link_state_name.clear();
      log_line("hitbox", "back → forest root — single-click a top-level State, then Set Action");
    } else {
      s.link_state_name = names.back();
      log_line("hitbox", "back → '" + s.link_state_name +
                             "' selected as destination (or pick another row, then Set Action)");
    }
  } else {
    actions::clear_object_selection(m, s);
  }
  mark(s, sprites::STATES, sprites::SCENE, sprites::SELECTED);
  return taken();
}

// Jumps to the breadcrumb step whose depth is in the hit id, counted from 0. In hitbox mode the
// step also becomes the destination to bind, and otherwise the object selection is cleared because
// the scene now shows another state.
void state_path_press(Press& p) {
  EditorModel& m = p.model;
  Session& s = p.session;
  actions::guarded("state_path", "error", 0, [&] {
    const auto depth = id_index(p.hit.id);
    // The names are read before the path is cut, so the depth still matches the breadcrumb as it
    // was pressed, both here and in the log line further down.
    const std::vector<std::string> names = m.branch_names();
    if (depth && *depth >= 0 && static_cast<size_t>(*depth) < names.size()) s.link_state_name = names[*depth];
    if (!m.at_forest_root() && depth && *depth >= 0) {
      // The path keeps the pressed step itself, hence the plus one. With the path 2, 0, 4 a press
      // on depth 1 leaves 2, 0. The minimum stops a depth past the end from reading beyond the
      // path.
      const size_t cut = std::min(m.state_path.size(), static_cast<size_t>(*depth) + 1);
      // This is a separate vector, so the model is not handed a piece of the very path it is about
      // to replace.
      const std::vector<int> path(m.state_path.begin(), m.state_path.begin() + static_cast<long>(cut));
      m.select_state_path(path);
    }
    if (s.hitbox_action_mode) {
      s.hitbox_state_picking = true;
      actions::restore_hitbox_action_selection(m, s);
      s.selected_state = -1;
      s.multi_states.clear();
      std::string path;
      for (const int i : m.state_path) path += (path.empty() ? "" : ", ") + std::to_string(i);
      const bool named = depth && *depth >= 0 && static_cast<size_t>(*depth) < names.size();
      log_line("hitbox", "breadcrumb → '" + (named ? names[static_cast<size_t>(*depth)] : std::string("?")) +
                             "' (path=[" + path + "]) — Set Action to bind");
    } else {
      actions::clear_object_selection(m, s);
    }
    mark(s, sprites::STATES, sprites::SCENE, sprites::SELECTED);
    return 0;
  });
}

// Done and Cancel both end here. With an action in progress the closing is left to
// end_hitbox_action_mode; without one only the footer is open, and it needs just the flag and a
// redraw.
void hitbox_footer_close(Press& p) {
  Session& s = p.session;
  s.hitbox_footer_open = false;
  if (s.hitbox_action_mode) {
    actions::end_hitbox_action_mode(s, true);
  } else {
    mark(s, sprites::STATES);
    log_line("hitbox", "Action closed");
  }
}

// Starts an action for the pressed event. Pressing the event that is already being set up returns
// early, so the choices made so far are kept. Pressing another event ends the first action and
// begins again.
void hitbox_action(Press& p) {
  Session& s = p.session;
  commit_open_edit(p);
  const std::string wanted = actions::norm_action_event(p.hit.id);
  if (s.hitbox_action_mode) {
    if (s.hitbox_action_event == wanted) return;
    actions::end_hitbox_action_mode(s, true);
    // Ending the mode belongs to closing the footer, so the flag is set again here to keep the
    // footer open for the new event.
    s.hitbox_footer_open = true;
  }
  actions::begin_hitbox_action_mode(p.model, s, wanted);
}

// Reads the hit id as a column and gives nothing for text that is not a number or for a number
// outside the sections, so the add and delete calls receive only valid columns.
std::optional<int> column_id(const Press& p) {
  const auto col = id_index(p.hit.id);
  if (!col || *col < 0 || *col >= scene::SESSION_SECTION_COUNT) return std::nullopt;
  return col;
}

// Stores the mode in lower case and falls back to "on" for anything but the two known words: "OFF"
// becomes "off", while an unknown word becomes "on".
void cond_mode(Press& p) {
  std::string mode = p.hit.id;
  for (char& c : mode) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (mode != "on" && mode != "off") mode = "on";
  p.session.link_cond_mode = mode;
  mark(p.session, sprites::STATES);
  log_line("hitbox", mode == "on" ? "condition action = Enable" : "condition action = Disable");
}

void condition_check(Press& p) {
  EditorModel& m = p.model;
  try {
    m.toggle_condition(p.hit.id);
    log_line("cond", "toggle " + p.hit.id);
  } catch (const std::exception& e) {
    log_line("cond", std::string("toggle failed: ") + e.what());
  }
  // Switching a condition can take objects out of the active set, so the selection is pruned right
  // after. This and the redraw also run when the toggle threw.
  actions::prune_inactive_selection(m, p.session);
  mark(p.session, sprites::STATES, sprites::SCENE, sprites::SELECTED);
}

// A variable chip's id is the variable name, a colon and the value. Names may hold colons, so the
// value is what follows the last one.
void var_value(Press& p) {
  commit_open_edit(p);
  // Splitting at the last colon turns "a:b:3" into the name "a:b" and the value 3. A tail that is
  // not a number ends the press without a change.
  const size_t colon = p.hit.id.rfind(':');
  if (colon == std::string::npos) return;
  const std::string name = p.hit.id.substr(0, colon);
  const auto value = id_index(std::string_view(p.hit.id).substr(colon + 1));
  if (!value) return;
  EditorModel& m = p.model;
  Session& s = p.session;
  const std::string v = std::to_string(*value);
  // In hitbox mode the chip names the target of the action being set up. The variable takes the
  // pressed value too, but the selection is not pruned as it is further down, and a failed set
  // still leaves the target chosen.
  if (s.hitbox_action_mode) {
    s.link_var_name = name;
    s.link_var_value = *value;
    try {
      m.set_variable_value(name, *value);
    } catch (...) {
    }
    m.selected_variable = name;
    s.multi_variables = {name};
    log_line("hitbox", "variable target " + name + "=" + v + " — click Variables → Set Action to bind");
    mark(s, sprites::STATES, sprites::SCENE, sprites::CREATE);
    return;
  }
  model::EditorVariable* var = m.get_variable(name);
  if (var == nullptr) return;
  // True when this variable is the only one selected, whether the multi-selection is empty or
  // holds just this name. It is worked out before anything is changed.
  const bool only = m.selected_variable == name &&
                    (s.multi_variables.empty() || (s.multi_variables.size() == 1 && *s.multi_variables.begin() == name));
  // A second press on the active value acts as a way out. With "door" selected alone at 2,
  // pressing 2 deselects it and leaves the value at 2, while pressing 3 sets 3 and keeps it
  // selected.
  if (only && var->value == *value) {
    m.selected_variable.reset();
    s.multi_variables.clear();
    log_line("var", "deselected '" + name + "' for create — new objects un-gated (active value remains " + v + ")");
    mark(s, sprites::STATES, sprites::SCENE, sprites::CREATE, sprites::SELECTED);
    return;
  }
  try {
    m.set_variable_value(name, *value);
  } catch (const std::exception& e) {
    log_line("var", std::string("set value: ") + e.what());
  }
  m.selected_variable = name;
  s.multi_variables = {name};
  // Objects can be tied to a variable's value, so the new value may hide some that are selected.
  // Those are dropped from the multi-selection before the primary object is looked at, because its
  // replacement comes from what remains.
  actions::prune_inactive_selection(m, s);
  std::erase_if(s.multi_objects, [&](const std::string& r) {
    return !scene::is_scene_pickable(m, actions::resolve_obj(m, r));
  });
  EditorObject* primary = m.selected_object ? actions::resolve_obj(m, *m.selected_object) : nullptr;
  // If the primary object is gone or hidden, the alphabetically first key among the remaining
  // objects takes its place. This is the same rule sel_delete uses, and it leaves no primary when
  // nothing remains.
  if (primary == nullptr || !scene::is_scene_pickable(m, primary)) {
    m.selected_object.reset();
    std::vector<std::string> keys;
    for (const std::string& r : s.multi_objects)
      if (EditorObject* o = actions::resolve_obj(m, r)) keys.push_back(actions::obj_key(*o));
    std::sort(keys.begin(), keys.end());
    if (!keys.empty()) m.selected_object = keys.front();
  }
  log_line("var", "'" + name + "' = " + v + " (active) + selected for create — new objects gated to " + name + "==" +
                      v + "; lists/scene hide other values");
  mark(s, sprites::STATES, sprites::SCENE, sprites::CREATE, sprites::SELECTED);
}

// Here the hit id is the bare variable name, because the model picks the new value itself. The log
// shows that value, or None when the model returned none.
void var_value_add(Press& p) {
  commit_open_edit(p);
  try {
    const auto added = p.model.add_variable_value(p.hit.id);
    log_line("var", "'" + p.hit.id + "' + → values include " + (added ? std::to_string(*added) : "None"));
  } catch (const std::exception& e) {
    log_line("var", std::string("add value: ") + e.what());
  }
  mark(p.session, sprites::STATES);
}

void var_value_del(Press& p) {
  commit_open_edit(p);
  try {
    model::EditorVariable* var = p.model.get_variable(p.hit.id);
    if (var != nullptr) {
      const std::vector<long long>& values = EditorModel::ensure_variable_values(*var);
      // Starting from 1 and passing over the value 1 means that a result of 1 says there is
      // nothing to remove. With the values 1, 2 and 5 the 5 goes; with only 1 the variable keeps
      // it and the press is just logged.
      long long largest = 1;
      for (long long v : values)
        if (v != 1) largest = std::max(largest, v);
      if (largest == 1) {
        log_line("var", "'" + p.hit.id + "' − → cannot remove (need ≥1 value)");
      } else {
        p.model.remove_variable_value(p.hit.id, largest);
        log_line("var", "'" + p.hit.id + "' − → removed " + std::to_string(largest));
      }
    }
  } catch (const std::exception& e) {
    log_line("var", std::string("del value: ") + e.what());
  }
  mark(p.session, sprites::STATES, sprites::SCENE);
}

void check_hitbox(Press& p) {
  EditorModel& m = p.model;
  try {
    model::toggle_object_hitbox(m, p.hit.id);
    // The hitbox selection in the session is derived from the objects' flags, so it is rebuilt
    // after the flag changes. The object is then looked up again to log the state it really ended
    // in.
    actions::sync_hitbox_selection_from_objects(m, p.session);
    EditorObject* o = actions::resolve_obj(m, p.hit.id);
    log_line("hitbox", p.hit.id + " → " + (o != nullptr && o->has_hitbox ? "True" : "False"));
  } catch (const std::exception& e) {
    log_line("hitbox", std::string("toggle failed: ") + e.what());
  }
  mark(p.session, sprites::STATES, sprites::SCENE, sprites::SELECTED);
}

// Handles the second half of colouring. A colour cell pressed earlier left its name in the focus,
// and a plain swatch press now paints it. Pressing the swatch first and the cell afterwards is
// handled in sel_field instead.
void palette_swatch(Press& p) {
  Session& s = p.session;
  commit_open_edit(p);
  const auto i = id_index(p.hit.id);
  if (!i) return;
  const bool inside = *i >= 0 && static_cast<size_t>(*i) < p.settings.rgb_palette.size();
  const bool multi = actions::multi_mod(p.mods);
  // The click test stands before the range test so that it sees each press with a readable index.
  // Only an index inside the palette can open the editor.
  if (actions::is_rgb_double_click(s, "palette:" + std::to_string(*i)) && inside) {
    actions::select_rgb_swatch(s, p.settings, *i);
    actions::open_palette_rgb(s, p.settings, *i);
    s.color_focus.clear();
    mark(s, sprites::MODAL, sprites::STATES);
    log_line("rgb", "open palette " + std::to_string(*i));
    return;
  }
  // The focus is copied before the swatch is selected, so the paint below does not depend on what
  // that selection does to it. With the multi-select modifier held the press only selects, and the
  // focus is dropped unpainted.
  const std::string focus = s.color_focus;
  actions::select_rgb_swatch(s, p.settings, *i, multi);
  if (!focus.empty() && inside && !multi) {
    const Rgb color = p.settings.rgb_palette[static_cast<size_t>(*i)];
    if (actions::paint_color_focus(p.model, p.settings, s, color, focus))
      log_line("rgb", "paste palette[" + std::to_string(*i) + "] → focus " + focus);
  }
  s.color_focus.clear();
  mark(s, sprites::STATES);
}

// Opens a number container for typing and makes it the selected one, which is what number_paste
// later reads. An edit outside the number bank is committed before the slot id is even checked, so
// it is kept also when the id turns out invalid.
void number_slot(Press& p) {
  Session& s = p.session;
  if (s.editing_text && !s.edit_target.starts_with("num_bank:")) commit_open_edit(p);
  // Slots run from 0 to 24.
  const auto slot = id_index_below(p.hit.id, 25);
  if (!slot) return;
  const std::string target = "num_bank:" + std::to_string(*slot);
  // The container is already open, so the press only moves the caret. Opening it again would
  // replace the typed text with the stored number. The offset of 3 shifts the start of the text
  // inward from the left edge of the cell.
  if (s.editing_text && s.edit_target == target) {
    s.edit_caret = approx_caret_at(s.edit_buffer, p.hit.x0 + 3.0, p.mx);
    s.selected_num_index = *slot;
    mark(s, sprites::CREATE);
    return;
  }
  // What is still open at this point is another container, and its text must be stored before the
  // edit state is reused.
  if (s.editing_text) actions::commit_edit(p.model, p.settings, s);
  s.number_focus.clear();
  const std::string value = std::to_string(actions::number_bank_get(p.settings, *slot));
  sprites::begin_edit(s, target, value, approx_caret_at(value, p.hit.x0 + 3.0, p.mx));
  s.selected_num_index = *slot;
  // Only one kind of source stays armed: taking a number drops the colour, just as focus_colour
  // drops the number.
  actions::clear_rgb_source(s);
  mark(s, sprites::STATES, sprites::CREATE);
  log_line("num", "edit container[" + std::to_string(*slot) + "]=" + value);
}

}  // namespace

// Sends each strip press to its handler. Most answers are taken whatever the handler achieved, but
// going back and the list rows pass on their own result. A kind not named here is returned as
// not_mine.
Outcome route_strip(Press& p) {
  Session& s = p.session;
  EditorModel& m = p.model;
  const std::string_view k = p.hit.kind;
  if (k == hk::HIDE_ASSIGN) return actions::toggle_hide_assign_mode(s), taken();
  if (k == hk::SECTION_ADD || k == hk::SECTION_DEL) {
    // The open edit is committed before rows are added or removed, since its target may name a row
    // by position, as "game:2" does.
    commit_open_edit(p);
    if (const auto col = column_id(p)) {
      if (k == hk::SECTION_ADD) {
        actions::bottom_add(m, p.settings, s, *col);
      } else {
        actions::bottom_del(m, p.settings, s, *col);
      }
    }
    return taken();
  }
  if (k == hk::SECTION_EDIT) return section_edit(p), taken();
  if (k == hk::SECTION_BACK) return section_back(p);
  if (k == hk::SECTION_SCROLL_UP || k == hk::SECTION_SCROLL_DOWN)
    return section_scroll(p, k == hk::SECTION_SCROLL_DOWN), taken();
  if (k == hk::STATE_PATH) return state_path_press(p), taken();
  if (k == hk::HITBOX_ACTION_OPEN) {
    commit_open_edit(p);
    s.hitbox_footer_open = true;
    mark(s, sprites::STATES);
    log_line("hitbox", "Action — choose Click or Hover (Cancel to close)");
    return taken();
  }
  if (k == hk::HITBOX_ACTION) return hitbox_action(p), taken();
  if (k == hk::HITBOX_ACTIONS_LIST) {
    commit_open_edit(p);
    // An action still being set up is ended before the list of actions opens, so the two do not
    // run side by side.
    if (s.hitbox_action_mode) actions::end_hitbox_action_mode(s, true);
    actions::open_hitbox_actions_modal(m, s);
    return taken();
  }
  if (k == hk::HITBOX_ACTION_DONE || k == hk::HITBOX_ACTION_CANCEL) return hitbox_footer_close(p), taken();
  if (k == hk::STATE_CHANGE) {
    commit_open_edit(p);
    actions::begin_hitbox_state_picking(s);
    return taken();
  }
  // The three buttons finish an action with the destination picked earlier. The commit comes first
  // so that a name still being typed has reached the model when the action is bound.
  if (k == hk::STATE_SET || k == hk::COND_SET || k == hk::VAR_SET) {
    commit_open_edit(p);
    if (k == hk::STATE_SET) {
      actions::apply_hitbox_action_set_state(m, s);
    } else if (k == hk::COND_SET) {
      actions::apply_hitbox_action_set_condition(m, s);
    } else {
      actions::apply_hitbox_action_set_variable(m, s);
    }
    return taken();
  }
  if (k == hk::COND_MODE) return cond_mode(p), taken();
  if (k == hk::CONDITION_CHECK) {
    // Outside hitbox mode the checkbox switches the condition itself. In hitbox mode the same
    // press is passed on as a click on the row "cond:" plus the id, so it goes through the row
    // handling and not through condition_check.
    if (!s.hitbox_action_mode) return condition_check(p), taken();
    commit_open_edit(p);
    return taken(actions::handle_list_row(m, p.settings, s, "cond:" + p.hit.id, p.mods));
  }
  if (k == hk::VAR_VALUE) return var_value(p), taken();
  if (k == hk::VAR_VALUE_ADD) return var_value_add(p), taken();
  if (k == hk::VAR_VALUE_DEL) return var_value_del(p), taken();
  if (k == hk::CHECK_HITBOX) return check_hitbox(p), taken();
  if (k == hk::RGB_SWATCH) return palette_swatch(p), taken();
  if (k == hk::NUM_BANK) return number_slot(p), taken();
  if (k == hk::LIST_RENAME) {
    const std::string id = p.hit.id;
    return taken(actions::handle_list_rename(m, p.settings, s, id, p.mx, p.hit.x0, p.mods));
  }
  if (k == hk::LIST_ROW) {
    // The id is copied before the commit, so the row handler gets the id that was pressed.
    const std::string id = p.hit.id;
    commit_open_edit(p);
    return taken(actions::handle_list_row(m, p.settings, s, id, p.mods));
  }
  return not_mine();
}

}  // namespace morlo::interaction::detail
