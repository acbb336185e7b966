// designer/interaction/tests/lists_scenario_test.cpp — one road through the lists: a condition added
// and renamed by a double click and Enter, a rectangle given a hitbox, a Click assignment that picks
// the condition with Enable, and a Play-mode click that then turns the condition on.
#include <gtest/gtest.h>

#include "designer/actions/column_edit.h"
#include "designer/actions/conventions.h"
#include "designer/actions/edit_commit.h"
#include "designer/actions/hitbox_assign.h"
#include "designer/actions/list_clicks.h"
#include "designer/actions/tests/fixture.h"
#include "designer/interaction/mode.h"
#include "designer/interaction/play_preview.h"
#include "designer/model/object_ops.h"
#include "designer/sprites/bottom_layout.h"

namespace morlo::interaction {
namespace {

using actions::testing::Project;

TEST(ListsScenario, ConditionRenamedAssignedToAHitboxAndSwitchedOnInPlay) {
  actions::ManualClock clock;
  actions::install_clock(&clock);
  ::testing::internal::CaptureStdout();
  Project p;
  model::EditorObject& button = p.rect("Button", 300, 300, 120, 60);

  // 1. Add a condition, then rename it by a double click on its name and Enter.
  actions::bottom_add(p.model, p.settings, p.session, sprites::COL_CONDITIONS);
  actions::commit_edit(p.model, p.settings, p.session);  // leave Add's rename as it is
  const std::string added = p.state().conditions.at(0).name;
  actions::handle_list_rename(p.model, p.settings, p.session, "cond:" + added, 110, 100);
  clock.advance(200);
  actions::handle_list_rename(p.model, p.settings, p.session, "cond:" + added, 110, 100);
  ASSERT_TRUE(p.session.editing_text);
  p.session.edit_buffer = "Menu Open";
  actions::commit_edit(p.model, p.settings, p.session);
  ASSERT_EQ(p.state().conditions.at(0).name, "Menu Open");
  EXPECT_FALSE(p.state().conditions.at(0).active);

  // 2. Give the rectangle a hitbox.
  ASSERT_TRUE(model::toggle_object_hitbox(p.model, Project::key(button)));
  button.hitbox_actions.clear();

  // 3. Click assignment: pick the condition with Enable, then Set Action.
  ASSERT_TRUE(actions::begin_hitbox_action_mode(p.model, p.session, "click"));
  clock.advance(1000);
  actions::handle_list_row(p.model, p.settings, p.session, "cond:Menu Open");
  p.session.link_cond_mode = "on";
  ASSERT_TRUE(actions::apply_hitbox_action_set_condition(p.model, p.session));
  ASSERT_EQ(button.hitbox_actions.size(), 1u);

  // 4. In Play mode a click on the rectangle turns the condition on.
  set_edit_mode(p.model, p.session, false);
  EXPECT_TRUE(play_mode_click(p.model, p.session, 300, 300));
  EXPECT_TRUE(p.state().conditions.at(0).active);
  ::testing::internal::GetCapturedStdout();
  actions::install_clock(nullptr);
}

}  // namespace
}  // namespace morlo::interaction
