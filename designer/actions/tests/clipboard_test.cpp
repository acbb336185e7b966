// designer/actions/tests/clipboard_test.cpp — copy and paste of states, conditions and objects.
#include "designer/actions/clipboard.h"

#include <gtest/gtest.h>

#include "designer/actions/conventions.h"
#include "designer/actions/tests/fixture.h"
#include "designer/model/object_ops.h"
#include "designer/scene/object_geometry.h"

namespace morlo::actions {
namespace {

using testing::Project;

// Checks copy and paste of states, conditions and objects on a small fixture project: the names,
// links and groups the copies get, where they land and what is selected afterwards. Each test
// builds a project, marks a selection in the session, copies, pastes and compares the model. The
// repeat guard and the clock are global, so the fixture installs a hand-driven clock and resets
// the guard around each test. Tests that repeat a copy or paste must advance that clock, as time
// does not pass by itself.
Json nav(const std::string& to) { return Json{{"type", "Navigate"}, {"to_state", to}, {"event", "click"}}; }

class ClipboardTest : public ::testing::Test {
 protected:
  // Guards are reset here and again in the destructor, so a copy accepted in one test cannot make
  // the guard refuse the first copy of another.
  ClipboardTest() {
    reset_action_guards();
    install_clock(&clock_);
    ::testing::internal::CaptureStdout();
  }
  ~ClipboardTest() override {
    // The global clock must be let go here, while clock_ still exists; members are destroyed after
    // this body.
    install_clock(nullptr);
    reset_action_guards();
    out();
  }
  // Ends the running capture. The destructor calls this too, so a test that reads the output must
  // call recapture() before it finishes.
  std::string out() { return ::testing::internal::GetCapturedStdout(); }
  void recapture() { ::testing::internal::CaptureStdout(); }
  std::vector<std::string> root_names() {
    std::vector<std::string> names;
    for (const auto& s : p.model.states) names.push_back(s->name);
    return names;
  }

  Project p;
  ManualClock clock_;  // at 0: the first copy and paste run at the clock's zero
};

TEST_F(ClipboardTest, TheGuardPassesTheFirstRunAtClockZeroAndRefusesQuickRepeats) {
  p.condition("Menu", true);
  p.rect("Back", 100, 100);
  p.session.multi_objects = {"Back"};
  EXPECT_EQ(copy_selection(p.model, p.session), 1);
  clock_.advance(170);
  // Refused at 170 ms, and the refusal does not restart the wait: otherwise the copy at 180 ms
  // would be refused too.
  EXPECT_EQ(copy_selection(p.model, p.session), 0);
  EXPECT_EQ(paste_clipboard(p.model, p.session), 1);  // copy and paste do not block each other
  clock_.advance(10);
  EXPECT_EQ(copy_selection(p.model, p.session), 1);  // 0.18 s after the accepted copy
  // The last accepted paste was at 170 ms, only 10 ms ago.
  EXPECT_EQ(paste_clipboard(p.model, p.session), 0);
}

TEST_F(ClipboardTest, CopyWithNothingSelectedKeepsTheClipboardAndOtherFocusesCopyObjects) {
  p.session.clipboard = {Json{{"name", "Kept"}}};
  p.session.clipboard_kind = "conditions";
  EXPECT_EQ(copy_selection(p.model, p.session), 0);
  EXPECT_EQ(p.session.clipboard_kind, "conditions");
  // Moves well past the guard's wait, so the next copy is accepted whether or not the empty one
  // counted as a run.
  clock_.advance(1000);
  p.rect("Back", 100, 100);
  p.session.multi_objects = {"Back"};
  p.session.last_list_focus = "var";
  EXPECT_EQ(copy_selection(p.model, p.session), 1);
  EXPECT_EQ(p.session.clipboard_kind, "objects");
}

TEST_F(ClipboardTest, PastedStatesGetUniqueNamesAndTheirLinksFollowTheCopies) {
  p.empty_forest();
  for (const char* n : {"Menu", "Menu 2", "A", "B", "Side"}) model::append_child(p.model.states, n);
  model::EditorState& menu = *p.model.states[0];
  model::EditorObject& to_self = model::append_object(menu, model::EditorObject{.name = "Self"});
  to_self.hitbox_actions = {nav("Menu")};
  model::append_object(menu, model::EditorObject{.name = "Out"}).hitbox_actions = {nav("Side")};
  // The blanks are deliberate: the link must still be recognised as pointing to B and be rewritten
  // to "B 2" in the copy.
  model::append_object(*p.model.states[2], model::EditorObject{.name = "Go"}).hitbox_actions = {nav(" B ")};
  // Menu, A and B are copied. Side is not, so the copied link to it must stay as it is.
  p.session.multi_states = {0, 2, 3};
  ASSERT_EQ(copy_selection(p.model, p.session), 3);
  ASSERT_EQ(paste_clipboard(p.model, p.session), 3);
  // "Menu 2" is already taken, so the copy of Menu becomes "Menu 3", while A and B get the suffix
  // 2.
  EXPECT_EQ(root_names(), (std::vector<std::string>{"Menu", "Menu 2", "A", "B", "Side", "Menu 3", "A 2", "B 2"}));
  const model::EditorState& menu3 = *p.model.states[5];
  EXPECT_EQ(menu3.objects[0]->hitbox_actions[0]["to_state"], "Menu 3");
  EXPECT_EQ(menu3.objects[1]->hitbox_actions[0]["to_state"], "Side");
  EXPECT_EQ(p.model.states[6]->objects[0]->hitbox_actions[0]["to_state"], "B 2");
  EXPECT_EQ(p.model.states[2]->objects[0]->hitbox_actions[0]["to_state"], " B ");  // the originals stay
  // Five root states existed, so the three copies are appended at 5 to 7 and the last becomes the
  // selected one.
  EXPECT_EQ(p.session.multi_states, (std::set<int>{5, 6, 7}));
  EXPECT_EQ(p.session.selected_state, 7);
  EXPECT_EQ(p.session.edit_target, "state:7");
  EXPECT_EQ(p.session.edit_buffer, "B 2");
}

TEST_F(ClipboardTest, ConditionsArePastedOffWithFreshNames) {
  p.condition("Cond", true);
  p.model.selected_condition = "Cond";
  p.session.last_list_focus = "cond";
  ASSERT_EQ(copy_selection(p.model, p.session), 1);
  EXPECT_EQ(paste_clipboard(p.model, p.session), 1);
  // Gets past the guard so the same clipboard can be pasted again; "Cond 2" is taken by then,
  // which gives "Cond 3".
  clock_.advance(200);
  EXPECT_EQ(paste_clipboard(p.model, p.session), 1);
  const auto& conds = p.state().conditions;
  ASSERT_EQ(conds.size(), 3u);
  EXPECT_EQ(conds[1].name, "Cond 2");
  EXPECT_EQ(conds[2].name, "Cond 3");
  EXPECT_FALSE(conds[1].active);
  EXPECT_FALSE(conds[2].active);
  EXPECT_EQ(p.model.selected_condition, "Cond 3");
  EXPECT_EQ(p.session.edit_target, "cond:Cond 3");
}

TEST_F(ClipboardTest, PastingObjectsIntoAnEmptyProjectMakesAndEntersMainMenu) {
  p.rect("Back", 100, 100);
  p.session.multi_objects = {"Back"};
  ASSERT_EQ(copy_objects(p.model, p.session), 1);
  // Emptied after the copy, so the paste shows that the clipboard does not depend on the source
  // objects still being there.
  p.empty_forest();
  ASSERT_EQ(paste_objects(p.model, p.session), 1);
  ASSERT_FALSE(p.model.at_forest_root());
  EXPECT_EQ(p.model.current().name, "Main Menu");
  EXPECT_EQ(p.model.current().objects.size(), 1u);
}

TEST_F(ClipboardTest, CopiedGroupsGetAFreshGroupAndALonePartnerPastesUnbound) {
  p.rect("A", 100, 100).bind_group = "bind_1";
  p.rect("B", 200, 100).bind_group = "bind_1";
  p.rect("C", 300, 100).bind_group = "bind_3";
  p.rect("D", 400, 100).bind_group = "bind_3";
  // The literals are split after the separator because a hex escape swallows every hex digit that
  // follows, and A, B and C are hex digits.
  p.session.multi_objects = {"rectangle\x1f" "A", "rectangle\x1f" "B", "rectangle\x1f" "C"};
  ASSERT_EQ(copy_objects(p.model, p.session), 3);
  ASSERT_EQ(paste_objects(p.model, p.session), 3);
  const auto& objs = p.state().objects;
  ASSERT_EQ(objs.size(), 7u);
  // bind_1 and bind_3 are in use, so bind_2 is the first free group. C was copied without its
  // partner D and ends with no group.
  EXPECT_EQ(objs[4]->bind_group, "bind_2");
  EXPECT_EQ(objs[5]->bind_group, "bind_2");
  EXPECT_EQ(objs[6]->bind_group, "");
  EXPECT_EQ(objs[0]->bind_group, "bind_1");
  EXPECT_EQ(objs[2]->bind_group, "bind_3");
  // The pasted objects are the whole selection, the last one primary.
  EXPECT_EQ(p.session.multi_objects, (std::set<std::string>{Project::key(*objs[4]), Project::key(*objs[5]),
                                                           Project::key(*objs[6])}));
  EXPECT_EQ(p.model.selected_object, Project::key(*objs[6]));
  EXPECT_EQ(p.session.edit_target, "obj:" + model::object_ref(*objs[6]));
}

struct CursorCase {
  const char* name;
  // The cursor position, then the shift expected for each pasted object.
  double cx, cy;
  double dx, dy;
};

class PasteAtCursorTest : public ClipboardTest, public ::testing::WithParamInterface<CursorCase> {};

// For the cursor at (100.4, 200.6) the centre (300, 300) must move by (-199.6, -99.4), which
// rounds to (-200, -99). One shift serves the whole group, so the spacing of A and B is kept.
TEST_P(PasteAtCursorTest, GroupCentreMovesToTheAnchorInWholePixels) {
  const CursorCase& c = GetParam();
  p.rect("A", 250, 300, 40, 20);
  p.rect("B", 350, 300, 40, 20);  // the pair's box is centred on (300, 300)
  p.session.multi_objects = {"rectangle\x1f" "A", "rectangle\x1f" "B"};
  ASSERT_EQ(copy_objects(p.model, p.session), 2);
  p.session.paste_at_cursor = true;
  p.session.cursor_x = c.cx;
  p.session.cursor_y = c.cy;
  ASSERT_EQ(paste_objects(p.model, p.session), 2);
  EXPECT_EQ(p.state().objects[2]->x, 250 + c.dx);
  EXPECT_EQ(p.state().objects[2]->y, 300 + c.dy);
  EXPECT_EQ(p.state().objects[3]->x, 350 + c.dx);
}

// In the second case the cursor lies outside the scene, and a shift of 450 each way puts the
// pair's centre at (750, 750).
INSTANTIATE_TEST_SUITE_P(Cases, PasteAtCursorTest,
                         ::testing::Values(CursorCase{"inside_the_scene", 100.4, 200.6, -200, -99},
                                           CursorCase{"outside_goes_to_the_centre", 1600, 10, 450, 450}),
                         [](const auto& info) { return std::string(info.param.name); });

// The blanks around a name are trimmed from the result, and a name of blanks alone falls back to
// "Item".
TEST(UniqueAmongTest, BlankGetsItemAndTakenNamesCountUp) {
  EXPECT_EQ(unique_among("  ", {}), "Item");
  EXPECT_EQ(unique_among("Menu", {"Menu", "Menu 2"}), "Menu 3");
  EXPECT_EQ(unique_among(" Menu ", {"Other"}), "Menu");
}

}  // namespace
}  // namespace morlo::actions
