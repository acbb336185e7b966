// designer/player/tests/player_hit_test.cpp — the player's clicks: window pixels mapped back into the
// scene, the shape tests of each kind and the choice of the topmost visible hitbox.
#include "designer/player/player_hit.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace morlo::player {
namespace {

using model::EditorModel;
using model::EditorObject;

struct MapCase {
  const char* name;
  double px, py;
  int width, height;
  std::optional<DesignPoint> expected;
};

class WindowToDesignTest : public ::testing::TestWithParam<MapCase> {};

TEST_P(WindowToDesignTest, StretchesTheWholeSceneOverTheWindow) {
  const MapCase& c = GetParam();
  EXPECT_EQ(window_to_design(c.px, c.py, c.width, c.height), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowToDesignTest,
    ::testing::Values(MapCase{"centre_of_small_window", 300, 300, 600, 600, DesignPoint{750, 750}},
                      MapCase{"scene_size_window", 1499, 10, 1500, 1500, DesignPoint{1499, 10}},
                      MapCase{"wide_window_each_axis_alone", 100, 50, 1000, 500, DesignPoint{150, 150}},
                      MapCase{"corner", 0, 0, 800, 800, DesignPoint{0, 0}},
                      MapCase{"no_area", 10, 10, 0, 600, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

EditorObject rectangle(double x, double y, double w, double h, double rotation = 0) {
  return {.name = "R", .kind = std::string(model::KIND_RECTANGLE), .has_hitbox = true, .x = x, .y = y,
          .rotation = rotation, .rect_w = w, .rect_h = h};
}

struct ShapeCase {
  const char* name;
  EditorObject object;
  double x, y;
  bool inside;
};

class ShapeContainsTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeContainsTest, TellsPointsOnTheShapeFromPointsBesideIt) {
  EditorObject object = GetParam().object;
  EXPECT_EQ(shape_contains(object, GetParam().x, GetParam().y), GetParam().inside);
}

EditorObject triangle() {
  return {.kind = std::string(model::KIND_TRIANGLE), .tx0 = 100, .ty0 = 300, .tx1 = 300, .ty1 = 300, .tx2 = 200,
          .ty2 = 100};
}

EditorObject line(double width) {
  return {.kind = std::string(model::KIND_LINE), .x0 = 100, .y0 = 100, .x1 = 300, .y1 = 100, .line_width = width};
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeContainsTest,
    ::testing::Values(
        ShapeCase{"rect_inside", rectangle(500, 500, 200, 20), 590, 505, true},
        ShapeCase{"rect_edge_included", rectangle(500, 500, 200, 20), 600, 510, true},
        ShapeCase{"rect_beside", rectangle(500, 500, 200, 20), 500, 520, false},
        // Turned a quarter, the long side stands upright.
        ShapeCase{"turned_rect_upright", rectangle(500, 500, 200, 20, 90), 505, 590, true},
        ShapeCase{"turned_rect_no_longer_wide", rectangle(500, 500, 200, 20, 90), 590, 505, false},
        // Turned 45 degrees counter-clockwise, the long axis runs up and to the right on screen.
        ShapeCase{"turned_rect_up_right", rectangle(500, 500, 200, 10, 45), 560, 440, true},
        ShapeCase{"turned_rect_not_down_right", rectangle(500, 500, 200, 10, 45), 560, 560, false},
        ShapeCase{"hairline_rect_half_pixel", rectangle(500, 500, 0, 0), 500.4, 499.6, true},
        ShapeCase{"triangle_inside", triangle(), 200, 250, true},
        ShapeCase{"triangle_edge", triangle(), 200, 300, true},
        ShapeCase{"triangle_outside_corner", triangle(), 110, 120, false},
        ShapeCase{"line_within_half_width", line(10), 200, 104, true},
        ShapeCase{"line_past_half_width", line(10), 200, 106, false},
        ShapeCase{"line_past_its_end", line(10), 310, 100, false},
        ShapeCase{"thin_line_half_pixel", line(0), 200, 100.4, true}),
    [](const auto& info) { return std::string(info.param.name); });

class HitboxAtTest : public ::testing::Test {
 protected:
  HitboxAtTest() {
    model::EditorState& state = *model_.states.front();
    state.conditions.push_back({.name = "Shown", .active = false});
    model::append_object(state, rectangle(500, 500, 200, 200)).name = "Under";
    EditorObject top = rectangle(550, 500, 200, 200);
    top.name = "Over";
    top.hitbox_actions = {Json{{"type", "condition"}, {"condition_id", "Shown"}, {"mode", "on"}, {"event", "click"}}};
    top.hitbox_defaults_seeded = true;
    model::append_object(state, std::move(top));
    EditorObject hidden = rectangle(500, 500, 100, 100);
    hidden.name = "Hidden";
    hidden.condition_tags = {"Shown"};
    model::append_object(state, std::move(hidden));
  }

  EditorModel model_;
};

TEST_F(HitboxAtTest, TheLaterOfTwoOverlappingHitboxesWins) {
  ASSERT_NE(hitbox_at(model_, 560, 500), nullptr);
  EXPECT_EQ(hitbox_at(model_, 560, 500)->name, "Over");
  EXPECT_EQ(hitbox_at(model_, 420, 500)->name, "Under");
}

TEST_F(HitboxAtTest, PointsOnNoHitboxOrOutsideTheSceneHitNothing) {
  EXPECT_EQ(hitbox_at(model_, 100, 100), nullptr);
  EXPECT_EQ(click_at(model_, 1500, 500), nullptr);
  EXPECT_EQ(click_at(model_, -1, 500), nullptr);
  EXPECT_TRUE(model_.active_condition_names().empty());
}

TEST_F(HitboxAtTest, AClickRunsTheClickActionsOfTheHitboxHitAndTheNextClickSeesTheirEffect) {
  const EditorObject* hit = click_at(model_, 560, 500);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->name, "Over");
  EXPECT_EQ(model_.active_condition_names(), std::vector<std::string>{"Shown"});
  // "Hidden" shows now and, being last, is the topmost hitbox at the centre.
  EXPECT_EQ(hitbox_at(model_, 500, 500)->name, "Hidden");
}

TEST(TextboxHitTest, TheBorderBoxAroundTheTextHoldsTheClick) {
  EditorObject text{.name = "T", .kind = std::string(model::KIND_TEXTBOX), .has_hitbox = true, .x = 700, .y = 400,
                    .text = "Start", .font_size = 40, .pad_top = 10, .pad_bottom = 10, .pad_left = 10,
                    .pad_right = 10};
  EXPECT_TRUE(shape_contains(text, 700, 400));
  EXPECT_TRUE(shape_contains(text, 700, 423));   // inside the bottom padding, below the ink
  EXPECT_FALSE(shape_contains(text, 700, 480));  // well below the box
  EXPECT_FALSE(shape_contains(text, 900, 400));  // far to the right of five letters
}

}  // namespace
}  // namespace morlo::player
