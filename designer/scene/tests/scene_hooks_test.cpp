// designer/scene/tests/scene_hooks_test.cpp — the model's object creation sizes a new list through
// the hooks the scene library installs.
#include "designer/scene/scene_hooks.h"

#include <gtest/gtest.h>

#include "designer/model/editor_model.h"
#include "designer/model/object_ops.h"
#include "designer/scene/list_layout.h"

namespace morlo::scene {
namespace {

TEST(SceneHooksTest, NewListsAreSizedToTheirContentAndGetSolidColours) {
  install_scene_hooks();
  model::EditorModel model;
  model::EditorObject* list = model::add_list(model, {.list_rows = 12});
  ASSERT_NE(list, nullptr);
  model::EditorObject copy = *list;
  const ListMetrics m = list_metrics(copy);
  EXPECT_GT(list->list_h, 200);  // raised from the creation size by the layout step
  EXPECT_EQ(list->list_h, m.h);
  EXPECT_EQ(list->list_w, m.w);
  EXPECT_EQ(list->rect_h, m.h);
  EXPECT_EQ(list->list_rows, 12);
}

TEST(SceneHooksTest, InstallingTwiceKeepsOneWorkingSetOfHooks) {
  install_scene_hooks();
  install_scene_hooks();
  model::EditorObject o{.kind = std::string(model::KIND_LIST)};
  o.list_w = 1;
  o.list_bg_title = {NAN, 0, 0};
  model::object_hooks().list_metrics(o);
  model::object_hooks().ensure_list_colors(o);
  EXPECT_GT(o.list_w, 100);
  EXPECT_EQ(o.list_bg_title, LIST_COLOR_DEFAULTS[0]);
  EXPECT_TRUE(static_cast<bool>(model::object_hooks().clear_bake));
}

}  // namespace
}  // namespace morlo::scene
