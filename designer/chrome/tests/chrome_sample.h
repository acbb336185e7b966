// designer/chrome/tests/chrome_sample.h — a small project the frame tests, goldens and pictures share:
// a path two states deep, conditions, variables with a bound value, objects of every listed kind with
// tags, a gate and hitboxes, a selection, and an eight-colour palette.
#pragma once

#include <string>

#include "designer/chrome/chrome_records.h"
#include "designer/model/editor_model.h"
#include "designer/model/editor_settings.h"
#include "designer/model/object_ops.h"

namespace morlo::chrome::testing {

// Each object gets the same x and y, so the samples lie on top of one another. The returned
// reference is to the appended object, which lets the caller set tags or a gate on it straight
// away.
inline model::EditorObject& sample_object(model::EditorState& s, std::string name, std::string_view kind,
                                          bool hitbox = false) {
  model::EditorObject& o = model::append_object(s, model::EditorObject{.name = std::move(name),
                                                                       .kind = std::string(kind), .has_hitbox = hitbox});
  o.x = 300;
  o.y = 300;
  return o;
}

inline void sample_project(model::EditorModel& m, model::EditorSettings& settings, ChromeState& ui) {
  m.states[0]->name = "Main Menu";
  // shop is still written to after a sibling and its own children are added, so this code relies
  // on append_child leaving earlier states where they are in memory.
  model::EditorState& shop = model::append_child(m.states[0]->children, "Shop");
  model::append_child(m.states[0]->children, "Settings");
  model::append_child(shop.children, "Cart");
  model::append_child(shop.children, "Checkout");
  // The first 0 is Main Menu and the second its first child, Shop, so the selected state is the
  // one filled below.
  const std::vector<int> path = {0, 0};
  m.select_state_path(path);
  // Conditions 0, 4 and 8 start true and the other nine false.
  for (int i = 0; i < 12; ++i) shop.conditions.push_back({"Cond " + std::to_string(i), i % 4 == 0});
  shop.conditions.push_back({"Store", true});
  shop.variables.push_back({.name = "coins", .value = 2, .values = {1, 2, 3}});
  shop.variables.push_back({.name = "lives", .value = 1, .values = {1, 5}});
  shop.variables[0].value_controls = {{.value = 3, .mode = "click", .hitboxes = {"Back"}}};
  sample_object(shop, "Divider", model::KIND_LINE);
  sample_object(shop, "Arrow", model::KIND_TRIANGLE, true);
  sample_object(shop, "Back", model::KIND_RECTANGLE, true).condition_tags = {"Store"};
  sample_object(shop, "Title", model::KIND_TEXTBOX).bind_group = "head";
  model::EditorObject& badge = sample_object(shop, "Badge", model::KIND_RECTANGLE, true);
  // coins starts at 2, so the gate on Badge is met at first; the control that sets coins to 3
  // would end that.
  badge.show_when_var = "coins";
  badge.show_when_equals = 2;
  sample_object(shop, "", model::KIND_RECTANGLE, true);
  m.selected_object = model::object_key(model::KIND_RECTANGLE, "Back");
  m.selected_variable = "coins";
  ui.multi_objects = {"Arrow"};
  ui.multi_conditions = {"Cond 1"};
  ui.selected_rgb_index = 2;
  ui.active_game_name = "Sample";
  settings.rgb_palette = {{0, 0, 0}, {1, 1, 1}, {0.9, 0.2, 0.2}, {0.2, 0.7, 0.3},
                          {0.2, 0.4, 0.95}, {0.95, 0.8, 0.1}, {1, 0.5, 0}, {0.5, 0.2, 0.8}};
}

}  // namespace morlo::chrome::testing
