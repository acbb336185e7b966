// designer/actions/tests/list_clicks_test.cpp — presses on bottom-list rows and name boxes.
#include "designer/actions/list_clicks.h"

#include <gtest/gtest.h>

#include "designer/actions/conventions.h"
#include "designer/actions/hitbox_assign.h"
#include "designer/actions/tests/fixture.h"
#include "designer/model/object_ops.h"

namespace morlo::actions {
namespace {

using testing::Project;

// One click position and the caret it should give, for a text whose left edge is at 100.
struct CaretCase {
  double click_x;
  long long caret;
};

class ApproxCaretTest : public ::testing::TestWithParam<CaretCase> {};

TEST_P(ApproxCaretTest, CaretUnderTheClickClampedToTheText) {
  EXPECT_EQ(approx_caret_at("Score", 100, GetParam().click_x), GetParam().caret);
}

INSTANTIATE_TEST_SUITE_P(Cases, ApproxCaretTest,
                         ::testing::Values(CaretCase{118, 2}, CaretCase{300, 5}, CaretCase{90, 0},
                                           CaretCase{118.75, 2}, CaretCase{126.25, 4}));

// A project at the forest root with five states, a manual clock and captured console lines.
class ListClicksTest : public ::testing::Test {
 protected:
  ListClicksTest() {
    // The handlers read time through the installed clock, so a test decides by advance() whether
    // two presses count as a pair. Without an advance they happen at the same instant.
    install_clock(&clock_);
    clock_.set(10'000);
    ::testing::internal::CaptureStdout();
  }
  // The clock is a member and dies after this body, so it has to be uninstalled first. The closing
  // out() ends the capture begun in the constructor and expects one to be running.
  ~ListClicksTest() override {
    install_clock(nullptr);
    out();
  }
  std::string out() { return ::testing::internal::GetCapturedStdout(); }
  // GoogleTest allows one stdout capture at a time, and out() ends it. A test that reads the
  // output must call this before it finishes, or the destructor has no capture to close.
  void restart_capture() { ::testing::internal::CaptureStdout(); }
  bool row(const std::string& id, int mods = 0) { return handle_list_row(p.model, p.settings, p.session, id, mods); }
  // The fixed 100 is the left edge of the name, the same as in the caret table, so a press at 118
  // lands on caret 2.
  bool name(const std::string& target, double mx = 110, int mods = 0) {
    return handle_list_rename(p.model, p.settings, p.session, target, mx, 100, mods);
  }
  // Empties the forest first, so the indices 0 to 4 in row ids match S0 to S4.
  void five_roots() {
    p.empty_forest();
    for (const char* n : {"S0", "S1", "S2", "S3", "S4"}) model::append_child(p.model.states, n);
  }
  void conditions_abcd() {
    for (const char* n : {"A", "B", "C", "D"}) p.condition(n, false);
  }

  Project p;
  ManualClock clock_;
};

TEST_F(ListClicksTest, TwoPressesOnAStateRowWithinTheWindowEnterIt) {
  five_roots();
  row("state:3");
  // 450 ms still counts as a double press; the next test shows that 500 ms no longer does.
  clock_.advance(450);
  row("state:3");
  EXPECT_EQ(p.model.state_path, std::vector<int>{3});
  EXPECT_NE(out().find("[states] enter 'S3' path=[3]"), std::string::npos);
  restart_capture();
}

TEST_F(ListClicksTest, PressesHalfASecondApartOrOnOtherRowsOnlySelect) {
  five_roots();
  row("state:3");
  clock_.advance(500);
  row("state:3");
  EXPECT_TRUE(p.model.at_forest_root());
  // Only 100 ms have passed since the last press, but that one was on row 3. A pair needs the same
  // row as well as the short time, so this press just selects.
  clock_.advance(100);
  row("state:4");
  EXPECT_TRUE(p.model.at_forest_root());
  EXPECT_EQ(p.session.selected_state, 4);
  EXPECT_EQ(p.session.multi_states, std::set<int>{4});
  EXPECT_EQ(p.session.link_state_name, "S4");
}

TEST_F(ListClicksTest, ShiftPicksARangeFromTheAnchorAndAPlainPressRemoves) {
  conditions_abcd();
  // This plain press sets the anchor. The shift press then fills in the rows from B to D in list
  // order, C included, and leaves the anchor on B.
  row("cond:B");
  row("cond:D", MOD_SHIFT);
  EXPECT_EQ(p.session.multi_conditions, (std::set<std::string>{"B", "C", "D"}));
  EXPECT_EQ(p.model.selected_condition, "D");
  EXPECT_EQ(p.session.cond_pick_anchor, "B");
  // C is already picked, so a plain press takes it out and keeps the other two. The main selection
  // stays on D because D is still in the set.
  row("cond:C");
  EXPECT_EQ(p.session.multi_conditions, (std::set<std::string>{"B", "D"}));
  EXPECT_EQ(p.model.selected_condition, "D");
  const std::string lines = out();
  EXPECT_NE(lines.find("[conditions] range 'B' … 'D' multi=['B', 'C', 'D']"), std::string::npos) << lines;
  EXPECT_NE(lines.find("[conditions] deselect 'C' multi=['B', 'D']"), std::string::npos) << lines;
  restart_capture();
  // No condition is switched by a pick.
  for (const auto& c : p.state().conditions) EXPECT_FALSE(c.active);
}

TEST_F(ListClicksTest, ObjectRowsToggleWithoutModifiersAndHideAssignLeavesTheSelection) {
  p.condition("Menu", true);
  model::EditorObject& back = p.rect("Back", 100, 100);
  // The row id joins kind and name with a slash, while the selection stores the object's key,
  // hence the comparison with Project::key.
  row("obj:rectangle/Back");
  EXPECT_EQ(p.session.multi_objects, std::set<std::string>{Project::key(back)});
  row("obj:rectangle/Back");
  EXPECT_TRUE(p.session.multi_objects.empty());
  // In this mode a press writes the active condition, Menu, into the object's hide list instead of
  // toggling its selection.
  p.session.hide_assign_mode = true;
  row("obj:rectangle/Back");
  EXPECT_TRUE(p.session.multi_objects.empty());
  EXPECT_EQ(back.hide_when_conditions, std::vector<std::string>{"Menu"});
}

TEST_F(ListClicksTest, VariablePressesSelectDeselectAndBuildSets) {
  p.state().variables.push_back({.name = "A"});
  p.state().variables.push_back({.name = "B"});
  row("var:A");
  EXPECT_EQ(p.model.selected_variable, "A");
  // A second plain press on the selected variable clears the selection, and the set with it.
  row("var:A");
  EXPECT_FALSE(p.model.selected_variable);
  EXPECT_TRUE(p.session.multi_variables.empty());
  row("var:A", MOD_CONTROL);
  row("var:B", MOD_CONTROL);
  EXPECT_EQ(p.session.multi_variables, (std::set<std::string>{"A", "B"}));
  EXPECT_EQ(p.model.selected_variable, "B");
  // The set is taken apart one variable at a time. The message about deselecting appears when the
  // last one leaves, and the main selection is then empty too.
  row("var:B", MOD_CONTROL);
  row("var:A", MOD_CONTROL);
  EXPECT_FALSE(p.model.selected_variable);
  EXPECT_NE(out().find("[var] deselected all"), std::string::npos);
  restart_capture();
}

TEST_F(ListClicksTest, DoubleClickOnANameOpensItsRenameWithTheCaretUnderThePointer) {
  p.condition("Score", false);
  p.state().variables.push_back({.name = "Lives"});
  name("cond:Score");
  // No time has passed, so this is the second half of a double press. The caret comes from this
  // press's position, not the first one's, and the condition stays picked instead of being toggled
  // off.
  name("cond:Score", 118);
  EXPECT_TRUE(p.session.editing_text);
  EXPECT_EQ(p.session.edit_target, "cond:Score");
  EXPECT_EQ(p.session.edit_caret, 2);
  EXPECT_EQ(p.model.selected_condition, "Score");
  EXPECT_TRUE(p.session.multi_conditions.contains("Score"));
  // Closes the edit by hand, so the presses on the variable start with no rename open.
  p.session.editing_text = false;
  name("var:Lives");
  name("var:Lives", 300);
  EXPECT_EQ(p.session.edit_target, "var:Lives");
  EXPECT_EQ(p.session.edit_caret, 5);
  EXPECT_EQ(p.model.selected_variable, "Lives");
}

TEST_F(ListClicksTest, APressOnTheNameBeingEditedOnlyMovesTheCaret) {
  five_roots();
  // One press is enough to open a state's rename, unlike a condition or a variable, which take
  // two.
  name("state:1");
  ASSERT_EQ(p.session.edit_target, "state:1");
  // A buffer that differs from the stored S1 makes a restarted edit visible, as the text would be
  // reset.
  p.session.edit_buffer = "Renamed";
  // Past the double-press window, so the next press cannot enter the state.
  clock_.advance(600);
  name("state:1", 115);
  EXPECT_TRUE(p.session.editing_text);
  EXPECT_EQ(p.session.edit_buffer, "Renamed");
  EXPECT_EQ(p.session.edit_caret, 2);
  EXPECT_TRUE(p.model.at_forest_root());
}

TEST_F(ListClicksTest, InAssignModeAStateNamePicksTheDestinationAndOpensNoRename) {
  five_roots();
  p.model.select_state(0);
  model::EditorObject& pad = p.rect("Pad", 100, 100);
  pad.has_hitbox = true;
  p.model.selected_hitbox = Project::key(pad);
  // The mode needs a selected hitbox, which exists only inside a state. The test therefore sets it
  // up in S0 and then steps back to the root, where the state rows are.
  ASSERT_TRUE(begin_hitbox_action_mode(p.model, p.session));
  p.model.go_back();
  name("state:2");
  EXPECT_FALSE(p.session.editing_text);
  EXPECT_EQ(p.session.link_state_name, "S2");
  EXPECT_TRUE(p.session.hitbox_state_picking);
  // Entering a state keeps the target selected and picks the entered state.
  clock_.advance(100);
  name("state:2");
  EXPECT_EQ(p.model.state_path, std::vector<int>{2});
  EXPECT_EQ(p.model.selected_hitbox, Project::key(pad));
  // Inside S2 no row of the root list is selected any more, so the destination has to survive by
  // its name.
  EXPECT_EQ(p.session.selected_state, -1);
  EXPECT_EQ(p.session.link_state_name, "S2");
  // Condition presses in the mode pick without renaming.
  p.condition("Go", false);
  name("cond:Go");
  clock_.advance(100);
  name("cond:Go");
  EXPECT_FALSE(p.session.editing_text);
  EXPECT_TRUE(p.session.multi_conditions.empty());  // the second press took it out again
  EXPECT_NE(out().find("condition(s) picked — Set Action will Enable all of them"), std::string::npos);
  restart_capture();
}

TEST_F(ListClicksTest, HitboxRowsSelectTheObjectAndRetargetTheMode) {
  model::EditorObject& a = p.rect("A", 100, 100);
  model::EditorObject& b = p.rect("B", 300, 100);
  a.has_hitbox = b.has_hitbox = true;
  row("hb:rectangle/A");
  EXPECT_EQ(p.model.selected_hitbox, Project::key(a));
  EXPECT_TRUE(p.session.multi_objects.contains(Project::key(a)));
  ASSERT_TRUE(begin_hitbox_action_mode(p.model, p.session));
  row("hb:rectangle/B");
  EXPECT_EQ(p.session.hitbox_action_target, Project::key(b));
  // B leaves the picked set, but the mode keeps it as the target; a deselecting press must not
  // leave the mode without one.
  row("hb:rectangle/B");
  EXPECT_FALSE(p.session.multi_hitboxes.contains(Project::key(b)));
  EXPECT_EQ(p.session.hitbox_action_target, Project::key(b));
}

// The return value says whether the row kind was recognised, not whether anything changed.
TEST_F(ListClicksTest, UnknownRowKindsAreNotHandled) {
  EXPECT_FALSE(row("nothing"));
  EXPECT_FALSE(row("other:1"));
  EXPECT_FALSE(name("plain"));
  EXPECT_TRUE(row("state:99"));  // a known kind, an index past the list: handled, nothing done
}

}  // namespace
}  // namespace morlo::actions
