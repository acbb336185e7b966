// designer/model/tests/visibility_test.cpp — variables, value controls, and which objects, hitboxes
// and variables of the open state show.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "designer/model/editor_model.h"

namespace morlo::model {
namespace {

using testing::ElementsAre;

// A model inside one state with the given conditions, all off.
EditorModel model_with_conditions(std::initializer_list<const char*> names) {
  EditorModel model;
  // A new model already has an open state, so current() can be filled at once without entering
  // one.
  for (const char* name : names) model.current().conditions.push_back({.name = name});
  return model;
}

// The order of the objects is kept, so the ElementsAre checks on these names test order as well as
// membership.
std::vector<std::string> names_of(const std::vector<EditorObject*>& objects) {
  std::vector<std::string> names;
  for (const EditorObject* o : objects) names.push_back(o->name);
  return names;
}

// The given names replace the active set rather than adding to it. Turning on {"Menu"} after
// {"Menu", "Store"} switches Store off.
void turn_on(EditorModel& model, std::vector<std::string> names) { model.set_active_conditions(names); }

// One set of active conditions and, for each of the four objects in the test, whether it should
// show.
struct VisibilityCase {
  const char* label;
  std::vector<std::string> on;
  bool tagged_a;
  bool tagged_ab;
  bool untagged;
  // True means that the object is shown. It is false only in the case where B, the condition that
  // hides it, is on.
  bool hide_when_b;
};

class TagRuleTest : public testing::TestWithParam<VisibilityCase> {};

TEST_P(TagRuleTest, TagsAndHideWhen) {
  EditorModel model = model_with_conditions({"A", "B", "C"});
  // The references are kept while more objects are appended, so this test relies on append_object
  // not moving the earlier ones.
  const EditorObject& a = append_object(model.current(), {.name = "a", .condition_tags = {"A"}});
  // One matching tag is enough, so A or B shows this object. The empty tag is skipped; it neither
  // matches nor makes the object untagged.
  const EditorObject& ab = append_object(model.current(), {.name = "ab", .condition_tags = {"", "A", "B"}});
  // A list with nothing but an empty tag counts as untagged, so this object shows in every case.
  const EditorObject& bare = append_object(model.current(), {.name = "bare", .condition_tags = {""}});
  const EditorObject& hide = append_object(model.current(), {.name = "hide", .hide_when_conditions = {"", "B"}});
  turn_on(model, GetParam().on);
  EXPECT_EQ(model.object_is_visible(a), GetParam().tagged_a);
  EXPECT_EQ(model.object_is_visible(ab), GetParam().tagged_ab);
  EXPECT_EQ(model.object_is_visible(bare), GetParam().untagged);
  EXPECT_EQ(model.object_is_visible(hide), GetParam().hide_when_b);
}

// With only B on, "a" is hidden, "ab" shows through its B tag, "bare" shows and "hide" disappears.
// C belongs to no object, so turning it on gives the same result as nothing on.
INSTANTIATE_TEST_SUITE_P(Cases, TagRuleTest,
                         testing::Values(VisibilityCase{"nothing_on", {}, false, false, true, true},
                                         VisibilityCase{"a_on", {"A"}, true, true, true, true},
                                         VisibilityCase{"b_on", {"B"}, false, true, true, false},
                                         VisibilityCase{"c_on", {"C"}, false, false, true, true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(VisibilityTest, HideWhenWinsOverTagButListsStay) {
  EditorModel model = model_with_conditions({"Menu", "Store"});
  // Badge is shown by Menu and hidden by Store. With both on, the two rules disagree and hiding
  // wins.
  append_object(model.current(), {.name = "Badge", .has_hitbox = true, .condition_tags = {"Menu"}, .hide_when_conditions = {"Store"}});
  append_object(model.current(), {.name = "Plain", .has_hitbox = true});
  append_object(model.current(), {.name = "Deco"});
  turn_on(model, {"Menu", "Store"});
  EXPECT_THAT(names_of(model.visible_objects()), ElementsAre("Plain", "Deco"));
  // The object list keeps Badge so that it can still be reached while hidden. The hitbox list
  // below does not: it leaves Badge out just as visible_hitboxes does.
  EXPECT_THAT(names_of(model.listable_objects()), ElementsAre("Badge", "Plain", "Deco"));
  EXPECT_THAT(names_of(model.visible_hitboxes()), ElementsAre("Plain"));
  EXPECT_THAT(names_of(model.listable_hitboxes()), ElementsAre("Plain"));
  // Store goes off with this call, and Badge gets its hitbox back, in its old place before Plain.
  turn_on(model, {"Menu"});
  EXPECT_THAT(names_of(model.visible_hitboxes()), ElementsAre("Badge", "Plain"));
}

TEST(VisibilityTest, TagsAreExactTexts) {
  EditorModel model = model_with_conditions({"Menu"});
  // Tags are compared without trimming, so the leading space makes this a different tag. Gate
  // variable names, as in the next test, are trimmed.
  const EditorObject& spaced = append_object(model.current(), {.name = "s", .condition_tags = {" Menu"}});
  turn_on(model, {"Menu"});
  EXPECT_FALSE(model.object_is_visible(spaced));
}

TEST(VisibilityTest, GateShowsOnlyAtItsValue) {
  EditorModel model;
  model.current().variables.push_back({.name = "V", .value = 1, .values = {1, 2}});
  // The spaces around V are ignored when the variable is looked up. The gate wants 2 and V is 1,
  // so the object starts hidden.
  const EditorObject& gated = append_object(model.current(), {.name = "G", .show_when_var = " V ", .show_when_equals = 2});
  EXPECT_FALSE(model.object_is_visible(gated));
  ASSERT_TRUE(model.set_variable_value("V", 2));
  EXPECT_TRUE(model.object_is_visible(gated));
  // With the gates switched off, V can go back to 1 and the object still shows.
  model.apply_var_gates = false;
  ASSERT_TRUE(model.set_variable_value("V", 1));
  EXPECT_TRUE(model.object_is_visible(gated));
}

TEST(VisibilityTest, GateOnAMissingVariableHides) {
  EditorModel model;
  model.current().variables.push_back({.name = "V", .value = 2, .values = {1, 2}});
  const EditorObject& gated = append_object(model.current(), {.name = "G", .show_when_var = "V", .show_when_equals = 2});
  EXPECT_TRUE(model.object_is_visible(gated));
  // Deleting the variable leaves the gate on the object. A gate whose variable is gone counts as
  // not met, so the object hides instead of showing all the time.
  EXPECT_TRUE(model.delete_variable("V"));
  EXPECT_FALSE(model.object_is_visible(gated));
  EXPECT_TRUE(model.visible_objects().empty());
  model.apply_var_gates = false;
  EXPECT_TRUE(model.object_is_visible(gated));
  model.apply_var_gates = true;
  model.current().variables.push_back({.name = "V", .value = 2, .values = {1, 2}});
  EXPECT_TRUE(model.object_is_visible(gated));  // the gate was kept
}

TEST(VisibilityTest, HiddenTagWinsBeforeTheGate) {
  EditorModel model = model_with_conditions({"A"});
  // V already has the value the gate wants, so the tag alone is what hides the object until A is
  // turned on.
  model.current().variables.push_back({.name = "V", .value = 2, .values = {1, 2}});
  const EditorObject& o = append_object(model.current(), {.name = "o", .condition_tags = {"A"}, .show_when_var = "V", .show_when_equals = 2});
  EXPECT_FALSE(model.object_is_visible(o));
  turn_on(model, {"A"});
  EXPECT_TRUE(model.object_is_visible(o));
}

TEST(VisibilityTest, GateTestNormalisesItsVariable) {
  EditorModel model;
  // The value 5 is not among {3, 1}, so it falls back to 1, which is what the gate asks for.
  model.current().variables.push_back({.name = "V", .value = 5, .values = {3, 1}});
  const EditorObject& idle = append_object(model.current(), {.name = "G", .show_when_var = "V", .show_when_equals = 1});
  // This check is not read-only: testing the gate sorts the allowed values and corrects the value
  // in the model. It has to run before the two checks below.
  EXPECT_TRUE(model.object_is_visible(idle));
  EXPECT_EQ(model.current().variables[0].value, 1);
  EXPECT_EQ(model.current().variables[0].values, (std::vector<long long>{1, 3}));
}

TEST(VisibilityTest, StateVariableShadowsGlobalInsideTheState) {
  EditorModel model;
  model.global_variables.push_back({.name = "V", .value = 1, .values = {1, 2, 3}});
  // Both variables are named V, but the state's one allows only 1 and 2 while the global one also
  // allows 3.
  model.current().variables.push_back({.name = "V", .value = 1, .values = {1, 2}});
  EXPECT_TRUE(model.set_variable_value("V", 2));
  EXPECT_EQ(model.current().variables[0].value, 2);
  EXPECT_EQ(model.global_variables[0].value, 1);
  // The refusal is final. The call does not go on to the global V, although that one would accept
  // 3.
  EXPECT_FALSE(model.set_variable_value("V", 3));  // the state variable does not allow 3
  // Outside the state only the global variables are in reach, so the same name now finds the
  // global V and 3 is accepted.
  model.go_back();
  EXPECT_EQ(model.get_variable("V"), &model.global_variables[0]);
  EXPECT_TRUE(model.set_variable_value("V", 3));
  EXPECT_EQ(model.global_variables[0].value, 3);
  EXPECT_EQ(model.get_variable(""), nullptr);
}

TEST(VisibilityTest, VisibleVariablesFollowTheirTags) {
  EditorModel model = model_with_conditions({"A"});
  model.current().variables.push_back({.name = "Bare"});
  model.current().variables.push_back({.name = "Tagged", .condition_tags = {"A"}});
  std::vector<std::string> shown;
  for (EditorVariable* v : model.visible_variables()) shown.push_back(v->name);
  EXPECT_THAT(shown, ElementsAre("Bare"));
  turn_on(model, {"A"});
  // Counted before the global variable is added, so the two are Bare and Tagged.
  EXPECT_EQ(model.visible_variables().size(), 2u);
  model.global_variables.push_back({.name = "G"});
  model.go_back();
  ASSERT_EQ(model.visible_variables().size(), 1u);
  // Comparing addresses shows that the list points into the model itself and does not hold copies.
  EXPECT_EQ(model.visible_variables()[0], &model.global_variables[0]);
}

// ---- variables ------------------------------------------------------------------------------------

struct NormaliseCase {
  // The label becomes part of the test name, so it must be unique among the cases and free of
  // spaces.
  const char* label;
  long long value;
  std::vector<long long> values;
  long long expected_value;
  std::vector<long long> expected_values;
};

class NormaliseVariableTest : public testing::TestWithParam<NormaliseCase> {};

TEST_P(NormaliseVariableTest, Normalises) {
  EditorVariable variable{.name = "V", .value = GetParam().value, .values = GetParam().values};
  // The call returns the cleaned list and corrects the variable's value in place, so it must come
  // before the check of the value.
  EXPECT_EQ(EditorModel::ensure_variable_values(variable), GetParam().expected_values);
  EXPECT_EQ(variable.value, GetParam().expected_value);
}

// The cleaned list is sorted, free of repeats and contains 1. A value outside the list becomes 1,
// as 5 does with {1, 2}. Zero becomes 1 even where the list allows 0, while -2 is kept because it
// is listed.
INSTANTIATE_TEST_SUITE_P(
    Cases, NormaliseVariableTest,
    testing::Values(NormaliseCase{"repeats_and_missing_one", 3, {3, 1, 3}, 3, {1, 3}},
                    NormaliseCase{"zero_counts_as_one", 0, {0, 1, 2}, 1, {0, 1, 2}},
                    NormaliseCase{"value_not_allowed", 5, {1, 2}, 1, {1, 2}},
                    NormaliseCase{"empty_values", 1, {}, 1, {1}},
                    NormaliseCase{"negative_allowed", -2, {-2, 4}, -2, {-2, 1, 4}},
                    NormaliseCase{"already_normal", 2, {1, 2}, 2, {1, 2}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(VariableTest, CycleWrapsBothWays) {
  EditorModel model;
  model.current().variables.push_back({.name = "V", .value = 3, .values = {1, 2, 3}});
  // The step is 1 when none is given. From 3, the last of three values, it wraps round to 1.
  EXPECT_TRUE(model.cycle_variable_value("V"));
  EXPECT_EQ(model.current().variables[0].value, 1);
  EXPECT_TRUE(model.cycle_variable_value("V", -1));
  EXPECT_EQ(model.current().variables[0].value, 3);
  // From 3 at index 2, seven steps back lead to index -5, which wraps to index 1 and so to the
  // value 2.
  EXPECT_TRUE(model.cycle_variable_value("V", -7));
  EXPECT_EQ(model.current().variables[0].value, 2);
  // Adding this step straight to an index could overflow, so it must be reduced to the length of
  // the list first.
  EXPECT_TRUE(model.cycle_variable_value("V", std::numeric_limits<long long>::max()));
  EXPECT_FALSE(model.cycle_variable_value("W"));
}

TEST(VariableTest, AddAndRemoveAllowedValues) {
  EditorModel model;
  model.current().variables.push_back({.name = "V", .value = 3, .values = {1, 3}});
  // Without a number the new value is one above the largest, here 3 + 1 = 4.
  EXPECT_EQ(model.add_variable_value("V"), 4);
  EXPECT_EQ(model.add_variable_value("V", 2), 2);
  // Adding a value that is already allowed still returns it but must not list it twice, as the
  // next check shows.
  EXPECT_EQ(model.add_variable_value("V", 2), 2);
  EXPECT_EQ(model.current().variables[0].values, (std::vector<long long>{1, 2, 3, 4}));
  EXPECT_EQ(model.add_variable_value("W"), std::nullopt);
  EXPECT_TRUE(model.remove_variable_value("V", 3));
  // The removed 3 was also the current value, so the variable falls back to 1.
  EXPECT_EQ(model.current().variables[0].value, 1);
  EXPECT_FALSE(model.remove_variable_value("V", 9));
  model.current().variables.push_back({.name = "Top", .values = {1, std::numeric_limits<long long>::max()}});
  // Nothing lies above the largest long long, so there is no next value to offer, and the list
  // keeps its two entries.
  EXPECT_EQ(model.add_variable_value("Top"), std::nullopt);
  EXPECT_EQ(model.current().variables[1].values.size(), 2u);
  model.current().variables.push_back({.name = "Single"});
  // Removing 1 is refused. This agrees with ensure_variable_values, which puts 1 back into a list
  // that lacks it.
  EXPECT_FALSE(model.remove_variable_value("Single", 1));
}

TEST(VariableTest, AddVariableInsideAStateTakesTheActiveTags) {
  EditorModel model = model_with_conditions({"A", "B"});
  // Only B is on, so the new variable is tagged with B alone and not with every condition of the
  // state.
  turn_on(model, {"B"});
  testing::internal::CaptureStdout();
  model.add_variable();
  // The capture ends before the first assertion, so that a failure message is not swallowed with
  // the output.
  const std::string printed = testing::internal::GetCapturedStdout();
  ASSERT_EQ(model.current().variables.size(), 1u);
  const EditorVariable& v = model.current().variables[0];
  EXPECT_EQ(v.name, "Var 1");
  EXPECT_THAT(v.condition_tags, ElementsAre("B"));
  EXPECT_EQ(model.selected_variable, "Var 1");
  EXPECT_EQ(printed, "[var] created 'Var 1' tags=['B'] (only listed while those conditions are ON)\n");

  // With no condition on, the variable gets no tags and the message says "(base state)" in their
  // place. The number in the name goes on to 2.
  turn_on(model, {});
  testing::internal::CaptureStdout();
  model.add_variable();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[var] created 'Var 2' tags=(base state) (only listed while those conditions are ON)\n");
}

TEST(VariableTest, AddVariableAtTheForestRootIsGlobal) {
  EditorModel model;
  // Leaving the state changes where add_variable puts its result: into the global list, with the
  // state's own list left empty.
  model.go_back();
  model.add_variable();
  ASSERT_EQ(model.global_variables.size(), 1u);
  EXPECT_EQ(model.global_variables[0].name, "Var 1");
  EXPECT_TRUE(model.states[0]->variables.empty());
}

TEST(VariableTest, RenameFollowsIntoGatesAndSelection) {
  EditorModel model;
  model.current().variables.push_back({.name = "V"});
  model.current().variables.push_back({.name = "W"});
  EditorObject& gated = append_object(model.current(), {.name = "G", .show_when_var = "V"});
  model.select_variable("V");
  // The new name is trimmed to "W", which the second variable already has, so it becomes "W *".
  // The gate on the object and the selection must take the final name, not the one asked for.
  model.rename_variable("V", " W ");
  EXPECT_EQ(model.current().variables[0].name, "W *");
  EXPECT_EQ(gated.show_when_var, "W *");
  EXPECT_EQ(model.selected_variable, "W *");
  // An empty name is ignored and the old one stays.
  model.rename_variable("W *", "");
  EXPECT_EQ(model.current().variables[0].name, "W *");
}

TEST(VariableTest, ReorderMovesOnlyShownVariables) {
  EditorModel model = model_with_conditions({"A"});
  auto& vars = model.current().variables;
  vars.push_back({.name = "V1"});
  // A is off, so this variable is not shown. It has to keep its place in the middle while the two
  // shown ones change places around it.
  vars.push_back({.name = "Hidden", .condition_tags = {"A"}});
  vars.push_back({.name = "V2"});
  EXPECT_TRUE(model.reorder_variables(0, 2));
  EXPECT_EQ(vars[0].name, "V2");
  EXPECT_EQ(vars[1].name, "Hidden");
  EXPECT_EQ(vars[2].name, "V1");
}

TEST(VariableTest, SelectedVariableGatesNewObjects) {
  EditorModel model;
  model.current().variables.push_back({.name = "V", .value = 2, .values = {1, 2}});
  EditorObject object;
  model.select_variable("V");
  // The gate takes the variable's current value, 2, along with its name, so a new object shows at
  // the value the editor is on.
  model.apply_selected_var_gate(object);
  EXPECT_EQ(object.show_when_var, "V");
  EXPECT_EQ(object.show_when_equals, 2);
  // The same object is used again so that it already carries a gate. A selection that matches no
  // variable must clear it to an empty name and the value 1.
  model.select_variable("Missing");
  model.apply_selected_var_gate(object);
  EXPECT_EQ(object.show_when_var, "");
  EXPECT_EQ(object.show_when_equals, 1);
}

TEST(VariableTest, GatedObjectsOfAValue) {
  EditorModel model;
  // The stored " V" and the requested "V " match because the spaces on both sides are ignored. B
  // has the same variable but asks for 3, so it is left out.
  append_object(model.current(), {.name = "A", .show_when_var = " V", .show_when_equals = 2});
  append_object(model.current(), {.name = "B", .show_when_var = "V", .show_when_equals = 3});
  EXPECT_THAT(model.objects_gated_to_variable_value("V ", 2), ElementsAre("A"));
  EXPECT_TRUE(model.objects_gated_to_variable_value("", 2).empty());
}

// ---- value controls -------------------------------------------------------------------------------

EditorModel model_with_variable() {
  // The value starts at 1, the one that the controls fall back to, so a test can see the change as
  // soon as a control gives 2 or 3.
  EditorModel model;
  model.current().variables.push_back({.name = "V", .value = 1, .values = {1, 2}});
  return model;
}

TEST(ValueControlTest, HoverHoldsWhileOverAndFallsBack) {
  EditorModel model = model_with_variable();
  ASSERT_TRUE(model.set_value_control("V", 2, "hover", std::vector<std::string>{"Play"}));
  EditorVariable& v = model.current().variables[0];
  // The result tells whether a value changed. A second call over the same hitbox finds 2 already
  // set and returns false.
  EXPECT_TRUE(model.apply_variable_hitbox_input("Play"));
  EXPECT_EQ(v.value, 2);
  EXPECT_FALSE(model.apply_variable_hitbox_input("Play"));
  // nullopt means that the cursor is over no hitbox. The hover value ends there and V returns to
  // 1.
  EXPECT_TRUE(model.apply_variable_hitbox_input(std::nullopt));
  EXPECT_EQ(v.value, 1);
}

TEST(ValueControlTest, ClickValueStaysAfterLeaving) {
  EditorModel model = model_with_variable();
  // The set was {1, 2}; setting a control for 3 also adds 3 to the allowed values. The mode is
  // accepted in any case of letters.
  ASSERT_TRUE(model.set_value_control("V", 3, "CLICK", std::vector<std::string>{"Play"}));
  EditorVariable& v = model.current().variables[0];
  EXPECT_EQ(v.values, (std::vector<long long>{1, 2, 3}));
  // Being over the hitbox is not enough for a click control. Only the call with true, which marks
  // a click, sets the value.
  EXPECT_FALSE(model.apply_variable_hitbox_input("Play"));
  EXPECT_TRUE(model.apply_variable_hitbox_input("Play", true));
  EXPECT_EQ(v.value, 3);
  EXPECT_FALSE(model.apply_variable_hitbox_input(std::nullopt));
  EXPECT_EQ(v.value, 3);
}

TEST(ValueControlTest, ClickWinsOverHoverOfTheSameHitbox) {
  EditorModel model = model_with_variable();
  model.set_value_control("V", 2, "hover", std::vector<std::string>{"Play"});
  model.set_value_control("V", 3, "click", std::vector<std::string>{"Play"});
  // Play is listed for hover with 2 and for click with 3. On a click, the click control decides
  // and V becomes 3.
  EXPECT_TRUE(model.apply_variable_hitbox_input("Play", true));
  EXPECT_EQ(model.current().variables[0].value, 3);
  // A value that no hover control gives is left alone when the cursor goes elsewhere...
  EXPECT_FALSE(model.apply_variable_hitbox_input("Elsewhere"));
  EXPECT_EQ(model.current().variables[0].value, 3);
  // ...and a hover without a click gives the hover value again.
  EXPECT_TRUE(model.apply_variable_hitbox_input("Play"));
  EXPECT_EQ(model.current().variables[0].value, 2);
}

TEST(ValueControlTest, GlobalVariablesAreDrivenToo) {
  EditorModel model;
  model.global_variables.push_back({.name = "G", .values = {1, 4}, .value_controls = {{.value = 4, .mode = "hover", .hitboxes = {"Tip"}}}});
  // The input names the hitbox by kind and name, joined by the character 0x1f, while the control
  // lists the bare name. A hex escape takes in all hex digits after it, so a name starting with a
  // letter from a to f would need a split literal here.
  EXPECT_TRUE(model.apply_variable_hitbox_input("rectangle\x1fTip"));
  EXPECT_EQ(model.global_variables[0].value, 4);
}

TEST(ValueControlTest, ReferencesOfOneObjectAllMatch) {
  const std::vector<std::string> listed = {"Play"};
  EXPECT_TRUE(EditorModel::hitbox_name_matches("Play", listed));
  EXPECT_TRUE(EditorModel::hitbox_name_matches("textbox\x1fPlay", listed));
  EXPECT_TRUE(EditorModel::hitbox_name_matches("textbox/Play", listed));
  // The part before the slash is not checked against known kinds; the name after it decides.
  EXPECT_TRUE(EditorModel::hitbox_name_matches("anything/Play", listed));
  EXPECT_FALSE(EditorModel::hitbox_name_matches("", listed));
  EXPECT_FALSE(EditorModel::hitbox_name_matches("Pause", listed));
  // An empty entry in the list matches nothing, so a blank left over in a control cannot react to
  // a hitbox.
  EXPECT_FALSE(EditorModel::hitbox_name_matches("Play", std::vector<std::string>{""}));
}

TEST(ValueControlTest, SetControlRefusesOneAndEmptiesWithoutHitboxes) {
  EditorModel model = model_with_variable();
  // 1 is the value that controls fall back to, so it cannot have a control of its own.
  EXPECT_FALSE(model.set_value_control("V", 1, "hover", std::vector<std::string>{"Play"}));
  EXPECT_FALSE(model.set_value_control("W", 2, "hover", std::vector<std::string>{"Play"}));
  ASSERT_TRUE(model.set_value_control("V", 5, "hover", std::vector<std::string>{"Play"}));
  // A second call for the same value replaces its control instead of adding to it. The unknown
  // mode becomes "hover" and the blank name is dropped, but " Pause " keeps its spaces at this
  // point.
  ASSERT_TRUE(model.set_value_control("V", 5, "odd", std::vector<std::string>{" Pause ", "  "}));
  EditorVariable& v = model.current().variables[0];
  ASSERT_EQ(v.value_controls.size(), 1u);
  EXPECT_EQ(v.value_controls[0], (ValueControl{.value = 5, .mode = "hover", .hitboxes = {" Pause "}}));
  // Without hitboxes no control is stored, yet 7 still joins the allowed values.
  ASSERT_TRUE(model.set_value_control("V", 7, "click", {}));
  EXPECT_EQ(v.values, (std::vector<long long>{1, 2, 5, 7}));
  EXPECT_EQ(v.value_controls.size(), 1u);
  // For a value that has a control, an empty list is the way to remove it.
  ASSERT_TRUE(model.set_value_control("V", 5, "click", {}));
  EXPECT_TRUE(v.value_controls.empty());
}

TEST(ValueControlTest, ToggleAddsAndRemovesOneHitbox) {
  EditorModel model = model_with_variable();
  EXPECT_TRUE(model.toggle_hitbox_on_value_control("V", 2, "Play", "CLICK"));
  // No mode is given here, so the control keeps "click" while Stop is added behind Play.
  EXPECT_TRUE(model.toggle_hitbox_on_value_control("V", 2, "Stop"));
  EditorVariable& v = model.current().variables[0];
  ASSERT_EQ(v.value_controls.size(), 1u);
  EXPECT_EQ(v.value_controls[0], (ValueControl{.value = 2, .mode = "click", .hitboxes = {"Play", "Stop"}}));
  EXPECT_EQ(model.hitboxes_for_variable_value("V", 2), (std::set<std::string>{"Play", "Stop"}));
  // Play is already listed, so this call takes it out. The given mode is applied even when a
  // hitbox is removed, which turns the control into a hover one.
  EXPECT_TRUE(model.toggle_hitbox_on_value_control("V", 2, "Play", "hover"));
  EXPECT_EQ(v.value_controls[0], (ValueControl{.value = 2, .mode = "hover", .hitboxes = {"Stop"}}));
  // Taking out the last hitbox removes the whole control, so none remains with an empty list.
  EXPECT_TRUE(model.toggle_hitbox_on_value_control("V", 2, "Stop"));
  EXPECT_TRUE(v.value_controls.empty());
  EXPECT_FALSE(model.toggle_hitbox_on_value_control("V", 1, "Play"));
  EXPECT_FALSE(model.toggle_hitbox_on_value_control("V", 2, ""));
}

TEST(ValueControlTest, ToggleForAValueOutsideTheSetCannotHoldIt) {
  EditorModel model = model_with_variable();
  // Unlike set_value_control, the toggle does not add the value to the allowed ones, so 9 gets a
  // control but stays outside the set.
  ASSERT_TRUE(model.toggle_hitbox_on_value_control("V", 9, "Play", "click"));
  EXPECT_EQ(model.current().variables[0].values, (std::vector<long long>{1, 2}));
  model.apply_variable_hitbox_input("Play", true);
  EXPECT_EQ(model.current().variables[0].value, 9);
  // The click did set 9, but the next normalising finds it outside {1, 2} and puts the value back
  // to 1. Gate tests normalise too, so such a value does not last.
  EditorModel::ensure_variable_values(model.current().variables[0]);
  EXPECT_EQ(model.current().variables[0].value, 1);
}

TEST(ValueControlTest, CleaningDropsUselessEntries) {
  // Four entries, of which two survive. The one for 1 is dropped, and the one for 4 has only a
  // blank name. The entry for 3 shrinks to A and B once its names are trimmed and repeats removed,
  // and "press" turns into "hover".
  EditorVariable v{.name = "V",
                   .value_controls = {{.value = 1, .mode = "hover", .hitboxes = {"A"}},
                                      {.value = 3, .mode = "CLICK", .hitboxes = {" A ", "A", "", "B"}},
                                      {.value = 4, .mode = "", .hitboxes = {"  "}},
                                      {.value = 5, .mode = "press", .hitboxes = {"C"}}}};
  const std::vector<ValueControl>& cleaned = EditorModel::normalize_value_controls(v);
  ASSERT_EQ(cleaned.size(), 2u);
  EXPECT_EQ(cleaned[0], (ValueControl{.value = 3, .mode = "click", .hitboxes = {"A", "B"}}));
  EXPECT_EQ(cleaned[1], (ValueControl{.value = 5, .mode = "hover", .hitboxes = {"C"}}));
}

TEST(ValueControlTest, StoredControlsCleanTheSameWayBothWays) {
  // "x" gives no value, so that entry is dropped, while a missing value reads as 0 and its entry
  // is kept. Within the names, null is skipped and the number 7 becomes the text "7". Unknown keys
  // are ignored.
  const Json stored = Json::parse(R"([
    {"value": 3, "mode": "CLICK", "hitboxes": [" A ", "A", "", null, 7]},
    {"value": 1, "mode": "hover", "hitboxes": ["B"]},
    {"value": "x", "hitboxes": ["C"]},
    {"hitboxes": ["D"], "extra": true},
    {"value": 4, "mode": "hover", "hitboxes": ["  "]},
    "not a map"
  ])");
  const std::vector<ValueControl> read = value_controls_from_json(stored);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0], (ValueControl{.value = 3, .mode = "click", .hitboxes = {"A", "7"}}));
  EXPECT_EQ(read[1], (ValueControl{.value = 0, .mode = "hover", .hitboxes = {"D"}}));
  EXPECT_EQ(value_controls_to_json(read),
            Json::parse(R"([{"value": 3, "mode": "click", "hitboxes": ["A", "7"]},
                            {"value": 0, "mode": "hover", "hitboxes": ["D"]}])"));
  // These controls were never cleaned on reading, so writing has to do it: the entry for 1 goes,
  // "Hover" is put in small letters and " B " is trimmed.
  const std::vector<ValueControl> raw = {{.value = 1, .mode = "click", .hitboxes = {"A"}},
                                         {.value = 2, .mode = "Hover", .hitboxes = {" B "}}};
  EXPECT_EQ(value_controls_to_json(raw), Json::parse(R"([{"value": 2, "mode": "hover", "hitboxes": ["B"]}])"));
  EXPECT_TRUE(value_controls_from_json(Json()).empty());
}

}  // namespace
}  // namespace morlo::model
