// designer/sprites/tests/bottom_fixture.h — a sample project for the bottom strip's tests: a games
// catalog in a temporary designer folder, nested states, 30 conditions, variables with values,
// objects of every column (one hidden by an active hide-when condition, one selected) and a palette.
#pragma once

#include <string>
#include <vector>

#include "common/files.h"
#include "designer/model/designer_paths.h"
#include "designer/model/editor_layout.h"
#include "designer/model/editor_model.h"
#include "designer/model/editor_settings.h"
#include "designer/model/games_library.h"
#include "designer/model/records.h"
#include "designer/sprites/bottom_layout.h"
#include "tests/support/temp_dir.h"

namespace morlo::sprites::fixtures {

// A temporary designer folder, the default window and no custom column widths for the object's
// life; the folder and the window are put back afterwards.
class StripEnvironment {
 public:
  StripEnvironment() : old_dir_(model::designer_dir()) {
    model::set_designer_dir(dir_.path());
    model::set_layout_window_size(model::DEFAULT_WINDOW_W, model::DEFAULT_WINDOW_H);
    set_custom_col_widths(std::nullopt, false);
  }
  ~StripEnvironment() {
    set_custom_col_widths(std::nullopt, false);
    model::set_layout_window_size(model::DEFAULT_WINDOW_W, model::DEFAULT_WINDOW_H);
    model::set_designer_dir(old_dir_);
  }
  StripEnvironment(const StripEnvironment&) = delete;
  StripEnvironment& operator=(const StripEnvironment&) = delete;
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  morlo::testing::TempDir dir_;
  std::filesystem::path old_dir_;
};

// Writes a catalog of `n` games ("game_0" ...; the second one active) into the designer folder.
inline void write_games(int n) {
  Json games = Json::array();
  for (int i = 0; i < n; ++i) {
    games.push_back(Json{{"id", "game_" + std::to_string(i)}, {"name", "Game " + std::to_string(i)}});
  }
  write_json_atomic(model::catalog_path(), Json{{"version", 1}, {"active", n > 1 ? "game_1" : "game_0"}, {"games", games}});
}

inline model::EditorObject& add_object(model::EditorState& state, std::string name, std::string_view kind,
                                       bool hitbox = false) {
  return model::append_object(
      state, model::EditorObject{.name = std::move(name), .kind = std::string(kind), .has_hitbox = hitbox});
}

// Main Menu / Shop with the children Cart and Checkout; Shop is current.
inline model::EditorState& sample_states(model::EditorModel& m) {
  m.states[0]->name = "Main Menu";
  model::EditorState& shop = model::append_child(m.states[0]->children, "Shop");
  model::append_child(m.states[0]->children, "Settings");
  model::append_child(shop.children, "Cart");
  model::append_child(shop.children, "Checkout");
  const std::vector<int> path = {0, 0};
  m.select_state_path(path);
  return shop;
}

inline void sample_project(model::EditorModel& m, model::EditorSettings& settings) {
  write_games(3);
  model::EditorState& shop = sample_states(m);
  for (int i = 0; i < 29; ++i) shop.conditions.push_back({"Cond " + std::to_string(i), i % 4 == 0});
  shop.conditions.push_back({"Store", true});
  shop.variables.push_back({.name = "coins", .value = 2, .values = {1, 2, 3}});
  shop.variables.push_back({.name = "lives", .value = 1, .values = {1}});
  add_object(shop, "Divider", model::KIND_LINE);
  add_object(shop, "Arrow", model::KIND_TRIANGLE, true);
  add_object(shop, "Back", model::KIND_RECTANGLE, true);
  add_object(shop, "Panel", model::KIND_RECTANGLE).hide_when_conditions = {"Store", "Library"};
  add_object(shop, "Title", model::KIND_TEXTBOX);
  add_object(shop, "Items", model::KIND_LIST, true);
  m.selected_object = model::object_key(model::KIND_RECTANGLE, "Back");
  m.selected_variable = "coins";
  m.selected_condition = "Cond 1";
  settings.rgb_palette = {{0, 0, 0}, {1, 1, 1}, {0.9, 0.2, 0.2}, {0.2, 0.7, 0.3},
                          {0.2, 0.4, 0.95}, {0.95, 0.8, 0.1}, {1, 0.5, 0}, {0.5, 0.2, 0.8}};
}

}  // namespace morlo::sprites::fixtures
