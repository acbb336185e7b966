// designer/player/tests/player_draw_test.cpp — the player's draw calls, read from the recording
// renderer: the wallpaper first, the visible objects in the model's order, and each kind's body.
#include "designer/player/player_draw.h"

#include <cmath>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/recording_renderer/recording_renderer.h"

namespace morlo::player {
namespace {

using model::EditorObject;
using morlo::testing::DrawCall;
using morlo::testing::RecordingRenderer;

TEST(PlayerFrameTest, WallpaperCoversTheSceneThenVisibleObjectsFollowInOrder) {
  model::EditorModel model;
  model::EditorState& state = *model.states.front();
  state.conditions.push_back({.name = "Off", .active = false});
  model::append_object(state, {.name = "Back", .kind = std::string(model::KIND_RECTANGLE)});
  model::append_object(state, {.name = "Gone", .kind = std::string(model::KIND_RECTANGLE), .condition_tags = {"Off"}});
  model::append_object(state, {.name = "List", .kind = std::string(model::KIND_LIST)});
  model::append_object(state, {.name = "Pic", .kind = std::string(model::KIND_TEXTURE)});
  model::append_object(state, {.name = "Blob", .kind = std::string(model::KIND_GENERIC)});
  model::append_object(state, {.name = "Ghost", .kind = std::string(model::KIND_LINE), .transparency = 0.0});
  model::append_object(state, {.name = "Label", .kind = std::string(model::KIND_TEXTBOX), .text = "Hi"});
  model::EditorSettings settings;
  settings.scene_background_color = {0.1, 0.2, 0.3};

  RecordingRenderer renderer;
  draw_player_frame(renderer, model, settings);
  EXPECT_EQ(renderer.sequence(), (std::vector<DrawCall>{DrawCall::Rectangle, DrawCall::Rectangle, DrawCall::Textbox}));
  const engine::RectangleOptions& wall = *renderer.rectangles()[0];
  EXPECT_EQ(wall.corner_0, (engine::Vec3{0, 0, 0}));
  EXPECT_EQ(wall.corner_3, (engine::Vec3{1500, 1500, 0}));
  EXPECT_EQ(wall.color, (engine::Color{0.1, 0.2, 0.3, 1}));
  EXPECT_EQ(renderer.textboxes()[0]->text, "Hi");
}

TEST(PlayerLineTest, ALineIsARectangleAlongItsSegment) {
  EditorObject line{.kind = std::string(model::KIND_LINE), .corner_radius = 50, .color = {1, 0, 0}, .x0 = 100,
                    .y0 = 100, .x1 = 100, .y1 = 300, .line_width = 8};
  RecordingRenderer renderer;
  draw_player_object(renderer, line);
  ASSERT_EQ(renderer.rectangles().size(), 1u);
  const engine::RectangleOptions& body = *renderer.rectangles()[0];
  EXPECT_EQ(body.center, (engine::Vec3{100, 200, 0}));
  EXPECT_DOUBLE_EQ(body.lengths->width, 200);
  EXPECT_DOUBLE_EQ(body.lengths->height, 8);
  EXPECT_DOUBLE_EQ(body.rotation_z, std::numbers::pi / 2);  // pointing down the y-down screen
  EXPECT_DOUBLE_EQ(body.corner_radius, 4);                   // at most half the width
  EXPECT_EQ(body.color, (engine::Color{1, 0, 0, 1}));
}

TEST(PlayerLineTest, ADegenerateLineIsASquareOfItsWidthAtItsFirstEnd) {
  EditorObject dot{.kind = std::string(model::KIND_LINE), .x0 = 40, .y0 = 60, .x1 = 40, .y1 = 60, .line_width = 0.2};
  RecordingRenderer renderer;
  draw_player_object(renderer, dot);
  const engine::RectangleOptions& body = *renderer.rectangles()[0];
  EXPECT_EQ(body.center, (engine::Vec3{40, 60, 0}));
  EXPECT_DOUBLE_EQ(body.lengths->width, 1);
  EXPECT_DOUBLE_EQ(body.lengths->height, 1);
}

TEST(PlayerRectangleTest, AFilledRectangleCarriesItsInnerLayersAndTurnsTheOtherWay) {
  EditorObject rect{.kind = std::string(model::KIND_RECTANGLE), .x = 300, .y = 200, .rotation = 30,
                    .transparency = 0.5, .rect_w = 200, .rect_h = 100, .rect_layers = 3,
                    .rect_layer_colors = {ColorSpec::solid({1, 0, 0}), ColorSpec::solid({0, 1, 0}),
                                          ColorSpec::solid({0, 0, 1})},
                    .rect_layer_gaps = {10, 10}};
  RecordingRenderer renderer;
  draw_player_object(renderer, rect);
  ASSERT_EQ(renderer.rectangles().size(), 1u);
  const engine::RectangleOptions& body = *renderer.rectangles()[0];
  EXPECT_DOUBLE_EQ(body.rotation_z, -30 * std::numbers::pi / 180);
  EXPECT_DOUBLE_EQ(body.transparency, 0.5);
  ASSERT_EQ(body.layers.size(), 2u);
  EXPECT_EQ(body.layers[0].color, (engine::Color{0, 1, 0, 1}));
  EXPECT_EQ(body.layers[1].color, (engine::Color{0, 0, 1, 1}));
  EXPECT_LT(body.layers[1].scale.x, body.layers[0].scale.x);
}

TEST(PlayerRectangleTest, AnOutlinedRectangleDrawsOneOutlinePerShell) {
  EditorObject rect{.kind = std::string(model::KIND_RECTANGLE), .corner_radius = 500, .rect_w = 200, .rect_h = 100,
                    .rect_fill = false, .rect_width = 0, .rect_layers = 2,
                    .rect_layer_colors = {ColorSpec::solid({1, 0, 0}), ColorSpec::solid({0, 1, 0})},
                    .rect_layer_gaps = {10}};
  RecordingRenderer renderer;
  draw_player_object(renderer, rect);
  ASSERT_EQ(renderer.rectangles().size(), 2u);
  const engine::RectangleOptions& outer = *renderer.rectangles()[0];
  const engine::RectangleOptions& inner = *renderer.rectangles()[1];
  EXPECT_FALSE(outer.fill);
  EXPECT_DOUBLE_EQ(outer.width, 1);           // a stroke of 0 is drawn 1 wide
  EXPECT_DOUBLE_EQ(outer.corner_radius, 50);  // at most half the smaller side
  EXPECT_DOUBLE_EQ(outer.lengths->width, 200);
  EXPECT_LT(inner.lengths->width, 200);
  EXPECT_EQ(inner.color, (engine::Color{0, 1, 0, 1}));
}

TEST(PlayerTriangleTest, AnOutlinedTriangleScalesItsShellsAboutTheCentroid) {
  EditorObject tri{.kind = std::string(model::KIND_TRIANGLE), .tx0 = 0, .ty0 = 0, .tx1 = 300, .ty1 = 0, .tx2 = 0,
                   .ty2 = 300, .tri_fill = false, .tri_width = 3, .tri_layers = 2,
                   .tri_layer_colors = {ColorSpec::solid({1, 1, 1}), ColorSpec::solid({0, 0, 0})},
                   .tri_layer_gaps = {20}};
  RecordingRenderer renderer;
  draw_player_object(renderer, tri);
  ASSERT_EQ(renderer.triangles().size(), 2u);
  const auto& outer = *renderer.triangles()[0]->points;
  const auto& inner = *renderer.triangles()[1]->points;
  EXPECT_EQ(outer[1], (engine::Vec3{300, 0, 0}));
  // The centroid (100, 100) stays where it is; every corner moves toward it.
  EXPECT_NEAR((inner[0].x + inner[1].x + inner[2].x) / 3, 100, 1e-9);
  EXPECT_GT(inner[0].x, 0);
  EXPECT_LT(inner[1].x, 300);
  EXPECT_DOUBLE_EQ(renderer.triangles()[1]->width, 3);
}

TEST(PlayerTextboxTest, OneDrawPerLayerOutermostFirstWithBorderOutsideAndUnderlineInside) {
  EditorObject text{.kind = std::string(model::KIND_TEXTBOX), .x = 400, .y = 300, .rotation = 90, .text = "Go",
                    .font_size = 2, .underlined = true, .border = true, .border_width = 3,
                    .font_effect = "glow", .text_layers = 2,
                    .text_layer_colors = {ColorSpec::solid({1, 0, 0}), ColorSpec::solid({0, 0, 1})},
                    .text_layer_gaps = {4}};
  RecordingRenderer renderer;
  draw_player_object(renderer, text);
  ASSERT_EQ(renderer.textboxes().size(), 2u);
  const engine::TextboxOptions& outer = renderer.textboxes()[0]->options;
  const engine::TextboxOptions& inner = renderer.textboxes()[1]->options;
  EXPECT_EQ(outer.color, (engine::Color{1, 0, 0, 1}));
  EXPECT_TRUE(outer.border);
  EXPECT_FALSE(outer.underlined);
  EXPECT_EQ(outer.font_effect, "none");
  EXPECT_FALSE(inner.border);
  EXPECT_TRUE(inner.underlined);
  EXPECT_EQ(inner.font_effect, "glow");
  EXPECT_DOUBLE_EQ(outer.font_size, 4);  // never below 4
  EXPECT_DOUBLE_EQ(outer.glyph_inset_px, 0);
  EXPECT_GT(inner.glyph_inset_px, 0);
  EXPECT_EQ(outer.anchor, "center");
  EXPECT_DOUBLE_EQ(outer.rotation_z, -std::numbers::pi / 2);
}

}  // namespace
}  // namespace morlo::player
