// designer/player/tests/player_draw_test.cpp — the player's frame, read from the recording renderer:
// the wallpaper first, then the visible lines, triangles, rectangles and textboxes in the model's
// order; the kinds the player does not draw and invisible objects leave no call.
#include "designer/player/player_draw.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/recording_renderer/recording_renderer.h"

namespace morlo::player {
namespace {

using morlo::testing::DrawCall;
using morlo::testing::RecordingRenderer;

// Nine objects go in and four come out. "Gone" hangs on the inactive condition "Off", "Ghost" has
// transparency 0, and "List", "Pic" and "Blob" are of kinds that yield no call. What is left is
// the wallpaper rectangle, then "Label", "Back", "Arrow" and "Edge"; "Label" stays ahead of "Back"
// because calls follow the order of appending, not the kind.
TEST(PlayerFrameTest, WallpaperCoversTheSceneThenVisibleObjectsFollowInOrder) {
  model::EditorModel model;
  model::EditorState& state = *model.states.front();
  state.conditions.push_back({.name = "Off", .active = false});
  model::append_object(state, {.name = "Label", .kind = std::string(model::KIND_TEXTBOX), .text = "Hi"});
  model::append_object(state, {.name = "Back", .kind = std::string(model::KIND_RECTANGLE)});
  model::append_object(state, {.name = "Gone", .kind = std::string(model::KIND_RECTANGLE), .condition_tags = {"Off"}});
  model::append_object(state, {.name = "List", .kind = std::string(model::KIND_LIST)});
  model::append_object(state, {.name = "Pic", .kind = std::string(model::KIND_TEXTURE)});
  model::append_object(state, {.name = "Blob", .kind = std::string(model::KIND_GENERIC)});
  model::append_object(state, {.name = "Ghost", .kind = std::string(model::KIND_LINE), .transparency = 0.0});
  model::append_object(state, {.name = "Arrow", .kind = std::string(model::KIND_TRIANGLE)});
  model::append_object(state, {.name = "Edge", .kind = std::string(model::KIND_LINE), .x0 = 10, .y0 = 20, .x1 = 110,
                               .y1 = 20, .line_width = 4});
  model::EditorSettings settings;
  settings.scene_background_color = {0.1, 0.2, 0.3};

  RecordingRenderer renderer;
  draw_player_frame(renderer, model, settings);
  EXPECT_EQ(renderer.sequence(), (std::vector<DrawCall>{DrawCall::Rectangle, DrawCall::Textbox, DrawCall::Rectangle,
                                                        DrawCall::Triangle, DrawCall::Rectangle}));
  // Only the rectangle calls, still in drawing order: 0 is the wallpaper, 1 is "Back", 2 is the
  // line "Edge". The size is asserted first because the checks below index into the list.
  const std::vector<const engine::RectangleOptions*> rectangles = renderer.rectangles();
  ASSERT_EQ(rectangles.size(), 3u);
  EXPECT_EQ(rectangles[0]->corner_0, (engine::Vec3{0, 0, 0}));
  EXPECT_EQ(rectangles[0]->corner_3, (engine::Vec3{1500, 1500, 0}));
  EXPECT_EQ(rectangles[0]->color, (engine::Color{0.1, 0.2, 0.3, 1}));
  EXPECT_EQ(renderer.textboxes()[0]->text, "Hi");
  // The line is a bar along its segment, as wide as the line.
  EXPECT_EQ(rectangles[2]->center, (engine::Vec3{60, 20, 0}));
  // The segment from (10, 20) to (110, 20) gives the centre x (10 + 110) / 2 = 60, the width 110 -
  // 10 = 100 and the height 4 from line_width. The optional must hold a value before it is
  // dereferenced.
  ASSERT_TRUE(rectangles[2]->lengths);
  EXPECT_DOUBLE_EQ(rectangles[2]->lengths->width, 100);
  EXPECT_DOUBLE_EQ(rectangles[2]->lengths->height, 4);
}

TEST(PlayerFrameTest, AtTheForestRootOnlyTheWallpaperIsDrawn) {
  model::EditorModel model;
  model::append_object(*model.states.front(), {.name = "Back", .kind = std::string(model::KIND_RECTANGLE)});
  // An empty path selects no state at all, so "Back" stays in the model but belongs to nothing on
  // show.
  model.select_state_path(std::vector<int>{});
  RecordingRenderer renderer;
  draw_player_frame(renderer, model, model::EditorSettings{});
  EXPECT_EQ(renderer.sequence(), std::vector<DrawCall>{DrawCall::Rectangle});
}

}  // namespace
}  // namespace morlo::player
