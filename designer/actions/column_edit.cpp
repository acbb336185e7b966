// designer/actions/column_edit.cpp — column Add and Delete of the bottom strip.
#include "designer/actions/column_edit.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "common/log.h"
#include "designer/actions/conventions.h"
#include "designer/actions/list_drag.h"
#include "designer/actions/rgb_edits.h"
#include "designer/model/games_library.h"
#include "designer/model/object_ops.h"
#include "designer/sprites/bottom_layout.h"
#include "designer/sprites/dirty.h"

namespace morlo::actions {

namespace {

using sprites::mark;
namespace flag = sprites;
namespace fs = std::filesystem;

// Shared by add_game and del_games: a change of the active game can alter what each of these views
// shows, so they are marked together.
void mark_game_change(Session& session) {
  mark(session, flag::STATES, flag::SCENE, flag::CREATE, flag::SELECTED, flag::HEADER);
}

// Loads the now active game without saving the open one and hands it to the host. False (printed)
// when the library cannot open it; the designer then keeps its model.
bool hand_over_active_game(EditorModel& model, model::EditorSettings& settings, Session& session,
                           const std::string& game_id) {
  // SaveCurrent::No because the callers settle saving themselves: add_game has saved the open game
  // beforehand, while del_games must not save at all once the active game has moved.
  model::GameSwitch sw = model::switch_game(game_id, model, settings, model::SaveCurrent::No);
  if (!sw.ok) {
    log_line("games", "switch failed: " + sw.message);
    return false;
  }
  // The model argument stays as it is here. The loaded project is moved into pending_project, and
  // the name is read after the switch, so it belongs to the new game.
  session.pending_project = scene::PendingProject{
      .model = std::make_shared<model::EditorModel>(std::move(sw.project.model)),
      .settings = std::move(sw.project.settings),
      .game_id = game_id,
      .name = model::active_game_name()};
  return true;
}

// Works in the order save, create, hand over. A failure at a later step leaves the open model in
// the designer and marks the bottom lists alone, since the scene still shows the same game.
void add_game(EditorModel& model, model::EditorSettings& settings, Session& session) {
  try {
    // Must come first: the hand-over loads the new game without saving, so edits not written here
    // would be lost. If saving throws, no game is created.
    model::save_active_game(model, settings);
    const std::optional<std::string> gid = model::create_game("New Game");
    if (!gid) {
      log_line("bottom", "create game failed");
      mark(session, flag::STATES);
      return;
    }
    if (!hand_over_active_game(model, settings, session, *gid)) {
      mark(session, flag::STATES);
      return;
    }
    // pending_project may be dereferenced here because hand_over_active_game returned true, which
    // it does after filling it.
    log_line("games", "created '" + session.pending_project->name + "' (" + *gid + ")");
    mark_game_change(session);
  } catch (const std::exception& e) {
    log_line("bottom", std::string("add game failed: ") + e.what());
    mark(session, flag::STATES);
  }
}

// The name has to be read between add_state and go_back: current() is the new state until go_back
// returns to the list that shows it.
void add_state(EditorModel& model, Session& session) {
  model.add_state();
  const std::string name = model.current().name;
  model.go_back();
  // The new state is taken to be the last row of the list. With three rows after the add, idx is 2
  // and the row count passed on is 3.
  const int idx = static_cast<int>(model.listable_states().size()) - 1;
  session.selected_state = idx;
  session.multi_states = {idx};
  reveal_bottom_new_row(session, sprites::COL_STATES, idx, idx + 1, "state:" + std::to_string(idx), name);
  log_line("bottom", "add state → " + name);
  mark(session, flag::STATES, flag::SCENE);
}

// A condition belongs to a state, so at the forest root the first state is entered beforehand, and
// created if there is none. When that fails, the function returns without adding anything.
void add_condition(EditorModel& model, Session& session) {
  if (model.at_forest_root()) {
    try {
      model.ensure_has_state();
      model.select_child_state(0);
      // select_child_state may leave the model at the root without throwing. This throw turns that
      // case into the failure handled just below, so add_condition is not reached from the root.
      if (model.at_forest_root()) throw std::runtime_error("no state to enter");
      session.selected_state = 0;
      session.multi_states = {0};
      log_line("bottom", "entered state 0 to add condition");
    } catch (const std::exception& e) {
      log_line("bottom", std::string("enter state failed: ") + e.what());
      mark(session, flag::STATES);
      return;
    }
  }
  model.add_condition();
  // Prefers the name the model selected and falls back to the last condition. The row revealed
  // below is the last one in both cases, so a new condition has to be appended at the end.
  const std::string name = model.selected_condition.value_or(model.current().conditions.back().name);
  session.multi_conditions = {name};
  const int n = static_cast<int>(model.current().conditions.size());
  reveal_bottom_new_row(session, sprites::COL_CONDITIONS, n - 1, n, "cond:" + name, name);
  log_line("bottom", "add condition → " + name);
  mark(session, flag::STATES, flag::SCENE);
}

void add_variable(EditorModel& model, Session& session) {
  model.add_variable();
  // Rows are counted after the add, so the new variable is included if it is visible. The last
  // row's name stands in when the model selected nothing.
  const std::vector<model::EditorVariable*> rows = model.visible_variables();
  std::string name = model.selected_variable.value_or("");
  if (name.empty() && !rows.empty()) name = rows.back()->name;
  session.multi_variables = {name};
  const int n = static_cast<int>(rows.size());
  // std::max keeps the row index at 0 when no variable is visible, where n - 1 would be -1.
  reveal_bottom_new_row(session, sprites::COL_VARIABLES, std::max(n - 1, 0), n, "var:" + name, name);
  log_line("bottom", "add variable → " + name);
  mark(session, flag::STATES);
}

// Unlike the other adds, this one reveals no row and opens no rename. The rest is left to the
// palette modal, which is why MODAL is marked and not STATES.
void add_rgb_swatch(model::EditorSettings& settings, Session& session) {
  open_palette_rgb(session, settings, -2);
  mark(session, flag::MODAL);
  log_line("bottom", "add rgb swatch (modal)");
}

// ---- delete ---------------------------------------------------------------------------------------

bool game_listed(std::string_view id) {
  // Reads the catalog anew on each call. del_games relies on that to learn whether a game is gone
  // after a delete that reported failure, which its own earlier list cannot tell.
  const std::vector<model::GameEntry> games = model::list_games();
  return std::any_of(games.begin(), games.end(), [&](const model::GameEntry& g) { return g.id == id; });
}

void del_games(EditorModel& model, model::EditorSettings& settings, Session& session) {
  // A snapshot: the selected row numbers refer to this list, and it does not shrink while games
  // are deleted, so the indices keep their meaning through the loop.
  const std::vector<model::GameEntry> games = model::list_games();
  std::set<int> indices = session.multi_games;
  if (session.selected_game >= 0) indices.insert(session.selected_game);
  const std::string active_before = model::active_game_id();
  // With no row selected, Delete falls on the active game, looked up by its id.
  if (indices.empty()) {
    for (size_t i = 0; i < games.size(); ++i) {
      if (games[i].id == active_before) indices.insert(static_cast<int>(i));
    }
  }
  for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
    // A selected row may be left over from a longer list, so numbers outside the snapshot are
    // skipped.
    if (*it < 0 || *it >= static_cast<int>(games.size())) continue;
    const std::string& gid = games[static_cast<size_t>(*it)].id;
    if (gid.empty()) continue;
    if (model::delete_game(gid)) {
      log_line("games", "deleted " + gid);
    } else if (!game_listed(gid)) {
      // The catalog let the game go but its folder stayed behind.
      const auto dir = model::game_dir(gid);
      log_line("games", "deleted " + gid + " (folder left: could not remove " + (dir ? dir->string() : gid) + ")");
    }
  }
  // The row numbers are dropped because after the deletes they could point at other games.
  session.multi_games.clear();
  session.selected_game = -1;
  // Decided by the catalog, not by success flags: a delete that failed on its folder may still have
  // moved the active game, and saving this model then would overwrite the other game's project.
  const std::string active_after = model::active_game_id();
  if (active_after != active_before) hand_over_active_game(model, settings, session, active_after);
  mark_game_change(session);
}

// One of three sources is used, in this order: the multi-selection, the single selected row, or
// the state the model is in. At the forest root with nothing selected, nothing is deleted.
void del_states(EditorModel& model, Session& session) {
  if (!session.multi_states.empty()) {
    // Goes from the back so that a delete does not shift rows still to come. With rows 1 and 3,
    // row 3 goes first and row 1 keeps its number; the other way round, old row 3 would have
    // become row 2.
    for (auto it = session.multi_states.rbegin(); it != session.multi_states.rend(); ++it) {
      model.delete_listable_state(*it);
    }
    session.multi_states.clear();
  } else if (session.selected_state >= 0) {
    model.delete_listable_state(session.selected_state);
    session.selected_state = -1;
  } else if (!model.at_forest_root()) {
    model.delete_current_state();
  }
  mark(session, flag::STATES, flag::SCENE);
}

void del_conditions(EditorModel& model, Session& session) {
  std::vector<std::string> names(session.multi_conditions.begin(), session.multi_conditions.end());
  // The selected condition is appended even when the multi-selection holds it too, so
  // delete_conditions can receive the same name twice. All names go to the model in one call.
  if (model.selected_condition && !model.selected_condition->empty()) names.push_back(*model.selected_condition);
  if (!names.empty()) model.delete_conditions(names);
  session.multi_conditions.clear();
  model.selected_condition.reset();
  mark(session, flag::STATES, flag::SCENE);
}

void del_variables(EditorModel& model, Session& session) {
  // A set, so a variable that is both selected and multi-selected is deleted once.
  std::set<std::string> names = session.multi_variables;
  if (model.selected_variable && !model.selected_variable->empty()) names.insert(*model.selected_variable);
  for (const std::string& n : names) model.delete_variable(n);
  session.multi_variables.clear();
  model.selected_variable.reset();
  mark(session, flag::STATES);
}

void del_objects(EditorModel& model, Session& session, int col) {
  // A copy, because the loop erases from session.multi_objects while it walks the candidates.
  std::set<std::string> candidates = session.multi_objects;
  if (model.selected_object && !model.selected_object->empty()) candidates.insert(*model.selected_object);
  const auto kinds = sprites::kinds_for_col(col);
  int deleted = 0;
  for (const std::string& c : candidates) {
    EditorObject* object = resolve_obj(model, c);
    if (!object) {
      // The reference no longer leads to an object, so it is dropped from the selection and not
      // counted as a delete.
      session.multi_objects.erase(c);
      continue;
    }
    // Objects of another column's kind are passed over and stay selected: Delete under one column
    // leaves the others alone.
    if (std::find(kinds.begin(), kinds.end(), object->kind) == kinds.end()) continue;
    // Copied before the delete, since object must not be read once model::delete_object has
    // removed it.
    const std::string key = obj_key(*object), kind = object->kind, name = object->name;
    const bool ok = guarded("del", "object failed " + escape_log_text(key), false,
                            [&] { return model::delete_object(model, key); });
    if (!ok) continue;
    ++deleted;
    log_line("del", kind + ":" + name);
    // The selection may refer to an object by key, by name or by the spelling in c, so all three
    // are erased.
    session.multi_objects.erase(key);
    session.multi_objects.erase(name);
    session.multi_objects.erase(c);
  }
  // Clears entries that stopped resolving during the deletes. After that a lost primary selection
  // is cleared, and the first object still selected takes its place.
  std::erase_if(session.multi_objects, [&](const std::string& m) { return resolve_obj(model, m) == nullptr; });
  if (model.selected_object && !resolve_obj(model, *model.selected_object)) model.selected_object.reset();
  if (!model.selected_object && !session.multi_objects.empty()) {
    model::select_object(model, *session.multi_objects.begin());
  }
  if (deleted == 0) log_line("del", "no objects deleted (col=" + std::to_string(col) + ")");
  mark(session, flag::STATES, flag::SCENE, flag::SELECTED);
}

// Hitbox references are object references. Deleting one turns the object's has_hitbox off and
// keeps the object. Each is guarded separately, so a failure on one does not stop the rest.
void del_hitboxes(EditorModel& model, Session& session) {
  std::set<std::string> refs = session.multi_hitboxes;
  if (model.selected_hitbox && !model.selected_hitbox->empty()) refs.insert(*model.selected_hitbox);
  for (const std::string& r : refs) {
    guarded("del", "hitbox failed " + escape_log_text(r), false, [&] {
      EditorObject* object = resolve_obj(model, r);
      if (object) object->has_hitbox = false;
      return object != nullptr;
    });
  }
  session.multi_hitboxes.clear();
  model.selected_hitbox.reset();
  mark(session, flag::STATES, flag::SCENE);
}

void del_rgbs(model::EditorSettings& settings, Session& session) {
  std::set<int> indices = session.multi_rgb;
  if (session.selected_rgb_index >= 0) indices.insert(session.selected_rgb_index);
  auto& palette = settings.rgb_palette;
  // Highest index first, as each erase moves the later swatches down. With 0 and 2 selected in a
  // palette of four, erasing 0 first would make index 2 the old swatch 3.
  for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
    if (*it >= 0 && *it < static_cast<int>(palette.size())) palette.erase(palette.begin() + *it);
  }
  session.multi_rgb.clear();
  session.selected_rgb_index = -1;
  mark(session, flag::STATES);
}

}  // namespace

void bottom_add(EditorModel& model, model::EditorSettings& settings, Session& session, int column) {
  const std::string col = std::to_string(column);
  try {
    switch (column) {
      case sprites::COL_GAMES:
        add_game(model, settings, session);
        return;
      case sprites::COL_STATES:
        add_state(model, session);
        return;
      case sprites::COL_CONDITIONS:
        add_condition(model, session);
        return;
      case sprites::COL_VARIABLES:
        add_variable(model, session);
        return;
      case sprites::COL_RGBS:
        add_rgb_swatch(settings, session);
        return;
      default:
        // Object and hitbox columns end up here: they can be deleted from but have no Add of their
        // own.
        log_line("bottom", "add ignored col=" + col);
        return;
    }
  } catch (const std::exception& e) {
    log_line("bottom", "add col=" + col + " failed: " + e.what());
    mark(session, flag::STATES);
  }
}

void bottom_del(EditorModel& model, model::EditorSettings& settings, Session& session, int column) {
  const std::string col = std::to_string(column);
  try {
    switch (column) {
      case sprites::COL_GAMES:
        del_games(model, settings, session);
        break;
      case sprites::COL_STATES:
        del_states(model, session);
        break;
      case sprites::COL_CONDITIONS:
        del_conditions(model, session);
        break;
      case sprites::COL_VARIABLES:
        del_variables(model, session);
        break;
      case sprites::COL_HITBOXES:
        del_hitboxes(model, session);
        break;
      case sprites::COL_RGBS:
        del_rgbs(settings, session);
        break;
      default:
        // Object columns have no case of their own and are recognised by having kinds. A column
        // without kinds deletes nothing.
        if (sprites::kinds_for_col(column).empty()) break;
        del_objects(model, session, column);
        break;
    }
  } catch (const std::exception& e) {
    log_line("bottom", "del col=" + col + " failed: " + e.what());
    mark(session, flag::STATES);
  }
  log_line("bottom", "del col=" + col);
}

}  // namespace morlo::actions
