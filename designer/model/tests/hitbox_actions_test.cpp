// designer/model/tests/hitbox_actions_test.cpp — running click, hover and leave actions in their fixed
// order, the default actions of a hitbox, and hover undo.
#include "designer/model/hitbox_actions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "designer/model/editor_model.h"

namespace morlo::model {
namespace {

using testing::ElementsAre;

// Two roots: "Start" (conditions Menu, Colors, Tip; variable V) and "Main" (Menu, Colors, Old),
// with the model inside Start.
EditorModel two_state_model() {
  // A new model already holds one root state, which is renamed here instead of being added.
  EditorModel model;
  model.states[0]->name = "Start";
  EditorState& start = *model.states[0];
  // The order matters: tests reach these by index, and the lists of active names follow it.
  start.conditions = {{.name = "Menu"}, {.name = "Colors", .active = true}, {.name = "Tip"}};
  start.variables.push_back({.name = "V", .values = {1, 2}});
  EditorState& main = append_child(model.states, "Main");
  // Old is on in Main alone, so it shows whether a navigation switched the conditions of its
  // destination off.
  main.conditions = {{.name = "Menu"}, {.name = "Colors", .active = true}, {.name = "Old", .active = true}};
  // The value 5 is allowed in Main but not in Start, which lets a test tell in which scope a
  // variable action ran.
  main.variables.push_back({.name = "V", .values = {1, 2, 5}});
  return model;
}

// Puts the button into the current state and returns a reference to the stored object. The actions
// go in as given, with no default actions seeded.
EditorObject& hitbox(EditorModel& model, ActionList actions, TextList tags = {}) {
  return append_object(model.current(), {.name = "Button",
                                         .kind = "rectangle",
                                         .has_hitbox = true,
                                         .hitbox_actions = std::move(actions),
                                         .condition_tags = std::move(tags)});
}

// Names of the conditions that are on in the current state, so the result changes meaning once an
// action navigates.
std::vector<std::string> active(EditorModel& model) { return model.active_condition_names(); }

TEST(HitboxActionsTest, NavigateWithConditionsRunsOnAnAllOffDestination) {
  // Main starts with Colors and Old on. Because the list holds condition actions as well, these
  // are switched off on arrival, and then both condition actions run in Main, even the one listed
  // before the navigate. Old is not named by any action, so its absence from the result proves the
  // clearing.
  EditorModel model = two_state_model();
  EditorObject& button = hitbox(model, {{{"type", "condition"}, {"condition_id", "Menu"}, {"mode", "on"}},
                                        {{"type", "navigate"}, {"to_state", "Main"}},
                                        {{"type", "condition"}, {"condition", "Colors"}, {"mode", "off"}}});
  EXPECT_TRUE(model.run_hitbox_actions(&button));
  EXPECT_EQ(model.state_path, (std::vector<int>{1}));
  EXPECT_THAT(active(model), ElementsAre("Menu"));
  EXPECT_TRUE(model.states[0]->conditions[1].active);  // the old state is left as it was
  EXPECT_FALSE(model.states[0]->conditions[0].active);
}

// With no condition action in the list, Main keeps Colors and Old on. The case also covers the
// "state" key and the loose matching of letter case in the state name and the event.
TEST(HitboxActionsTest, NavigateAloneLeavesConditionsOfBothStates) {
  EditorModel model = two_state_model();
  EditorObject& button = hitbox(model, {{{"type", "navigate"}, {"state", "main"}}});
  EXPECT_TRUE(model.run_hitbox_actions(&button, "CLICK"));
  EXPECT_EQ(model.state_path, (std::vector<int>{1}));
  EXPECT_THAT(active(model), ElementsAre("Colors", "Old"));
  EXPECT_TRUE(model.states[0]->conditions[1].active);
}

// The place relative to the navigate decides the scope of a variable action, unlike a condition
// action, which runs after the move either way. The second one also covers the other spellings:
// "set_variable", "var" and "equals".
TEST(HitboxActionsTest, VariableActionsRunInTheScopeOfTheirPass) {
  EditorModel model = two_state_model();
  EditorObject& button = hitbox(model, {{{"type", "variable"}, {"variable", "V"}, {"value", 2}},
                                        {{"type", "navigate"}, {"to_state", "Main"}},
                                        {{"type", "condition"}, {"condition_id", "Menu"}, {"mode", "on"}},
                                        {{"type", "set_variable"}, {"var", "V"}, {"equals", 5}}});
  EXPECT_TRUE(model.run_hitbox_actions(&button));
  EXPECT_EQ(model.states[0]->variables[0].value, 2);  // set before the move, in Start
  EXPECT_EQ(model.states[1]->variables[0].value, 5);  // listed after the navigate, ran in Main
  EXPECT_THAT(active(model), ElementsAre("Menu"));
}

// Main is the third root but was appended before Third, so its index is 1 and Third has 2. An
// unknown name in between must not stop the search. The condition action has no mode and so flips
// Menu from off to on.
TEST(HitboxActionsTest, LastNavigateFoundWins) {
  EditorModel model = two_state_model();
  append_child(model.states, "Third");
  EditorObject& button = hitbox(model, {{{"type", "navigate"}, {"to_state", "Third"}},
                                        {{"type", "navigate"}, {"to_state", "Nowhere"}},
                                        {{"type", "navigate"}, {"to_state", "Main"}},
                                        {{"type", "condition"}, {"condition_id", "Menu"}}});
  EXPECT_TRUE(model.run_hitbox_actions(&button));
  EXPECT_EQ(model.state_path, (std::vector<int>{1}));
  EXPECT_THAT(active(model), ElementsAre("Menu"));
}

// Switching everything off belongs to an actual move. Here none happens, so Colors stays on and
// Tip is flipped in Start. The condition action alone is enough for the run to report an effect.
TEST(HitboxActionsTest, MissingDestinationLeavesConditionsOn) {
  EditorModel model = two_state_model();
  EditorObject& button = hitbox(model, {{{"type", "navigate"}, {"to_state", "Nowhere"}},
                                        {{"type", "toggle_condition"}, {"condition_id", "Tip"}}});
  EXPECT_TRUE(model.run_hitbox_actions(&button));
  EXPECT_EQ(model.state_path, (std::vector<int>{0}));
  EXPECT_THAT(active(model), ElementsAre("Colors", "Tip"));
}

// An action without an event belongs to click, and an empty event name asks for click too. Event
// names ignore case, so "Hover" answers to "hover". The entry that is a plain string is skipped.
TEST(HitboxActionsTest, EventSelectsTheActions) {
  EditorModel model = two_state_model();
  EditorObject& button = hitbox(model, {{{"type", "condition"}, {"condition_id", "Tip"}, {"mode", "on"}, {"event", "Hover"}},
                                        {{"type", "condition"}, {"condition_id", "Menu"}, {"mode", "on"}},
                                        "not a map"});
  EXPECT_TRUE(EditorModel::hitbox_has_event_actions(&button));
  EXPECT_TRUE(EditorModel::hitbox_has_event_actions(&button, ""));
  EXPECT_FALSE(EditorModel::hitbox_has_event_actions(&button, "leave"));
  EXPECT_FALSE(EditorModel::hitbox_has_event_actions(nullptr, "click"));
  // No action is listed for leave, so nothing changes and the result is false.
  EXPECT_FALSE(model.run_hitbox_actions(&button, "leave"));
  EXPECT_TRUE(model.run_hitbox_actions(&button, ""));
  EXPECT_THAT(active(model), ElementsAre("Menu", "Colors"));
  EXPECT_TRUE(model.run_hitbox_actions(&button, "hover"));
  EXPECT_THAT(active(model), ElementsAre("Menu", "Colors", "Tip"));
}

// The flag on the object decides, not the list: the action is still there but must not run.
TEST(HitboxActionsTest, NothingRunsWithoutAHitbox) {
  EditorModel model = two_state_model();
  EditorObject& button = hitbox(model, {{{"type", "condition"}, {"condition_id", "Menu"}, {"mode", "on"}}});
  button.has_hitbox = false;
  EXPECT_FALSE(model.run_hitbox_actions(&button));
  EXPECT_FALSE(model.run_hitbox_actions(nullptr));
  EXPECT_THAT(active(model), ElementsAre("Colors"));
}

// The effect is the value that run_hitbox_actions returns: whether an action did something, not
// whether one was found.
struct ActionCase {
  const char* label;
  HitboxAction action;
  bool effect;
  std::vector<std::string> active_after;  // Start begins with Colors on
};

class SingleActionTest : public testing::TestWithParam<ActionCase> {};

// A condition owns the button when the button carries its name as a tag. Menu is on but not a tag,
// so it shows that closing the current conditions leaves the others alone.
TEST_P(SingleActionTest, ReportsItsEffectAndLeavesTheConditionsAsExpected) {
  EditorModel model = two_state_model();
  model.current().conditions[2].active = false;
  EditorObject& button = hitbox(model, {GetParam().action}, {"Colors", "Tip"});
  model.current().conditions[2].active = true;  // Tip on too: Colors and Tip own the button
  model.current().conditions[0].active = true;  // Menu on, not an owner
  EXPECT_EQ(model.run_hitbox_actions(&button), GetParam().effect);
  // The vectors are compared in order, so the expected names must follow the order Menu, Colors,
  // Tip.
  EXPECT_EQ(active(model), GetParam().active_after);
}

// With a named condition a missing mode flips it; with the current one, a missing mode or "toggle"
// closes all owners, and "on" has no effect. An empty "condition_id" falls through to "condition".
// For variables, 9 is refused because V allows 1 and 2, "two" is no integer, and the text "2" is
// read as a number.
INSTANTIATE_TEST_SUITE_P(
    Cases, SingleActionTest,
    testing::Values(
        ActionCase{"set_condition_without_mode_flips", {{"type", "set_condition"}, {"condition_id", "Menu"}}, true, {"Colors", "Tip"}},
        ActionCase{"current_without_mode_closes_owners", {{"type", "condition"}, {"condition_id", "current"}}, true, {"Menu"}},
        ActionCase{"current_toggle_closes_owners", {{"type", "condition"}, {"condition", " Active "}, {"mode", "toggle"}}, true, {"Menu"}},
        ActionCase{"current_on_does_nothing", {{"type", "condition"}, {"condition_id", "*"}, {"mode", "on"}}, false, {"Menu", "Colors", "Tip"}},
        ActionCase{"disable_current_condition", disable_current_condition_action(), true, {"Menu"}},
        ActionCase{"unknown_condition", {{"type", "condition"}, {"condition_id", "Nope"}, {"mode", "on"}}, false, {"Menu", "Colors", "Tip"}},
        ActionCase{"condition_id_falls_back_when_empty", {{"type", "condition"}, {"condition_id", ""}, {"condition", "Menu"}, {"mode", "OFF"}}, true, {"Colors", "Tip"}},
        ActionCase{"unknown_type", {{"type", "teleport"}, {"condition_id", "Menu"}}, false, {"Menu", "Colors", "Tip"}},
        ActionCase{"variable_not_allowed", {{"type", "variable"}, {"name", "V"}, {"value", 9}}, false, {"Menu", "Colors", "Tip"}},
        ActionCase{"variable_value_not_integer", {{"type", "variable"}, {"name", "V"}, {"value", "two"}}, false, {"Menu", "Colors", "Tip"}},
        ActionCase{"variable_set", {{"type", "VARIABLE"}, {"name", "V"}, {"value", "2"}}, true, {"Menu", "Colors", "Tip"}}),
    [](const auto& info) { return std::string(info.param.label); });

// The action maps are stored data that may hold keys this code does not use. Running them must
// neither drop nor rewrite such keys, so the whole list is compared with a copy taken beforehand.
TEST(HitboxActionsTest, UnknownKeysSurviveARun) {
  EditorModel model = two_state_model();
  EditorObject& button = hitbox(model, {{{"type", "condition"}, {"condition_id", "Menu"}, {"mode", "on"}, {"sound", "click.wav"}, {"extra", {{"a", 1}}}}});
  const ActionList before = button.hitbox_actions;
  model.run_hitbox_actions(&button);
  EXPECT_EQ(button.hitbox_actions, before);
  EXPECT_EQ(button.hitbox_actions[0]["sound"], "click.wav");
}

// The names are matched after trimming and without regard to case, but as a whole: "currently"
// does not count.
TEST(HitboxActionsTest, CurrentConditionIdsAndDisablePredicate) {
  for (const char* id : {"*", "active", " CURRENT ", "__current__", "Current_Condition"}) {
    EXPECT_TRUE(is_current_condition_id(id)) << id;
  }
  EXPECT_FALSE(is_current_condition_id("currently"));
  EXPECT_TRUE(is_disable_current_condition_action(disable_current_condition_action()));
  // A mode of "0" is another way to write off.
  EXPECT_TRUE(is_disable_current_condition_action({{"type", "condition"}, {"condition_id", "current"}, {"mode", "0"}}));
  // Running this action would close the owners, since a missing mode does that for the current
  // condition. The predicate is stricter and wants the off mode spelled out.
  EXPECT_FALSE(is_disable_current_condition_action({{"type", "condition"}, {"condition_id", "current"}}));
  EXPECT_FALSE(is_disable_current_condition_action({{"type", "condition"}, {"condition_id", "Menu"}, {"mode", "off"}}));
  // The right name as bare text is not enough; the action has to be a map.
  EXPECT_FALSE(is_disable_current_condition_action("disable_current_condition"));
  EXPECT_EQ(disable_current_condition_action(), (Json{{"type", "disable_current_condition"}, {"event", "click"}}));
}

// ---- default actions ------------------------------------------------------------------------------

TEST(DefaultActionsTest, SeedsOnceForTagsNotAlreadyClosed) {
  // A already has an action that switches it off, and the hover event does not matter for that.
  // The tags " B" and "B" are the same after trimming, so one action is added.
  EditorObject button{.name = "B",
                      .has_hitbox = true,
                      .hitbox_actions = {{{"type", "condition"}, {"condition_id", "A"}, {"mode", "off"}, {"event", "hover"}}, 42},
                      .condition_tags = {"A", " B", "B"}};
  EXPECT_TRUE(ensure_default_hitbox_actions(&button));
  // The list had two entries before and has two now: the number 42 was dropped as no map, and the
  // action for B was appended.
  ASSERT_EQ(button.hitbox_actions.size(), 2u);
  EXPECT_EQ(button.hitbox_actions[1], (Json{{"type", "condition"}, {"condition_id", "B"}, {"mode", "off"}, {"event", "click"}}));
  EXPECT_TRUE(button.hitbox_defaults_seeded);
  EXPECT_FALSE(ensure_default_hitbox_actions(&button));
  EXPECT_EQ(button.hitbox_actions.size(), 2u);
  // Emptying the list does not clear hitbox_defaults_seeded, and that flag is what stops a second
  // seeding.
  button.hitbox_actions.clear();
  EXPECT_FALSE(ensure_default_hitbox_actions(&button));  // deleted actions are never seeded again
}

TEST(DefaultActionsTest, ExistingDisableActionStopsSeeding) {
  // An action that disables the current condition already covers the owners, whatever they are
  // called. Nothing is added, so the result is false, but the object is still marked as seeded.
  EditorObject button{.name = "B", .has_hitbox = true, .hitbox_actions = {disable_current_condition_action()}, .condition_tags = {"A"}};
  EXPECT_FALSE(ensure_default_hitbox_actions(&button));
  EXPECT_EQ(button.hitbox_actions.size(), 1u);
  EXPECT_TRUE(button.hitbox_defaults_seeded);
}

TEST(DefaultActionsTest, UntaggedOrNonHitboxObjects) {
  // Having no tags counts as seeded, so the flag can be set although the call returns false.
  EditorObject bare{.name = "B", .has_hitbox = true};
  EXPECT_FALSE(ensure_default_hitbox_actions(&bare));
  EXPECT_TRUE(bare.hitbox_defaults_seeded);
  // Without a hitbox the flag stays off, so the object is not marked as done before it has one.
  EditorObject plain{.name = "P", .condition_tags = {"A"}};
  EXPECT_FALSE(ensure_default_hitbox_actions(&plain));
  EXPECT_FALSE(plain.hitbox_defaults_seeded);
  EXPECT_FALSE(ensure_default_hitbox_actions(nullptr));
  // This builds the list from the tags alone and does not look at has_hitbox.
  EXPECT_THAT(default_disable_owning_condition_actions(&plain),
              ElementsAre(Json{{"type", "condition"}, {"condition_id", "A"}, {"mode", "off"}, {"event", "click"}}));
}

TEST(DefaultActionsTest, AllObjectsOfTheForest) {
  // The result counts objects that received actions: a in a root state and b in a nested child.
  // The object c has no tags and is not counted. The second run finds nothing left to add and
  // returns 0.
  EditorModel model = two_state_model();
  append_object(*model.states[0], {.name = "a", .has_hitbox = true, .condition_tags = {"Menu"}});
  EditorState& child = append_child(model.states[1]->children, "Child");
  append_object(child, {.name = "b", .has_hitbox = true, .condition_tags = {"X"}});
  append_object(child, {.name = "c", .has_hitbox = true});
  EXPECT_EQ(model.ensure_default_hitbox_actions_all(), 2);
  EXPECT_EQ(model.ensure_default_hitbox_actions_all(), 0);
}

TEST(DefaultActionsTest, SeededActionsCloseTheOwnersOnClick) {
  // Colors is the one active condition in Start, so closing the owner leaves none on. This ties
  // the seeded actions to the click event, which is the default of run_hitbox_actions.
  EditorModel model = two_state_model();
  EditorObject& button = hitbox(model, {}, {"Colors"});
  ensure_default_hitbox_actions(&button);
  EXPECT_TRUE(model.run_hitbox_actions(&button));
  EXPECT_TRUE(active(model).empty());
}

// ---- hover undo -----------------------------------------------------------------------------------

TEST(HoverUndoTest, RestoreUndoesTheHover) {
  EditorModel model = two_state_model();
  model.global_variables.push_back({.name = "G", .values = {1, 3}});
  // The three hover actions cover the three things a snapshot restores besides the path: a
  // variable of the state, a condition and a global variable. G is not defined in Start, so that
  // action reaches the global one.
  EditorObject& button = hitbox(model, {{{"type", "variable"}, {"variable", "V"}, {"value", 2}, {"event", "hover"}},
                                        {{"type", "condition"}, {"condition_id", "Tip"}, {"mode", "on"}, {"event", "hover"}},
                                        {{"type", "variable"}, {"variable", "G"}, {"value", 3}, {"event", "hover"}}});
  // The snapshot has to be taken before the hover runs, since it stores values and not the changes
  // themselves. Conditions are kept as a map from name to on or off, including those that are off.
  const HoverUndoSnapshot snapshot = model.snapshot_hover_undo();
  EXPECT_EQ(snapshot["state_path"], Json::array({0}));
  EXPECT_EQ(snapshot["conditions"], (Json{{"Menu", false}, {"Colors", true}, {"Tip", false}}));
  EXPECT_TRUE(model.run_hitbox_actions(&button, "hover"));
  // This condition has no entry in the snapshot, so restoring has no value to give it.
  model.current().conditions.push_back({.name = "Born", .active = true});
  EXPECT_EQ(model.current().variables[0].value, 2);
  EXPECT_EQ(model.global_variables[0].value, 3);

  EXPECT_TRUE(model.restore_hover_undo(snapshot));
  EXPECT_EQ(model.current().variables[0].value, 1);
  EXPECT_EQ(model.global_variables[0].value, 1);
  EXPECT_THAT(active(model), ElementsAre("Colors", "Born"));  // a condition made meanwhile is left alone
  // The result tells whether anything changed. The state already matches the snapshot by now, so a
  // second restore returns false.
  EXPECT_FALSE(model.restore_hover_undo(snapshot));
}

TEST(HoverUndoTest, RestoreGoesBackToTheStoredState) {
  // Going back to another state also drops the selection. The path alone differs here, and that is
  // enough for the result to be true.
  EditorModel model = two_state_model();
  const HoverUndoSnapshot snapshot = model.snapshot_hover_undo();
  model.select_state(1);
  model.selected_object = "x";
  EXPECT_TRUE(model.restore_hover_undo(snapshot));
  EXPECT_EQ(model.state_path, (std::vector<int>{0}));
  EXPECT_FALSE(model.selected_object);
}

TEST(HoverUndoTest, UnreadableEntriesAreIgnored) {
  EditorModel model = two_state_model();
  // A snapshot that is not a map is refused as a whole, with no effect.
  EXPECT_FALSE(model.restore_hover_undo(Json::array()));
  // Each entry is judged on its own: the path cannot be read, "nope" is no number and Gone does
  // not exist, so these are passed over. The 1 for Menu is read as on, and that one change makes
  // the restore return true.
  const Json odd = {{"state_path", {"x"}}, {"conditions", {{"Menu", 1}}}, {"variables", {{"V", "nope"}, {"Gone", 2}}}};
  EXPECT_TRUE(model.restore_hover_undo(odd));
  EXPECT_EQ(model.state_path, (std::vector<int>{0}));
  EXPECT_THAT(active(model), ElementsAre("Menu", "Colors"));
  EXPECT_EQ(model.current().variables[0].value, 1);
}

TEST(HoverUndoTest, ForestRootSnapshotHoldsOnlyGlobals) {
  // Going back from a root state leaves the path empty, so there is no current state whose
  // conditions or variables could be stored. Global variables belong to the model and are still
  // recorded.
  EditorModel model = two_state_model();
  model.global_variables.push_back({.name = "G", .value = 1});
  model.go_back();
  const HoverUndoSnapshot snapshot = model.snapshot_hover_undo();
  EXPECT_TRUE(snapshot["conditions"].empty());
  EXPECT_TRUE(snapshot["variables"].empty());
  EXPECT_EQ(snapshot["global_variables"], (Json{{"G", 1}}));
  EXPECT_EQ(snapshot["state_path"], Json::array());
}

}  // namespace
}  // namespace morlo::model
