// The Edit/Play switch: what each direction ends, resets and marks.
#include "designer/interaction/mode.h"

#include <gtest/gtest.h>

#include "designer/actions/tests/fixture.h"
#include "designer/interaction/play_lists.h"
#include "designer/scene/friends_search.h"
#include "designer/sprites/dirty.h"

namespace morlo::interaction {
namespace {

using actions::KeySet;
using actions::testing::Project;
using model::EditorObject;

// The switch is asked for the mode the project is already in. It still reports Edit, but prints
// nothing, keeps the selection and marks just two parts.
TEST(ModeSwitch, SameModeMarksOnlyHeaderAndCreate) {
  Project p;
  const std::string a = Project::key(p.rect("A", 100, 100));
  actions::select_objects(p.model, p.session, std::vector{a});
  // The dirty set is compared as a whole below, so marks left by building and selecting are wiped
  // first and what remains comes from the switch alone.
  sprites::clear_dirty(p.session);
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(set_edit_mode(p.model, p.session, true));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(p.session.dirty, (std::set<std::string>{"header", "create"}));
  EXPECT_EQ(p.session.multi_objects, KeySet{a});
}

TEST(ModeSwitch, IntoPlayEndsSelectionToolAndPlacement) {
  Project p;
  const std::string a = Project::key(p.rect("A", 100, 100));
  const std::string b = Project::key(p.rect("B", 200, 100));
  p.state().objects[0]->has_hitbox = true;
  actions::select_objects(p.model, p.session, std::vector{a, b});
  // The tool, the half-placed rectangle and the hover are planted by hand. Left unset, the
  // matching checks below would pass even if the switch cleared nothing.
  p.session.selected_tool = "rectangle";
  p.session.rect_place_start = model::Point2{5, 5};
  p.session.play_hover_hitbox = a;
  ::testing::internal::CaptureStdout();
  // The toggle returns the mode it arrives in, so false means Play.
  EXPECT_FALSE(toggle_edit_mode(p.model, p.session));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "[mode] Play Mode — hitboxes + dropdown lists (Esc = Edit Mode)\n");
  EXPECT_TRUE(p.session.multi_objects.empty());
  EXPECT_TRUE(p.session.multi_hitboxes.empty());
  EXPECT_FALSE(p.model.selected_object.has_value());
  EXPECT_FALSE(p.model.selected_hitbox.has_value());
  EXPECT_FALSE(p.session.selected_tool.has_value());
  EXPECT_FALSE(p.session.rect_place_start.has_value());
  EXPECT_TRUE(p.session.play_hover_hitbox.empty());
  // Tested by containment, not equality: the set was not wiped after the selection, so it may hold
  // other marks too.
  for (std::string_view f : {"header", "create", "scene", "selected", "states"}) {
    EXPECT_TRUE(p.session.dirty.contains(std::string(f))) << f;
  }
}

// A variable goes back to its first value only when hover is all that drives it. Hover falls from
// 2 to 1; Mixed keeps 2 because a click control may have set it, and Free keeps 2 because it has
// no controls.
TEST(ModeSwitch, BackToEditResetsOnlyHoverDrivenVariables) {
  Project p;
  p.state().variables.push_back({.name = "Hover", .value = 2, .values = {1, 2},
                                 .value_controls = {{.value = 2, .mode = "hover", .hitboxes = {"A"}}}});
  p.state().variables.push_back({.name = "Mixed", .value = 2, .values = {1, 2},
                                 .value_controls = {{.value = 2, .mode = "hover", .hitboxes = {"A"}},
                                                    {.value = 2, .mode = "click", .hitboxes = {"B"}}}});
  p.state().variables.push_back({.name = "Free", .value = 2, .values = {1, 2}});
  set_edit_mode(p.model, p.session, false);
  // Turned off by hand so that the last check shows the return to Edit turning it on again.
  p.model.apply_var_gates = false;
  EXPECT_TRUE(set_edit_mode(p.model, p.session, true));
  EXPECT_EQ(p.state().variables[0].value, 1);
  EXPECT_EQ(p.state().variables[1].value, 2);
  EXPECT_EQ(p.state().variables[2].value, 2);
  EXPECT_TRUE(p.model.apply_var_gates);
}

TEST(ModeSwitch, BackToEditPutsFriendsSearchToBaseAndClosesDropdowns) {
  Project p;
  EditorObject& fs = model::append_object(p.state(), EditorObject{.name = "F", .kind = std::string(model::KIND_LIST)});
  fs.list_type = "friends_search";
  EditorObject& dd = model::append_object(p.state(), EditorObject{.name = "D", .kind = std::string(model::KIND_LIST)});
  dd.list_type = "dropdown";
  dd.list_items = {{"One"}, {"Two"}, {"Three"}};
  // Play has to be entered first, since asking for Edit while in Edit changes nothing but two
  // marks. The search mode and the open dropdown are set afterwards, so only the way back can undo
  // them.
  set_edit_mode(p.model, p.session, false);
  scene::set_mode(fs, "add");
  list_dropdown_set_open(dd, true);
  // Without a dropdown that really opened, the closing check below would prove nothing.
  ASSERT_TRUE(dd.list_dropdown_open);
  set_edit_mode(p.model, p.session, true);
  EXPECT_EQ(fs.list_friends_mode, "base");
  EXPECT_FALSE(dd.list_dropdown_open);
}

TEST(ModeSwitch, AtTheForestRootSkipsListAndVariableResets) {
  Project p;
  EditorObject& fs = model::append_object(p.state(), EditorObject{.name = "F", .kind = std::string(model::KIND_LIST)});
  fs.list_type = "friends_search";
  // The same hover-only variable that drops from 2 to 1 when a state is open, so a 2 at the end
  // means the reset was skipped.
  p.state().variables.push_back({.name = "Hover", .value = 2, .values = {1, 2},
                                 .value_controls = {{.value = 2, .mode = "hover", .hitboxes = {"A"}}}});
  set_edit_mode(p.model, p.session, false);
  scene::set_mode(fs, "search");
  p.leave_to_root();
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(set_edit_mode(p.model, p.session, true));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[mode] Edit Mode — build / select / place\n");
  EXPECT_EQ(fs.list_friends_mode, "search");
  // The state is reached through the model's root list because the project has stepped out of it.
  EXPECT_EQ(p.model.states[0]->variables[0].value, 2);
}

}  // namespace
}  // namespace morlo::interaction
