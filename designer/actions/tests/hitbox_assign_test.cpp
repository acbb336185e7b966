// designer/actions/tests/hitbox_assign_test.cpp — writing hitbox actions and the assign mode.
#include "designer/actions/hitbox_assign.h"

#include <gtest/gtest.h>

#include "designer/actions/tests/fixture.h"
#include "designer/model/object_ops.h"

namespace morlo::actions {
namespace {

using testing::Project;

// Exercises the writing of navigate, condition and variable actions into an object's
// hitbox_actions list. The link functions write to a given object directly, while the assign mode
// is begun on the selected hitbox and an apply call later writes to that remembered target. The
// session carries the mode, the target and the picked names between those calls, so the order of
// begin, selection and apply matters. The dialog tests open the list of actions and delete from it
// by index. Standard output is captured throughout, because the log lines are part of what is
// checked.
Json nav(const char* to, const char* event) { return Json{{"type", "navigate"}, {"to_state", to}, {"event", event}}; }

class HitboxAssignTest : public ::testing::Test {
 protected:
  HitboxAssignTest() {
    p.state().name = "Main Menu";
    pad = &p.rect("Pad", 100, 100);
    // The assign mode refuses an object without a hitbox, so the shared pad starts with one.
    pad->has_hitbox = true;
    ::testing::internal::CaptureStdout();
  }
  ~HitboxAssignTest() override { out(); }
  // Reading ends the capture, and the destructor reads once more. A test that calls this itself
  // must therefore start a new capture before it returns.
  std::string out() { return ::testing::internal::GetCapturedStdout(); }
  void begin(const char* event = "click") {
    // The mode takes its target from the selection, so this must come before the call.
    p.model.selected_hitbox = Project::key(*pad);
    // A failed ASSERT returns from this helper only; the calling test is marked failed but carries
    // on.
    ASSERT_TRUE(begin_hitbox_action_mode(p.model, p.session, event));
  }

  Project p;
  // Points at the object held in the project's state, so it is usable only while that object stays
  // in place.
  model::EditorObject* pad = nullptr;
};

TEST_F(HitboxAssignTest, NavigateReplacesOnlyTheSameEventAndGoesFirst) {
  // Linking without an event means click: "Home" is replaced, the hover link stays, and the entry
  // that is no record is dropped.
  pad->hitbox_actions = {nav("Home", "click"), nav("Shop", "hover"), Json("junk")};
  ASSERT_TRUE(link_hitbox_navigate(p.model, pad, "Settings"));
  EXPECT_EQ(pad->hitbox_actions, (model::ActionList{nav("Settings", "click"), nav("Shop", "hover")}));
  // "leave" counts as a click: a hover link leaves it, a click link replaces it.
  pad->hitbox_actions = {nav("Home", "leave")};
  // The event is trimmed and lowered before it is compared, so " HOVER " is stored as "hover".
  ASSERT_TRUE(link_hitbox_navigate(p.model, pad, "Shop", " HOVER "));
  ASSERT_TRUE(link_hitbox_navigate(p.model, pad, "Settings", "click"));
  EXPECT_EQ(pad->hitbox_actions, (model::ActionList{nav("Settings", "click"), nav("Shop", "hover")}));
  // A name of blanks counts as empty, and a null object is refused too; both return false.
  EXPECT_FALSE(link_hitbox_navigate(p.model, pad, "   "));
  EXPECT_FALSE(link_hitbox_navigate(p.model, nullptr, "Home"));
}

TEST_F(HitboxAssignTest, ConditionReplacesEveryTypeAliasOfTheSameEvent) {
  // Switched off so that the link itself can be seen turning the hitbox on.
  pad->has_hitbox = false;
  // The first two records are clicks on "Menu Open" under different type and name keys, so both
  // must go. The third differs by event and the fourth by condition, so both stay.
  pad->hitbox_actions = {
      Json{{"type", "Toggle_Condition"}, {"condition_id", "Menu Open"}, {"event", "click"}},
      Json{{"type", "set_condition"}, {"condition", "Menu Open"}},  // no event: a click
      Json{{"type", "toggle_condition"}, {"condition_id", "Menu Open"}, {"event", "hover"}},
      Json{{"type", "condition"}, {"condition_id", "Other"}, {"event", "click"}}};
  ASSERT_TRUE(link_hitbox_condition(p.model, pad, "Menu Open", "BLINK"));
  // Four records less two replaced plus one new gives three. The new one goes last, unlike a
  // navigate link, which goes first.
  ASSERT_EQ(pad->hitbox_actions.size(), 3u);
  EXPECT_EQ(pad->hitbox_actions[0]["event"], "hover");
  EXPECT_EQ(pad->hitbox_actions[1]["condition_id"], "Other");
  // "BLINK" is no known mode and is stored as "toggle"; the type is written in its one standard
  // spelling.
  EXPECT_EQ(pad->hitbox_actions[2],
            (Json{{"type", "condition"}, {"condition_id", "Menu Open"}, {"mode", "toggle"}, {"event", "click"}}));
  EXPECT_TRUE(pad->has_hitbox);
}

TEST_F(HitboxAssignTest, VariableValueJoinsTheAllowedValuesAndAMissingVariableWritesNothing) {
  p.state().variables.push_back({.name = "Level", .values = {1, 2}});
  // 3 is not yet among the allowed values 1 and 2, so linking it also adds it to the variable.
  ASSERT_TRUE(link_hitbox_variable(p.model, pad, "Level", 3));
  EXPECT_EQ(p.state().variables[0].values, (std::vector<long long>{1, 2, 3}));
  EXPECT_EQ(pad->hitbox_actions.back(),
            (Json{{"type", "variable"}, {"variable", "Level"}, {"value", 3}, {"event", "click"}}));
  // Text holding a whole number is accepted as a value.
  ASSERT_TRUE(link_hitbox_variable(p.model, pad, "Level", "2"));  // replaces the click one
  EXPECT_EQ(pad->hitbox_actions.size(), 1u);
  // A fraction is refused and not rounded; the size check below shows that nothing was added.
  EXPECT_FALSE(link_hitbox_variable(p.model, pad, "Level", 2.5));
  EXPECT_FALSE(link_hitbox_variable(p.model, pad, "Nope", 1));
  EXPECT_EQ(pad->hitbox_actions.size(), 1u);
  EXPECT_NE(out().find("[hitbox] variable 'Nope' not found"), std::string::npos);
  ::testing::internal::CaptureStdout();
}

TEST_F(HitboxAssignTest, SetActionForConditionsWritesOnePerNameSortedAndEndsTheMode) {
  p.condition("A", false);
  p.condition("B", false);
  begin("hover");
  // Picked after begin, which empties the multiple selection. The single selection "A" is joined
  // with this set, giving one action per name.
  p.session.multi_conditions = {"B"};
  p.model.selected_condition = "A";
  p.session.link_cond_mode = "off";
  ASSERT_TRUE(apply_hitbox_action_set_condition(p.model, p.session));
  ASSERT_EQ(pad->hitbox_actions.size(), 2u);
  EXPECT_EQ(pad->hitbox_actions[0]["condition_id"], "A");
  EXPECT_EQ(pad->hitbox_actions[1]["condition_id"], "B");
  for (const Json& a : pad->hitbox_actions) {
    EXPECT_EQ(a["mode"], "off");
    EXPECT_EQ(a["event"], "hover");
  }
  EXPECT_FALSE(p.session.hitbox_action_mode);
  EXPECT_NE(out().find("[hitbox] hover action complete: Disable ['A', 'B']"), std::string::npos);
  ::testing::internal::CaptureStdout();
}

TEST_F(HitboxAssignTest, SetActionForAStateFallsBackToTheViewedStateButNotToTheRoot) {
  begin();
  ASSERT_TRUE(apply_hitbox_action_set_state(p.model, p.session));  // viewing Main Menu
  EXPECT_EQ(pad->hitbox_actions.front(), nav("Main Menu", "click"));
  begin();
  // Leaves Main Menu for the root, where there is no viewed state to fall back on.
  p.model.go_back();
  EXPECT_FALSE(apply_hitbox_action_set_state(p.model, p.session));
  // A refused apply leaves the mode on, so a destination can still be picked.
  EXPECT_TRUE(p.session.hitbox_action_mode);
  EXPECT_NE(out().find("select a destination state first"), std::string::npos);
  ::testing::internal::CaptureStdout();
}

TEST_F(HitboxAssignTest, TheTargetIsFoundAfterNavigatingToAnotherState) {
  model::append_child(p.state().children, "Options");
  begin();
  // The pad belongs to Main Menu, so from here a search of the viewed state alone would not find
  // it.
  p.model.select_child_state(0);
  restore_hitbox_action_selection(p.model, p.session);
  EXPECT_EQ(p.model.selected_hitbox, Project::key(*pad));
  p.session.link_state_name = "Options";
  ASSERT_TRUE(apply_hitbox_action_set_state(p.model, p.session));
  EXPECT_EQ(pad->hitbox_actions.front(), nav("Options", "click"));
  EXPECT_TRUE(p.model.current().objects.empty());  // written onto Pad in Main Menu, nothing here
}

TEST_F(HitboxAssignTest, BeginNeedsAHitboxAndClearsTheListSelections) {
  pad->has_hitbox = false;
  p.model.selected_hitbox = Project::key(*pad);
  EXPECT_FALSE(begin_hitbox_action_mode(p.model, p.session));
  pad->has_hitbox = true;
  // Leftover selections are planted before begin so that its clearing can be seen.
  p.session.multi_states = {0};
  p.session.multi_conditions = {"X"};
  p.session.selected_tool = "rect";
  begin("Hover");
  EXPECT_EQ(p.session.hitbox_action_event, "hover");
  EXPECT_TRUE(p.session.multi_states.empty());
  EXPECT_TRUE(p.session.multi_conditions.empty());
  EXPECT_FALSE(p.session.selected_tool);
  EXPECT_EQ(p.session.multi_hitboxes, std::set<std::string>{Project::key(*pad)});
  // The true argument marks a cancel, which shows in the log line; the footer closes and the
  // remembered target is dropped as well.
  end_hitbox_action_mode(p.session, true);
  EXPECT_FALSE(p.session.hitbox_footer_open);
  EXPECT_FALSE(p.session.hitbox_action_target_obj);
  EXPECT_NE(out().find("[hitbox] action assign OFF (cancel)"), std::string::npos);
  ::testing::internal::CaptureStdout();
}

TEST_F(HitboxAssignTest, OpeningTheActionsDialogEndsAssignmentAndCopiesTheRecords) {
  // The bare number is no action record, so it must be missing from the dialog's draft.
  pad->hitbox_actions = {nav("Home", "click"), Json(3)};
  begin();
  ASSERT_TRUE(open_hitbox_actions_modal(p.model, p.session));
  EXPECT_FALSE(p.session.hitbox_action_mode);
  EXPECT_EQ(p.session.modal, "hitbox_actions");
  // The dialog remembers its object by key in modal_kind, and a later delete finds the object
  // through it.
  EXPECT_EQ(p.session.modal_kind, "obj:" + Project::key(*pad));
  EXPECT_EQ(p.session.modal_title, "Actions - Pad");
  EXPECT_EQ(p.session.hitbox_actions_draft, model::ActionList{nav("Home", "click")});
}

TEST_F(HitboxAssignTest, DeletingAnActionWritesTheRestAtOnce) {
  pad->hitbox_actions = {nav("Home", "click"), nav("Shop", "hover")};
  EXPECT_FALSE(delete_hitbox_action_at(p.model, p.session, 0));  // the dialog is not open
  p.model.selected_hitbox = Project::key(*pad);
  ASSERT_TRUE(open_hitbox_actions_modal(p.model, p.session));
  // Scroll 1 fits two rows; once one is deleted a single row is left, so the scroll must fall back
  // to 0.
  p.session.hitbox_actions_scroll = 1;
  // With two records the valid indexes are 0 and 1, so 2 is just past the end.
  EXPECT_FALSE(delete_hitbox_action_at(p.model, p.session, 2));
  EXPECT_FALSE(delete_hitbox_action_at(p.model, p.session, -1));
  ASSERT_TRUE(delete_hitbox_action_at(p.model, p.session, 0));
  // The object itself is already changed here, with no separate save step.
  EXPECT_EQ(pad->hitbox_actions, model::ActionList{nav("Shop", "hover")});
  EXPECT_EQ(p.session.hitbox_actions_scroll, 0);
  EXPECT_NE(out().find("[hitbox] deleted action [0] [Click] "), std::string::npos);
  ::testing::internal::CaptureStdout();
  // The key names an object that does not exist, so the delete is refused. A hex escape takes in
  // all hex digits that follow; the G ends it here, but a name starting with A to F would need a
  // split literal.
  p.session.modal_kind = "obj:rectangle\x1fGone";
  EXPECT_FALSE(delete_hitbox_action_at(p.model, p.session, 0));
}

TEST_F(HitboxAssignTest, SetActionForAVariableNeedsAChipAndAWholeValue) {
  p.state().variables.push_back({.name = "Glow"});
  begin();
  EXPECT_FALSE(apply_hitbox_action_set_variable(p.model, p.session));
  // The variable exists, so it is the text value, not a whole number, that causes this refusal.
  EXPECT_FALSE(apply_hitbox_action_set_variable(p.model, p.session, "Glow", Json("x")));
  // With no arguments, apply takes the name and value from these session fields.
  p.session.link_var_name = "Glow";
  p.session.link_var_value = 4;
  ASSERT_TRUE(apply_hitbox_action_set_variable(p.model, p.session));
  EXPECT_EQ(pad->hitbox_actions.back()["value"], 4);
  // The captured text can be read once, so it is kept for the three searches.
  const std::string lines = out();
  EXPECT_NE(lines.find("[hitbox] Set Action: pick a variable integer chip first"), std::string::npos);
  EXPECT_NE(lines.find("[hitbox] Set Action: invalid variable value"), std::string::npos);
  EXPECT_NE(lines.find("[hitbox] click action complete: Glow = 4"), std::string::npos);
  ::testing::internal::CaptureStdout();
}

}  // namespace
}  // namespace morlo::actions
