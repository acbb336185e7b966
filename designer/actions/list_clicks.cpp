// designer/actions/list_clicks.cpp — the row and name-box handlers of the bottom lists.
#include "designer/actions/list_clicks.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "common/log.h"
#include "common/numbers.h"
#include "common/utf8.h"
#include "designer/actions/conventions.h"
#include "designer/actions/list_ids.h"
#include "designer/actions/hitbox_assign.h"
#include "designer/actions/edit_commit.h"
#include "designer/model/games_library.h"
#include "designer/sprites/dirty.h"
#include "designer/sprites/edit_caret.h"

namespace morlo::actions {

namespace {

using sprites::mark;
namespace flag = sprites;

constexpr double LIST_CHAR_W = 7.5;  // one character of the 13-pixel list font

// Called once a game is opened or a state entered. The rows then change under the pointer while
// ids such as "state:0" are used again, so a further quick press must not pair with the previous
// one.
void forget_double_click(Session& session) {
  session.last_list_click_t = 0.0;
  session.last_list_click_id.clear();
}

// Games and States rows: a plain press selects one row, a multi press toggles it and makes it current.
void pick_row_index(std::set<int>& multi, int& selected, int index, bool toggle) {
  if (toggle) {
    // erase returns how many entries it removed, so 0 means the row was not selected and is added.
    // With {1, 3}, a multi press on 3 leaves {1} but still makes 3 the current row.
    if (!multi.erase(index)) multi.insert(index);
  } else {
    multi = {index};
  }
  selected = index;
}

std::string game_label(const model::GameEntry& g) { return g.name.empty() ? g.id : g.name; }

// The path as log text: {0, 2} gives "[0, 2]" and an empty path gives "[]".
std::string path_text(const std::vector<int>& path) {
  std::string out = "[";
  for (size_t i = 0; i < path.size(); ++i) out += (i ? ", " : "") + std::to_string(path[i]);
  return out + "]";
}

// An unknown variable gives "?" so that log lines can be built without a check first.
std::string var_value_text(EditorModel& model, std::string_view name) {
  const model::EditorVariable* v = model.get_variable(name);
  return v ? std::to_string(v->value) : "?";
}

void print_line(std::string_view line) {
  // Lines made elsewhere carry their own tag.
  if (line.starts_with('[')) {
    // "[hide] text" is logged as "text" under the tag "hide". A line that opens with a bracket but
    // has no "] " is logged whole under the default tag below.
    const size_t close = line.find("] ");
    if (close != std::string_view::npos) {
      log_line(line.substr(1, close - 1), line.substr(close + 2));
      return;
    }
  }
  log_line("hide", line);
}

// An empty optional means that the games could not be listed, which callers can tell apart from a
// list with no games in it.
std::optional<std::vector<model::GameEntry>> games_or_report(std::string_view tag, std::string_view what) {
  return guarded(tag, what, std::optional<std::vector<model::GameEntry>>(),
                 [] { return std::optional<std::vector<model::GameEntry>>(model::list_games()); });
}

// The row is selected before the switch is tried, so it stays selected when the switch fails. A
// failure, whether reported or thrown, is logged and just the lists are redrawn.
void open_game(EditorModel& model, model::EditorSettings& settings, Session& session, int index,
               const model::GameEntry& game) {
  session.selected_game = index;
  session.multi_games = {index};
  forget_double_click(session);
  try {
    model::GameSwitch sw = model::switch_game(game.id, model, settings);
    if (!sw.ok) {
      log_line("games", "switch failed: " + sw.message);
      mark(session, flag::STATES);
      return;
    }
    const bool loaded = sw.project.loaded_ok;
    const std::string name = model::active_game_name();
    // The loaded project is parked in the session instead of being assigned to the model and
    // settings here, which the callers up the stack still hold by reference.
    session.pending_project = scene::PendingProject{
        .model = std::make_shared<model::EditorModel>(std::move(sw.project.model)),
        .settings = std::move(sw.project.settings),
        .game_id = game.id,
        .name = name};
    log_line("games", "switch → '" + name + "' (" + game.id + ") loaded=" + (loaded ? "True" : "False") +
                          " (restores last state/condition for this game)");
    mark(session, flag::STATES, flag::SCENE, flag::CREATE, flag::SELECTED, flag::HEADER);
  } catch (const std::exception& e) {
    log_line("games", std::string("switch failed: ") + e.what());
    mark(session, flag::STATES);
  }
}

bool game_row(EditorModel& model, model::EditorSettings& settings, Session& session, std::string_view id,
              std::string_view key, int mods, bool force) {
  // An open text edit is finished before the games are listed, so a name changed by it is already
  // in the list that is read below.
  commit_edit(model, settings, session);
  const auto i = whole_id(key);
  // A key that is not a number, or an index past the list, counts as handled: the press is used up
  // without effect.
  if (!i) return true;
  const auto games = games_or_report("games", "list failed");
  if (!games || *i < 0 || *i >= static_cast<int>(games->size())) return true;
  const model::GameEntry& game = (*games)[static_cast<size_t>(*i)];
  // The double-click test stands first because it also records the press; with force first, a
  // forced call would skip that.
  if (list_click_is_double(session, id) || force) {
    open_game(model, settings, session, *i, game);
    return true;
  }
  session.last_list_focus = "game";
  pick_row_index(session.multi_games, session.selected_game, *i, multi_mod(mods));
  mark(session, flag::STATES);
  log_line("games", "selected '" + game_label(game) + "' (dbl-click to open)");
  return true;
}

// Goes into a child state. The name is taken from the caller because, after the move, the index
// would refer to the new state's own children.
void enter_state(EditorModel& model, Session& session, int index, const std::string& name) {
  try {
    session.selected_state = index;
    session.multi_states = {index};
    session.link_state_name = name;
    forget_double_click(session);
    model.select_child_state(index);
    if (session.hitbox_action_mode) {
      // Moving between states drops the hitbox selection, so the target is selected again. No
      // child row is current yet, but link_state_name holds the state just entered, so Set Action
      // can use it without another pick.
      session.hitbox_state_picking = true;
      restore_hitbox_action_selection(model, session);
      session.selected_state = -1;
      session.multi_states.clear();
      session.link_state_name = name;
      log_line("hitbox", "entered '" + name + "' (path=" + path_text(model.state_path) +
                             ") — pick a row or Set Action for this state");
    } else {
      // Outside the assign mode the selected objects belong to the state being left, so the
      // selection is emptied.
      clear_object_selection(model, session);
      log_line("states", "enter '" + name + "' path=" + path_text(model.state_path));
    }
    mark(session, flag::STATES, flag::SCENE, flag::SELECTED);
  } catch (const std::exception& e) {
    log_line("states", std::string("enter failed: ") + e.what());
    mark(session, flag::STATES);
  }
}

// Records a choice in the assign mode without writing an action: that waits for Set Action. The
// hitbox is selected again so that picking a row does not lose it.
void pick_destination(EditorModel& model, Session& session, const std::string& name) {
  session.hitbox_state_picking = true;
  restore_hitbox_action_selection(model, session);
  log_line("hitbox", "destination state '" + name + "' — click Set Action");
}

bool state_row(EditorModel& model, model::EditorSettings& settings, Session& session, std::string_view id,
               std::string_view key, int mods, bool force) {
  session.last_list_focus = "state";
  commit_edit(model, settings, session);
  // These keys carry no plain row index. The press is used up, after the open edit has been
  // committed.
  if (key.starts_with("flat:")) return true;
  const auto i = whole_id(key);
  // The rows are read after the commit, which may have changed them.
  auto& rows = model.listable_states();
  if (!i || *i < 0 || *i >= static_cast<int>(rows.size())) return true;
  // A copy, since entering the state changes what the list holds.
  const std::string name = rows[static_cast<size_t>(*i)]->name;
  if (list_click_is_double(session, id) || force) {
    enter_state(model, session, *i, name);
    return true;
  }
  pick_row_index(session.multi_states, session.selected_state, *i, multi_mod(mods));
  session.link_state_name = name;
  if (session.hitbox_action_mode) {
    pick_destination(model, session, name);
  } else {
    log_line("states", "selected '" + name + "' (dbl-click to enter)");
  }
  mark(session, flag::STATES);
  return true;
}

// Makes one variable both the current one and the whole selection, dropping what was selected
// before.
void select_variable_alone(EditorModel& model, Session& session, const std::string& name) {
  model.selected_variable = name;
  session.multi_variables = {name};
  log_line("var", "selected '" + name + "' for create (value=" + var_value_text(model, name) +
                      ") — new objects gated to this value");
}

// True when the name is current and nothing else is selected with it. An empty selection set
// passes too, so a variable that is current without being in the set can still be pressed off.
bool only_selected_variable(EditorModel& model, const Session& session, const std::string& name) {
  if (!model.selected_variable || *model.selected_variable != name) return false;
  return std::all_of(session.multi_variables.begin(), session.multi_variables.end(),
                     [&](const std::string& v) { return v == name; });
}

bool var_row(EditorModel& model, model::EditorSettings& settings, Session& session, std::string_view key, int mods,
             bool force) {
  session.last_list_focus = "var";
  commit_edit(model, settings, session);
  const std::string name(key);
  // A multi press toggles the variable. When it is added it becomes current; when it is removed
  // the first one left takes over, and with none left there is no current variable.
  if (multi_mod(mods) && !force) {
    if (!session.multi_variables.erase(name)) session.multi_variables.insert(name);
    if (session.multi_variables.empty()) {
      model.selected_variable.reset();
      log_line("var", "deselected all — new objects are not variable-gated");
    } else {
      model.selected_variable = session.multi_variables.contains(name) ? name : *session.multi_variables.begin();
    }
  } else if (!force && only_selected_variable(model, session, name)) {
    model.selected_variable.reset();
    session.multi_variables.clear();
    log_line("var", "deselected '" + name + "' — new objects are not variable-gated (active integer unchanged)");
  } else {
    select_variable_alone(model, session, name);
  }
  mark(session, flag::STATES, flag::SCENE, flag::CREATE);
  return true;
}

bool obj_row(EditorModel& model, model::EditorSettings& settings, Session& session, std::string_view key) {
  session.last_list_focus = "obj";
  // A press on an object that no longer exists is used up here, before the open edit would be
  // committed.
  if (!resolve_obj(model, key)) return true;
  commit_edit(model, settings, session);
  EditorObject* object = resolve_obj(model, key);  // the commit may have renamed or removed it
  if (!object) return true;
  // While hiding is being assigned, a press on an object changes the hide setting and leaves the
  // selection as it is.
  if (session.hide_assign_mode) {
    print_line(apply_hide_when_toggle(model, object));
    mark(session, flag::STATES, flag::SELECTED, flag::SCENE, flag::SCENE_SEL);
    return true;
  }
  // Copied now because the log line is written after the selection has changed.
  const std::string kind = object->kind, name = object->name;
  toggle_object_multi(model, session, obj_key(*object));
  mark(session, flag::STATES, flag::SELECTED, flag::SCENE_SEL);
  log_line("select", "list " + kind + ":" + name + " → scene multi=" + format_list_of(session.multi_objects) +
                         " primary=" + escape_log_text(model.selected_object.value_or("None")));
  return true;
}

// Toggles a hitbox and keeps the object selection in step with it. The selection may refer to it
// by key or by bare name, so both forms are looked for and removed, while new entries use the key.
bool hb_row(EditorModel& model, model::EditorSettings& settings, Session& session, std::string_view key) {
  session.last_list_focus = "hb";
  commit_edit(model, settings, session);
  EditorObject* object = resolve_obj(model, key);
  if (!object) return true;
  const std::string k = obj_key(*object);
  const std::string kind = object->kind, name = object->name;
  const auto names_this = [&](const std::string& ref) { return ref == k || ref == name; };
  if (session.multi_hitboxes.contains(k) || session.multi_hitboxes.contains(name)) {
    session.multi_hitboxes.erase(k);
    session.multi_hitboxes.erase(name);
    const std::string refs[] = {k};
    deselect_objects(model, session, refs);
    // If the primary hitbox was the one removed, the first remaining one takes its place; a
    // different primary is left alone.
    if (model.selected_hitbox && names_this(*model.selected_hitbox)) {
      if (session.multi_hitboxes.empty()) {
        model.selected_hitbox.reset();
      } else {
        model.selected_hitbox = *session.multi_hitboxes.begin();
      }
    }
  } else {
    session.multi_hitboxes.insert(k);
    model.selected_hitbox = k;
    const std::string refs[] = {k};
    select_objects(model, session, refs, {.primary = k, .additive = true});
    // Set again after select_objects so that, whatever that call did to the hitbox selection, the
    // pressed hitbox ends up selected and primary.
    session.multi_hitboxes.insert(k);
    model.selected_hitbox = k;
  }
  // In the assign mode the pressed hitbox becomes the one whose actions are being set.
  if (session.hitbox_action_mode) {
    session.hitbox_action_target = k;
    session.hitbox_action_target_obj = k;
  }
  mark(session, flag::STATES, flag::SELECTED, flag::SCENE_SEL);
  log_line("hitbox", "selected " + kind + ":" + name);
  return true;
}

// A rename press on an object or hitbox name: selects it with its partners and opens the rename.
bool rename_object_row(EditorModel& model, Session& session, std::string_view target, std::string_view key,
                       double mx, double x0, bool hitbox) {
  EditorObject* object = resolve_obj(model, key);
  const size_t slash = key.rfind('/');
  // Without an object, the text comes from the key: the part after the last slash, so "a/b" gives
  // "b", or the whole key if it has none.
  const std::string display = object ? object->name : std::string(slash == key.npos ? key : key.substr(slash + 1));
  // The same press may have begun a drag or a marquee, which must not go on while a name is being
  // typed.
  sprites::clear_drag(session);
  sprites::clear_marquee(session);
  if (object) {
    const std::string k = obj_key(*object);
    if (hitbox) {
      session.multi_hitboxes.insert(k);
      model.selected_hitbox = k;
    }
    const std::string refs[] = {k};
    // Additive, so objects that were already selected stay selected next to the renamed one.
    select_objects(model, session, refs, {.primary = k, .additive = true});
  }
  begin_list_rename(session, target, display, mx, x0);
  mark(session, flag::STATES, flag::SELECTED, flag::SCENE_SEL);
  log_line("rename", std::string(hitbox ? "hb " : "obj ") + display + " (text) + scene select");
  return true;
}

}  // namespace

// The current state's conditions in their stored order, which is the order a Shift range runs
// over. At the forest root the result is empty and current() is not called.
std::vector<std::string> condition_names_in_order(EditorModel& model) {
  std::vector<std::string> out;
  if (model.at_forest_root()) return out;
  for (const model::EditorCondition& c : model.current().conditions) out.push_back(c.name);
  return out;
}

// Compares this press with the last one and then records it, so the call has a side effect and the
// answer depends on the order of presses. The id is kept after a double, so a third quick press on
// the same row is a double again unless forget_double_click was called. An empty stored id does
// not match.
bool list_click_is_double(Session& session, std::string_view click_id) {
  const Ticks now = now_ticks();
  const Ticks last = ticks_from_seconds(session.last_list_click_t);
  const bool is_double = !session.last_list_click_id.empty() && session.last_list_click_id == click_id &&
                         within_double_click(now - last, LIST_DOUBLE_CLICK);
  session.last_list_click_t = static_cast<double>(now) / static_cast<double>(TICKS_PER_SECOND);
  session.last_list_click_id = std::string(click_id);
  return is_double;
}

// Estimates the caret from a fixed character width. With the text starting at 100, a press at 130
// is 30 / 7.5 = 4, so the caret goes after the fourth character, or to the end of a shorter text.
// A press left of the text gives 0.
long long approx_caret_at(std::string_view text, double origin_x, double click_x) {
  if (text.empty()) return 0;
  const long long length = static_cast<long long>(utf8_length(text));
  const double at = round_half_even((click_x - origin_x) / LIST_CHAR_W);
  // Both limits are tested while the value is still floating point, because converting a value
  // that is not finite or is too large to an integer is undefined.
  if (!std::isfinite(at) || at <= 0) return 0;
  return at >= static_cast<double>(length) ? length : static_cast<long long>(at);
}

// Opens the text edit with the caret near the press and marks the lists, so callers that change
// nothing else need no mark of their own.
void begin_list_rename(Session& session, std::string_view target, std::string_view text, double mx,
                       double text_x0) {
  sprites::begin_edit(session, target, text, approx_caret_at(text, text_x0, mx));
  mark(session, flag::STATES);
}

// Shift extends a range from the anchor, a press on a selected condition removes it, and another
// press adds it. No modifier is needed to gather several. A name the current state does not have
// is ignored.
void pick_condition_row(EditorModel& model, Session& session, std::string_view name, int mods) {
  const std::vector<std::string> names = condition_names_in_order(model);
  const auto at = std::find(names.begin(), names.end(), name);
  if (at == names.end()) return;
  const std::string n(name);
  const auto anchor = std::find(names.begin(), names.end(), session.cond_pick_anchor);
  // The anchor may come from another state or have been deleted; then it is not among the names
  // and the press is treated as a plain one.
  if (shift_mod(mods) && anchor != names.end()) {
    // The anchor can lie on either side of the press, so the ends are sorted first. With A, B, C,
    // D, anchor D and a press on B, this adds B, C and D. Earlier picks stay, and so does the
    // anchor, ready for the next range.
    const auto lo = std::min(anchor, at), hi = std::max(anchor, at);
    for (auto it = lo; it <= hi; ++it) session.multi_conditions.insert(*it);
    model.selected_condition = n;
    log_line("conditions", "range '" + session.cond_pick_anchor + "' … '" + n +
                               "' multi=" + format_list_of(session.multi_conditions));
  } else if (session.multi_conditions.contains(n) || model.selected_condition == n) {
    session.multi_conditions.erase(n);
    // When the current condition is taken out, the first remaining pick becomes current, or none
    // if the set is empty.
    if (model.selected_condition == n) {
      if (session.multi_conditions.empty()) {
        model.selected_condition.reset();
      } else {
        model.selected_condition = *session.multi_conditions.begin();
      }
    }
    log_line("conditions", "deselect '" + n + "' multi=" + format_list_of(session.multi_conditions));
  } else {
    session.multi_conditions.insert(n);
    model.selected_condition = n;
    session.cond_pick_anchor = n;
    log_line("conditions", "select '" + n + "' multi=" + format_list_of(session.multi_conditions));
  }
  if (session.hitbox_action_mode) {
    // The current condition is counted along with the set, which removes duplicates, so the number
    // in the log is right whether or not it is also in the set.
    std::set<std::string> picked = session.multi_conditions;
    if (model.selected_condition && !model.selected_condition->empty()) picked.insert(*model.selected_condition);
    log_line("hitbox", std::to_string(picked.size()) + " condition(s) picked — Set Action will " +
                           (session.link_cond_mode == "on" ? "Enable" : "Disable") + " all of them");
  }
  mark(session, flag::STATES);
}

// Splits the id at its first colon and passes the rest on, so a key may hold colons itself:
// "state:flat:3" has the key "flat:3". False means the id is of no known kind; a known kind whose
// row is gone still returns true. force_navigate matters for games, states and variables.
bool handle_list_row(EditorModel& model, model::EditorSettings& settings, Session& session, std::string_view row_id,
                     int mods, bool force_navigate) {
  const size_t colon = row_id.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view kind = row_id.substr(0, colon), key = row_id.substr(colon + 1);
  if (kind == "game") return game_row(model, settings, session, row_id, key, mods, force_navigate);
  if (kind == "state") return state_row(model, settings, session, row_id, key, mods, force_navigate);
  if (kind == "cond") {
    session.last_list_focus = "cond";
    commit_edit(model, settings, session);
    pick_condition_row(model, session, key, mods);
    return true;
  }
  if (kind == "var") return var_row(model, settings, session, key, mods, force_navigate);
  if (kind == "obj") return obj_row(model, settings, session, key);
  if (kind == "hb") return hb_row(model, settings, session, key);
  return false;
}

// Handles a press on a row's name box. Depending on the kind and on whether it is a double, it
// moves the caret, starts a rename, picks the row or hands over to handle_list_row.
bool handle_list_rename(EditorModel& model, model::EditorSettings& settings, Session& session,
                        std::string_view target, double mx, double box_x0, int mods) {
  // Done before the early returns so that each press is recorded; otherwise a later press could be
  // judged against an outdated one.
  const bool dbl = list_click_is_double(session, target);
  // A single press in the box being edited just moves the caret. Going on from here would commit
  // the edit and end it.
  if (session.editing_text && session.edit_target == target && !dbl) {
    session.edit_caret = approx_caret_at(session.edit_buffer, box_x0, mx);
    session.caret_visible = true;
    mark(session, flag::STATES);
    return true;
  }
  commit_edit(model, settings, session);
  const size_t colon = target.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view kind = target.substr(0, colon), key = target.substr(colon + 1);
  // The first press on a game or state name may have begun a rename, which the commit above has
  // ended by now. The second press then opens the row, with force because the double has already
  // been established. Conditions and variables use a double for renaming instead.
  if (dbl && kind != "cond" && kind != "var") {
    if (kind == "state") log_line("states", "double-click enter " + std::string(key));
    if (kind == "game") log_line("games", "double-click open " + std::string(key));
    return handle_list_row(model, settings, session, target, 0, true);
  }
  if (kind == "game") {
    const auto i = whole_id(key);
    if (!i) {
      log_line("rename game", "not a game index: " + std::string(key));
      return true;
    }
    const auto games = games_or_report("rename game", "list failed");
    // A failed listing was already reported, so the press is used up; an index outside the list is
    // returned as not handled.
    if (!games) return true;
    if (*i < 0 || *i >= static_cast<int>(games->size())) return false;
    const std::string label = game_label((*games)[static_cast<size_t>(*i)]);
    session.selected_game = *i;
    session.multi_games = {*i};
    begin_list_rename(session, target, label, mx, box_x0);
    log_line("rename", "game '" + label + "' (text)");
    return true;
  }
  if (kind == "state") {
    const auto i = whole_id(key);
    auto& rows = model.listable_states();
    if (!i || *i < 0 || *i >= static_cast<int>(rows.size())) return false;
    const std::string name = rows[static_cast<size_t>(*i)]->name;
    session.selected_state = *i;
    session.multi_states = {*i};
    session.link_state_name = name;
    // In the assign mode a press on a state's name picks it as the destination instead of renaming
    // it. The lists are marked here because begin_list_rename, which would do so, is skipped.
    if (session.hitbox_action_mode) {
      pick_destination(model, session, name);
      mark(session, flag::STATES);
      return true;
    }
    begin_list_rename(session, target, name, mx, box_x0);
    log_line("rename", "state '" + name + "' (text)");
    return true;
  }
  if (kind == "cond") {
    session.last_list_focus = "cond";
    const std::string name(key);
    // The first press of the double went through pick_condition_row and may have removed the
    // condition, so it is put back before the rename opens. In the assign mode a double is just
    // two picks.
    if (dbl && !session.hitbox_action_mode) {
      model.selected_condition = name;
      session.multi_conditions.insert(name);
      session.cond_pick_anchor = name;
      begin_list_rename(session, target, name, mx, box_x0);
      log_line("rename", "cond " + name + " (text)");
    } else {
      pick_condition_row(model, session, name, mods);
    }
    return true;
  }
  if (kind == "var") {
    const std::string name(key);
    // The first press may have cleared this variable, so it is selected again before the rename. A
    // single press toggles: it clears the variable if it was selected alone and otherwise selects
    // it alone.
    if (dbl) {
      model.selected_variable = name;
      session.multi_variables = {name};
      begin_list_rename(session, target, name, mx, box_x0);
      log_line("rename", "var " + name + " (text)");
    } else if (only_selected_variable(model, session, name)) {
      model.selected_variable.reset();
      session.multi_variables.clear();
      log_line("var", "deselected '" + name + "' — new objects are not variable-gated (value stays " +
                          var_value_text(model, name) + ")");
    } else {
      select_variable_alone(model, session, name);
    }
    mark(session, flag::STATES, flag::SCENE, flag::CREATE);
    return true;
  }
  // Reached on single presses, since a double on an object or hitbox name was handed to its row
  // handler above.
  if (kind == "obj") return rename_object_row(model, session, target, key, mx, box_x0, false);
  if (kind == "hb") return rename_object_row(model, session, target, key, mx, box_x0, true);
  return false;
}

}  // namespace morlo::actions
