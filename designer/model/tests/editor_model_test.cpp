// designer/model/tests/editor_model_test.cpp — the states forest and its path, the name allocator,
// conditions and the list reorders.
#include "designer/model/editor_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "designer/model/text_rules.h"

namespace morlo::model {
namespace {

using testing::ElementsAre;

// The condition goes into whatever state current() yields, so the path must already point at the
// state under test. The reference points into that state's own list; the test that keeps it adds
// no further condition while using it.
EditorCondition& add_named_condition(EditorModel& model, const std::string& name, bool on = false) {
  model.current().conditions.push_back({.name = name, .active = on});
  return model.current().conditions.back();
}

// A new model is already inside its only root: the path is {0}, not empty. An empty path means the
// forest root, which is why several tests call go_back() first when they want to work on the roots
// themselves.
TEST(ForestTest, NewModelOpensMainMenu) {
  EditorModel model;
  ASSERT_EQ(model.states.size(), 1u);
  EXPECT_EQ(model.states[0]->name, "Main Menu");
  EXPECT_EQ(model.state_path, (std::vector<int>{0}));
  EXPECT_EQ(model.current_state_index, 0);
  // Addresses are compared because current() has to hand out the stored state itself; with a copy,
  // edits made through it would be lost.
  EXPECT_EQ(&model.current(), model.states[0].get());
  EXPECT_TRUE(model.apply_var_gates);
  EXPECT_EQ(model.counters.entries().size(), 5u);
}

TEST(ForestTest, DeletingTheOnlyRootLeavesAnEmptyForest) {
  EditorModel model;
  // Removing the last root empties the path and sets the index to -1. The second call then finds
  // nothing open and reports false.
  EXPECT_TRUE(model.delete_current_state());
  EXPECT_TRUE(model.states.empty());
  EXPECT_TRUE(model.at_forest_root());
  EXPECT_EQ(model.current_state_index, -1);
  EXPECT_FALSE(model.delete_current_state());
  EXPECT_TRUE(model.current().conditions.empty());  // the forest shell

  EditorModel other;
  other.delete_current_state();
  // ensure_has_state() brings back the "Main Menu" root, while add_state() on an empty forest,
  // further down, takes a numbered name from the allocator and opens it.
  other.ensure_has_state();
  ASSERT_EQ(other.states.size(), 1u);
  EXPECT_EQ(other.states[0]->name, "Main Menu");

  model.add_state();
  ASSERT_EQ(model.states.size(), 1u);
  EXPECT_EQ(model.states[0]->name, "State 1");
  EXPECT_EQ(model.state_path, (std::vector<int>{0}));
}

TEST(ForestTest, PathPastTheForestIsRepairedWhenRead) {
  EditorModel model;
  model.go_back();
  append_child(model.states, "Second");
  // Only indices 0 and 1 exist, so 5 is pulled down to 1. "Second" has no children, so the 9 is
  // dropped and {1} remains. current() writes this repaired path and its index back to the model,
  // so a mere read can change both.
  model.state_path = {5, 9};
  EditorState& state = model.current();
  EXPECT_EQ(model.state_path, (std::vector<int>{1}));
  EXPECT_EQ(model.current_state_index, 1);
  EXPECT_EQ(state.name, "Second");
}

TEST(ForestTest, ClampStopsAtALevelWithoutChildren) {
  EditorModel model;
  EditorState& child = append_child(model.states[0]->children, "Child");
  append_child(child.children, "Grandchild");
  // Each level is clamped to the children that exist there: -3 rises to 0, 4 and 2 fall to the
  // single child at 0, and 7 is dropped because "Grandchild" has nothing below it.
  EXPECT_EQ(model.clamp_path(std::vector<int>{-3, 4, 2, 7}), (std::vector<int>{0, 0, 0}));
  EXPECT_TRUE(model.clamp_path(std::vector<int>{}).empty());
  EXPECT_EQ(model.state_at(std::vector<int>{0, 0}).name, "Child");
  // An empty path names no stored state, yet two calls must give the same address, so the result
  // is one lasting object and not a temporary.
  EXPECT_EQ(&model.state_at(std::vector<int>{}), &model.state_at(std::vector<int>{}));
}

TEST(ForestTest, AddStateSkipsTakenNamesAndCountsOn) {
  EditorModel model;
  model.go_back();
  // "State 1" and "State 2" are taken, so the allocator goes on to 3 and leaves the counter at the
  // number it handed out. The new root is third in the list, hence the path {2}.
  model.states[0]->name = "State 1";
  append_child(model.states, "State 2");
  model.add_state();
  EXPECT_EQ(model.states.back()->name, "State 3");
  EXPECT_EQ(model.counters.get("state"), 3);
  EXPECT_EQ(model.state_path, (std::vector<int>{2}));
}

TEST(ForestTest, AddStateInsideAStateAddsAChildAndClearsTheSelection) {
  EditorModel model;
  // No condition "A" or object "x" needs to exist here; the test is only about both selection
  // fields being reset when another state opens.
  model.selected_condition = "A";
  model.selected_object = "x";
  model.add_state();
  EXPECT_EQ(model.state_path, (std::vector<int>{0, 0}));
  EXPECT_EQ(model.current().name, "State 1");
  EXPECT_FALSE(model.selected_condition);
  EXPECT_FALSE(model.selected_object);
  EXPECT_EQ(model.branch_names(), (std::vector<std::string>{"Main Menu", "State 1"}));
  EXPECT_EQ(model.branch_label(), "Main Menu>State 1");
  // The path shrinks by one level each time, {0, 0} to {0} to {}. At the forest root there is
  // nowhere left to go, so the third call returns false and the label is empty.
  EXPECT_TRUE(model.go_back());
  EXPECT_TRUE(model.go_back());
  EXPECT_FALSE(model.go_back());
  EXPECT_EQ(model.branch_label(), "");
}

TEST(ForestTest, FlatListShowsLabelsParentsFirst) {
  EditorModel model;
  // A state without a name appears as "State" in the labels, both in its own row and as part of
  // the rows below it.
  EditorState& child = append_child(model.states[0]->children, "");
  append_child(child.children, "Deep");
  append_child(model.states, "Other");
  // Rows come depth first: the whole subtree of "Main Menu" is listed before the next root,
  // "Other". Each row also carries the path and a pointer to the stored state, so it can be used
  // to open the state.
  const std::vector<FlatState> rows = model.all_states_flat();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].label, "Main Menu");
  EXPECT_EQ(rows[1].label, "Main Menu > State");
  EXPECT_EQ(rows[2].label, "Main Menu > State > Deep");
  EXPECT_EQ(rows[2].path, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(rows[3].label, "Other");
  EXPECT_EQ(rows[1].state, &child);
}

TEST(ForestTest, ChildSelectionAndListableStates) {
  EditorModel model;
  append_child(model.states[0]->children, "A");
  append_child(model.states[0]->children, "B");
  // The listable states are the children of the open state, or the roots when the path is empty.
  // The same index therefore means a different state depending on where the model stands.
  EXPECT_EQ(model.listable_states().size(), 2u);
  // Index 7 is outside the two children and leaves the path as it was. select_state(3) below is
  // ignored in the same way at the forest root.
  model.select_child_state(7);
  EXPECT_EQ(model.state_path, (std::vector<int>{0}));
  model.select_child_state(1);
  EXPECT_EQ(model.current().name, "B");
  model.select_state_path(std::vector<int>{});
  EXPECT_TRUE(model.at_forest_root());
  EXPECT_EQ(&model.listable_states(), &model.states);
  model.select_state(3);
  EXPECT_TRUE(model.at_forest_root());
  model.select_state(0);
  EXPECT_EQ(model.state_path, (std::vector<int>{0}));
}

TEST(ForestTest, FindStateByLooseName) {
  EditorModel model;
  EditorState& pause = append_child(model.states[0]->children, " Pause Game ");
  append_child(pause.children, "Ünïcode_Ärea");
  // Outer blanks, letter case and the difference between underscore and space are ignored on both
  // sides, so the stored " Pause Game " is found as "pause_game".
  EXPECT_EQ(model.find_state_path_by_name("pause_game"), (std::vector<int>{0, 0}));
  EXPECT_EQ(model.find_state_path_by_name("  Main Menu "), (std::vector<int>{0}));
  // Case is folded for letters beyond ASCII too, so "üNÏCODE ärea" reaches "Ünïcode_Ärea" two
  // levels below the root.
  EXPECT_EQ(model.find_state_path_by_name("üNÏCODE ärea"), (std::vector<int>{0, 0, 0}));
  // "NA", "None" and an empty name give the same nullopt as a name that no state has, so a caller
  // has just one failure result to handle.
  EXPECT_EQ(model.find_state_path_by_name("NA"), std::nullopt);
  EXPECT_EQ(model.find_state_path_by_name("None"), std::nullopt);
  EXPECT_EQ(model.find_state_path_by_name(""), std::nullopt);
  EXPECT_EQ(model.find_state_path_by_name("Missing"), std::nullopt);
}

TEST(ForestTest, DeleteListableStateKeepsTheCurrentState) {
  EditorModel model;
  append_child(model.states[0]->children, "A");
  append_child(model.states[0]->children, "B");
  // With two children the valid indices are 0 and 1, so 2 is refused. Deleting child 0 shifts "B"
  // to the front but leaves the open parent at {0}.
  EXPECT_FALSE(model.delete_listable_state(2));
  EXPECT_TRUE(model.delete_listable_state(0));
  EXPECT_EQ(model.state_path, (std::vector<int>{0}));
  ASSERT_EQ(model.states[0]->children.size(), 1u);
  EXPECT_EQ(model.states[0]->children[0]->name, "B");

  model.go_back();
  append_child(model.states, "Second");
  // At the forest root the same call removes a root. The path stays empty and does not move into
  // the root that takes its place.
  EXPECT_TRUE(model.delete_listable_state(0));
  EXPECT_TRUE(model.at_forest_root());
  EXPECT_EQ(model.states[0]->name, "Second");
}

TEST(ForestTest, DeleteNestedStateOpensItsParent) {
  EditorModel model;
  // add_state() opens what it creates, so the second call nests below the first and the path grows
  // from {0} to {0, 0, 0}. Deleting then drops the last index to open the parent.
  model.add_state();
  model.add_state();
  EXPECT_EQ(model.state_path, (std::vector<int>{0, 0, 0}));
  EXPECT_TRUE(model.delete_current_state());
  EXPECT_EQ(model.state_path, (std::vector<int>{0, 0}));
  EXPECT_TRUE(model.current().children.empty());
}

TEST(ForestTest, RenameStateTrimsAndMarksClashes) {
  EditorModel model;
  append_child(model.states[0]->children, "A");
  append_child(model.states[0]->children, "B");
  // The name is trimmed to "A" before it is compared with its siblings. Since child 0 already has
  // it, the rename still goes through, but with " *" added to keep the two apart.
  model.rename_child_state(1, "  A ");
  EXPECT_EQ(model.states[0]->children[1]->name, "A *");
  model.rename_child_state(0, "A");
  EXPECT_EQ(model.states[0]->children[0]->name, "A");  // its own name is no clash
  // A name that is blank after trimming is ignored, so the state keeps its old one.
  model.rename_state("   ");
  EXPECT_EQ(model.states[0]->name, "Main Menu");
  model.rename_state("Title");
  EXPECT_EQ(model.states[0]->name, "Title");
  // With an empty path no state is open, so the rename has no target and must not fall through to
  // the first root.
  model.select_state_path(std::vector<int>{});
  model.rename_state("Nothing");
  EXPECT_EQ(model.states[0]->name, "Title");
}

TEST(ForestTest, ReorderRootsAtTheForestRoot) {
  EditorModel model;
  append_child(model.states, "B");
  append_child(model.states, "C");
  model.go_back();
  EditorState* first = model.states[0].get();
  // The target is a gap, counted before the item is taken out: three roots have gaps 0 to 3, and
  // gap 3 lies behind the last. The first root thus ends at index 2, and the pointer check shows
  // that the same object was moved.
  EXPECT_TRUE(model.reorder_listable_states(0, 3));
  EXPECT_EQ(model.states[2].get(), first);
}

// ---- conditions -----------------------------------------------------------------------------------

TEST(ConditionTest, ModeSwitchesByExactThenLooseName) {
  EditorModel model;
  EditorCondition& store = add_named_condition(model, "Store");
  EXPECT_TRUE(model.set_condition_mode("store", "on"));
  EXPECT_TRUE(store.active);
  // "enable" is not among the words that turn a condition on: the store was on before this call
  // and is off after it. "on", "TRUE" and "1" turn it on whatever its state, and "0" turns it off.
  EXPECT_TRUE(model.set_condition_mode("Store", "enable"));
  EXPECT_FALSE(store.active);
  EXPECT_TRUE(model.set_condition_mode("Store", "TRUE"));
  EXPECT_TRUE(model.set_condition_mode("Store", "1"));
  EXPECT_TRUE(store.active);
  EXPECT_TRUE(model.set_condition_mode("Store", "0"));
  EXPECT_FALSE(store.active);
  // With the mode left out, the condition that was just turned off comes back on.
  EXPECT_TRUE(model.set_condition_mode("Store"));
  EXPECT_TRUE(store.active);
  // The result tells whether a condition was found, so an unknown name and an empty one both give
  // false.
  EXPECT_FALSE(model.set_condition_mode("Library", "on"));
  EXPECT_FALSE(model.set_condition_mode("", "on"));
}

TEST(ConditionTest, ExactNameWinsOverLooseName) {
  EditorModel model;
  add_named_condition(model, "Pause Menu");
  add_named_condition(model, "pause_menu");
  // Both names are equal once case and underscores are ignored, and "Pause Menu" comes first in
  // the list. The exact match must be looked for first, or the wrong condition would be switched.
  model.set_condition_mode("pause_menu", "on");
  EXPECT_THAT(model.active_condition_names(), ElementsAre("pause_menu"));
}

TEST(ConditionTest, ForestRootHasNoConditions) {
  EditorModel model;
  add_named_condition(model, "A", true);
  // Conditions belong to a state, so once the path is empty "A" can be neither reached nor
  // deleted. add_condition() must also do nothing here; otherwise the shell that current() returns
  // would collect conditions of its own.
  model.go_back();
  EXPECT_FALSE(model.set_condition_mode("A", "off"));
  EXPECT_FALSE(model.disable_current_conditions());
  EXPECT_TRUE(model.active_condition_names().empty());
  model.add_condition();
  EXPECT_TRUE(model.current().conditions.empty());
  EXPECT_EQ(model.delete_conditions(std::vector<std::string>{"A"}), 0);
}

TEST(ConditionTest, SetActiveConditionsTurnsOnExactlyTheNamed) {
  EditorModel model;
  add_named_condition(model, "A", true);
  add_named_condition(model, "B");
  add_named_condition(model, "C", true);
  // Names are matched exactly here, unlike in set_condition_mode(): "a" does not keep "A" on. "A"
  // and "C" go off, "B" goes on, and the blank and unknown names are passed over.
  model.set_active_conditions(std::vector<std::string>{"B", "a", "", "Nope"});
  EXPECT_THAT(model.active_condition_names(), ElementsAre("B"));
  model.set_active_conditions({});
  EXPECT_TRUE(model.active_condition_names().empty());
}

TEST(ConditionTest, DisableCurrentConditionsReportsWhetherAnyWasOn) {
  EditorModel model;
  add_named_condition(model, "A", true);
  add_named_condition(model, "B", true);
  EXPECT_TRUE(model.disable_current_conditions());
  EXPECT_TRUE(model.active_condition_names().empty());
  // The result reports a change, not success: with everything already off, the second call has
  // nothing to do and gives false.
  EXPECT_FALSE(model.disable_current_conditions());
}

TEST(ConditionTest, OwningConditionsCloseOnlyTheObjectsBags) {
  EditorModel model;
  add_named_condition(model, "Menu", true);
  add_named_condition(model, "Chat", true);
  add_named_condition(model, "Other", true);
  // The tags are trimmed, blanks and repeats are dropped and the first-seen order is kept, so five
  // entries become Menu, Chat, Gone. "Gone" stays in the list although no such condition exists;
  // it just has nothing to turn off.
  const EditorObject button{.name = "Close", .condition_tags = {" Menu", "Menu ", "", "Chat", "Gone"}};
  EXPECT_THAT(owning_condition_tags(&button), ElementsAre("Menu", "Chat", "Gone"));
  EXPECT_TRUE(model.disable_object_owning_conditions(&button));
  EXPECT_THAT(model.active_condition_names(), ElementsAre("Other"));
  EXPECT_FALSE(model.disable_object_owning_conditions(nullptr));
  EXPECT_TRUE(owning_condition_tags(nullptr).empty());
}

TEST(ConditionTest, AddConditionCountsAndSelects) {
  EditorModel model;
  model.add_condition();
  model.add_condition();
  ASSERT_EQ(model.current().conditions.size(), 2u);
  EXPECT_EQ(model.current().conditions[1].name, "Cond 2");
  EXPECT_FALSE(model.current().conditions[1].active);
  EXPECT_EQ(model.selected_condition, "Cond 2");
  // Toggling also selects the condition, moving the selection from "Cond 2" to "Cond 1". An
  // unknown name changes neither.
  model.toggle_condition("Cond 1");
  EXPECT_TRUE(model.current().conditions[0].active);
  EXPECT_EQ(model.selected_condition, "Cond 1");
  model.toggle_condition("Missing");
  EXPECT_EQ(model.selected_condition, "Cond 1");
}

TEST(ConditionTest, DeletingAnOnlyTagMakesTheObjectBare) {
  EditorModel model;
  add_named_condition(model, "A");
  add_named_condition(model, "B");
  // Objects are held by pointer in the state, so this reference stays good while the lists around
  // it change.
  EditorObject& badge = append_object(model.current(), {.name = "Badge", .condition_tags = {"A"}, .hide_when_conditions = {"A", "B"}});
  model.current().variables.push_back({.name = "V", .condition_tags = {"A", "B"}});
  model.select_condition("A");
  // Without a name, the selected condition is deleted and the selection cleared. "A" is taken out
  // of the object's tags, its hide list and the variable's tags, while "B" stays in each list that
  // had it.
  EXPECT_TRUE(model.delete_condition());
  EXPECT_TRUE(badge.condition_tags.empty());
  EXPECT_THAT(badge.hide_when_conditions, ElementsAre("B"));
  EXPECT_THAT(model.current().variables[0].condition_tags, ElementsAre("B"));
  EXPECT_FALSE(model.selected_condition);
  EXPECT_FALSE(model.delete_condition("A"));
  // An object without tags is tied to no condition and so is visible, which means that deleting
  // its last tag brings it into view.
  EXPECT_TRUE(model.is_visible(badge.condition_tags));
}

TEST(ConditionTest, DeleteConditionsLeavesActionsAndSkipsWorkWhenNothingMatches) {
  EditorModel model;
  add_named_condition(model, "A");
  EditorObject& button = append_object(model.current(), {.name = "B", .condition_tags = {"X"}});
  button.hitbox_actions.push_back({{"type", "condition"}, {"condition_id", "A"}});
  // Names are first checked against the existing conditions. "X" occurs only as a tag, so nothing
  // is deleted, the count is 0 and the tag is left alone.
  EXPECT_EQ(model.delete_conditions(std::vector<std::string>{"X"}), 0);
  EXPECT_THAT(button.condition_tags, ElementsAre("X"));  // no condition X, so tags stay
  EXPECT_EQ(model.delete_conditions(std::vector<std::string>{"A", ""}), 1);
  // Clean-up covers tags but not hitbox actions, so the action still names the deleted "A".
  EXPECT_EQ(button.hitbox_actions[0]["condition_id"], "A");
}

TEST(ConditionTest, RenameConditionFollowsIntoTagsAndSelection) {
  EditorModel model;
  add_named_condition(model, "Old");
  add_named_condition(model, "Taken");
  EditorObject& item = append_object(model.current(), {.name = "I", .condition_tags = {"Old"}, .hide_when_conditions = {"Old"}});
  model.current().variables.push_back({.name = "V", .condition_tags = {"Old"}});
  model.select_condition("Old");
  // The new name is trimmed and then replaces the old one wherever the state refers to it: tags,
  // hide lists, variable tags and the selection. Missing one of these would cut that reference
  // loose from its condition.
  model.rename_condition("Old", "  New ");
  EXPECT_EQ(model.current().conditions[0].name, "New");
  EXPECT_THAT(item.condition_tags, ElementsAre("New"));
  EXPECT_THAT(item.hide_when_conditions, ElementsAre("New"));
  EXPECT_THAT(model.current().variables[0].condition_tags, ElementsAre("New"));
  EXPECT_EQ(model.selected_condition, "New");

  // A name held by another condition is marked, giving "Taken *". Renaming a condition to its own
  // name is no clash, and an empty name is refused.
  model.rename_condition("New", "Taken");
  EXPECT_EQ(model.current().conditions[0].name, "Taken *");
  model.rename_condition("Taken", "Taken");
  EXPECT_EQ(model.current().conditions[1].name, "Taken");
  model.rename_condition("Taken *", "");
  EXPECT_EQ(model.current().conditions[0].name, "Taken *");
}

TEST(ConditionTest, CreationTagsAreTheActiveNames) {
  EditorModel model;
  add_named_condition(model, "A", true);
  add_named_condition(model, "B");
  add_named_condition(model, "C", true);
  EditorObject object{.condition_tags = {"Z"}};
  // The active names replace what the object had, so "Z" is gone rather than merged. The list is
  // both returned and stored in the object, and with nothing active it becomes empty.
  EXPECT_THAT(model.apply_creation_condition_tags(object), ElementsAre("A", "C"));
  EXPECT_THAT(object.condition_tags, ElementsAre("A", "C"));
  model.set_active_conditions({});
  model.apply_creation_condition_tags(object);
  EXPECT_TRUE(object.condition_tags.empty());
}

// ---- allocator and reorders -----------------------------------------------------------------------

TEST(AllocatorTest, ObjectKindsSkipNamesInUse) {
  EditorModel model;
  append_object(model.current(), {.name = "Rect 1", .kind = "rectangle"});
  append_object(model.current(), {.name = "Rect 2", .kind = "rectangle"});
  append_object(model.current(), {.name = "Rect 3", .kind = "textbox"});
  // Only names of the same kind block a number. "Rect 3" belongs to a textbox, so the rectangles
  // use up 1 and 2 and the allocator hands out 3.
  EXPECT_EQ(model.unique_name("rect", "Rect"), "Rect 3");
  EXPECT_EQ(model.counters.get("rect"), 3);
  // No object took "Rect 3" in between, yet the next call gives 4: the counter has moved on, so
  // two requests in a row never share a name.
  EXPECT_EQ(model.unique_name("rect", "Rect"), "Rect 4");
  EXPECT_EQ(model.unique_name("condition", "Cond"), "Cond 1");
  EXPECT_THAT(model.existing_names_for_kind("rectangle"), ElementsAre("Rect 1", "Rect 2"));
  EXPECT_EQ(model.counters.entries().back().first, "rect");
}

TEST(AllocatorTest, CountersOnlyGrow) {
  EditorModel model;
  model.counters.set("textbox", 7);
  // No textbox exists, so 1 would be free, but numbering goes on from the stored counter: 7 gives
  // "Text 8".
  EXPECT_EQ(model.unique_name("textbox", "Text"), "Text 8");
}

struct ReorderCase {
  const char* label;
  int from;
  // This is a gap and not an index: a list of three has gaps 0 to 3, where 3 means behind the last
  // item.
  int to;
  bool moved;
  std::vector<std::string> expected;
};

class ReorderListTest : public testing::TestWithParam<ReorderCase> {};

TEST_P(ReorderListTest, MovesToGap) {
  std::vector<std::string> items = {"a", "b", "c"};
  EXPECT_EQ(reorder_list(items, GetParam().from, GetParam().to), GetParam().moved);
  EXPECT_EQ(items, GetParam().expected);
}

// Moving index 0 to gap 2 puts "a" before "c", giving b, a, c. The gaps on either side of an item,
// 1 and 2 for index 1, leave it where it is and count as no move. Indices or gaps outside the list
// are refused with the items untouched.
INSTANTIATE_TEST_SUITE_P(Cases, ReorderListTest,
                         testing::Values(ReorderCase{"first_to_gap_2", 0, 2, true, {"b", "a", "c"}},
                                         ReorderCase{"first_to_end", 0, 3, true, {"b", "c", "a"}},
                                         ReorderCase{"last_to_front", 2, 0, true, {"c", "a", "b"}},
                                         ReorderCase{"own_gap_before", 1, 1, false, {"a", "b", "c"}},
                                         ReorderCase{"own_gap_after", 1, 2, false, {"a", "b", "c"}},
                                         ReorderCase{"gap_past_end", 0, 4, false, {"a", "b", "c"}},
                                         ReorderCase{"from_outside", 3, 0, false, {"a", "b", "c"}},
                                         ReorderCase{"negative", -1, 0, false, {"a", "b", "c"}}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ReorderSubsetTest, ShownRowsMoveInsideTheFullList) {
  EditorState state;
  for (const char* name : {"A", "x", "B", "y", "C"}) append_object(state, {.name = name});
  const std::vector<const void*> shown = {state.objects[0].get(), state.objects[2].get(), state.objects[4].get()};
  EditorObject* a = state.objects[0].get();
  // The positions refer to the shown rows A, B, C, which sit in slots 0, 2 and 4 of the full list.
  // Moving A to gap 3 gives B, C, A, and these go back into the same slots, so "x" and "y" keep
  // places 1 and 3.
  EXPECT_TRUE(reorder_named_subset(state.objects, shown, 0, 3));
  std::vector<std::string> names;
  for (const auto& o : state.objects) names.push_back(o->name);
  EXPECT_THAT(names, ElementsAre("B", "x", "C", "y", "A"));
  EXPECT_EQ(state.objects[4].get(), a);
}

TEST(ReorderSubsetTest, SameNamesAreToldApartByIdentity) {
  EditorState state;
  for (const char* name : {"Back", "Back", "Back"}) append_object(state, {.name = name});
  EditorObject* first = state.objects[0].get();
  EditorObject* last = state.objects[2].get();
  // Rows are given by address because all three names are equal. Swapping the outer two must leave
  // the middle "Back" where it is, which a search by name could not do.
  const std::vector<const void*> shown = {first, last};
  EXPECT_TRUE(reorder_named_subset(state.objects, shown, 1, 0));
  EXPECT_EQ(state.objects[0].get(), last);
  EXPECT_EQ(state.objects[2].get(), first);
}

TEST(ReorderSubsetTest, RowNotInTheListRefuses) {
  EditorState state;
  for (const char* name : {"A", "B"}) append_object(state, {.name = name});
  EditorObject stranger;
  const std::vector<const void*> shown = {state.objects[0].get(), &stranger};
  // One row that is not in the list makes the whole move fail, and the list keeps its order. An
  // empty set of rows is refused as well.
  EXPECT_FALSE(reorder_named_subset(state.objects, shown, 0, 2));
  EXPECT_EQ(state.objects[0]->name, "A");
  EXPECT_FALSE(reorder_named_subset(state.objects, std::vector<const void*>{}, 0, 1));
}

TEST(ReorderSubsetTest, WorksOnValueLists) {
  std::vector<EditorVariable> variables = {{.name = "V1"}, {.name = "hidden"}, {.name = "V2"}};
  // For a list of values the pointers name slots in the vector. After a move a slot can hold
  // another variable, so these rows have to be collected again before the next move.
  const std::vector<const void*> shown = {&variables[0], &variables[2]};
  EXPECT_TRUE(reorder_named_subset(variables, shown, 1, 0));
  EXPECT_EQ(variables[0].name, "V2");
  EXPECT_EQ(variables[1].name, "hidden");
  EXPECT_EQ(variables[2].name, "V1");
}

// ---- text rules -----------------------------------------------------------------------------------

TEST(TextRulesTest, TrimAndFold) {
  EXPECT_EQ(trim("\t a b \n"), "a b");
  // Trimming covers Unicode blanks as well: U+00A0 is the no-break space and U+3000 the
  // ideographic space.
  EXPECT_EQ(trim("\u00a0x\u3000"), "x");
  EXPECT_EQ(trim("   "), "");
  // trim() passes a malformed byte through unchanged, whereas case_fold() turns it into U+FFFD.
  EXPECT_EQ(trim("\xff"), "\xff");
  // Folding can change the length of a text, since "ß" becomes "ss". Offsets into the folded form
  // therefore do not fit the original.
  EXPECT_EQ(case_fold("StraSSe"), case_fold("straße"));
  EXPECT_EQ(case_fold("ΣΊΣΥΦΟΣ"), case_fold("σίσυφοσ"));
  EXPECT_EQ(case_fold("ПРИВЕТ Ёж"), "привет ёж");
  EXPECT_EQ(case_fold("ŁÓDŹ"), "łódź");
  EXPECT_EQ(loose_name("Pause_GAME"), "pause game");
  EXPECT_EQ(ascii_lower("ON"), "on");
}

// Scripts beyond Latin, Greek and Cyrillic fold too, and a decomposed letter matches its composed form.
TEST(TextRulesTest, FoldCoversEveryScript) {
  EXPECT_EQ(case_fold("ԱՐԵՎ"), "արեվ");                              // Armenian
  EXPECT_EQ(case_fold("ᲛᲗᲐ"), "მთა");                                 // Georgian Mtavruli
  // Unicode folds Cherokee towards the capitals, unlike the scripts above, so both sides are
  // folded here; comparing with the small letters as written would fail.
  EXPECT_EQ(case_fold("ᏣᎳᎩ"), case_fold("ꮳꮃꭹ"));                     // Cherokee
  EXPECT_EQ(case_fold("𐐀𐐁"), "𐐨𐐩");                                   // Deseret, outside the BMP
  EXPECT_EQ(case_fold("ǅ"), "ǆ");                                     // a title-case digraph
  EXPECT_EQ(case_fold("E\u0301cole"), case_fold("\u00e9cole"));      // decomposed and composed
  // The literal is split because a hex escape takes in as many hex digits as follow: "\xffA" would
  // be read as one escape and swallow the letter.
  EXPECT_EQ(case_fold("\xff" "A"), "\xef\xbf\xbd" "a");                 // a malformed byte reads as U+FFFD
  EXPECT_EQ(loose_name("MENÜ_ÖFFNEN"), loose_name("menü öffnen"));
}

}  // namespace
}  // namespace morlo::model
