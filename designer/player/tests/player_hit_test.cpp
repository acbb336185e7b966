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

// A window pixel and the scene point under it; the scene fits the window whole, centred, with its
// aspect kept.
struct MapCase {
  // Becomes the suffix of the test's name, so it must be unique within the suite and hold only
  // letters, digits and underscores.
  const char* name;
  int width, height;
  double px, py;
  // Empty only when the window has no area. A pixel in a band beside the scene still maps to a
  // point, one with coordinates outside 0..1500.
  std::optional<DesignPoint> expected;
};

class WindowToDesignTest : public ::testing::TestWithParam<MapCase> {};

// Checks the mapping in both directions: pixel to scene point against the table, then the same
// point through scene_camera back to the pixel. Changing the fit in only one of the two functions
// fails here.
TEST_P(WindowToDesignTest, MapsTheCursorBackIntoTheFittedScene) {
  const MapCase& c = GetParam();
  const std::optional<DesignPoint> point = window_to_design(c.px, c.py, c.width, c.height);
  ASSERT_EQ(point.has_value(), c.expected.has_value());
  if (!point) return;
  EXPECT_NEAR(point->x, c.expected->x, 1e-9);
  EXPECT_NEAR(point->y, c.expected->y, 1e-9);

  // The camera draws that scene point at the same pixel, so a press lands on what is drawn under it.
  const std::optional<SceneCamera> camera = scene_camera(c.width, c.height);
  // The camera's rectangle covers the whole window, bands included. For "wide_left_band" it starts
  // at x = -750 and is 3000 wide, so (-450 + 750) / 3000 * 1000 gives back pixel 100.
  ASSERT_TRUE(camera);
  EXPECT_NEAR((point->x - camera->origin_x) / camera->width * c.width, c.px, 1e-9);
  EXPECT_NEAR((point->y - camera->origin_y) / camera->height * c.height, c.py, 1e-9);
}

// The shorter window side sets the scale. At 1000 x 500 a pixel is 1500 / 500 = 3 design units and
// the scene starts at pixel 250, so pixel 100 maps to (100 - 250) * 3 = -450. At 400 x 800 a pixel
// is 3.75 units and the scene starts at y = 200, so pixel 100 maps to -375.
INSTANTIATE_TEST_SUITE_P(
    Windows, WindowToDesignTest,
    ::testing::Values(MapCase{"square_centre", 600, 600, 300, 300, DesignPoint{750, 750}},
                      MapCase{"square_corner", 800, 800, 0, 0, DesignPoint{0, 0}},
                      MapCase{"scene_size", 1500, 1500, 1499, 10, DesignPoint{1499, 10}},
                      MapCase{"wide_scene_left_edge", 1000, 500, 250, 0, DesignPoint{0, 0}},
                      MapCase{"wide_scene_bottom_right", 1000, 500, 750, 500, DesignPoint{1500, 1500}},
                      MapCase{"wide_centre", 1000, 500, 500, 250, DesignPoint{750, 750}},
                      MapCase{"wide_left_band", 1000, 500, 100, 250, DesignPoint{-450, 750}},
                      MapCase{"tall_scene_top_edge", 400, 800, 0, 200, DesignPoint{0, 0}},
                      MapCase{"tall_centre", 400, 800, 200, 400, DesignPoint{750, 750}},
                      MapCase{"tall_top_band", 400, 800, 200, 100, DesignPoint{750, -375}},
                      MapCase{"no_area", 0, 600, 10, 10, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// x and y are the centre, not a corner, and rotation is in degrees. The hitbox is switched on so
// that the same helper serves the hitbox_at tests below.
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

// The base lies at y = 300 and the tip at (200, 100) is above it on screen, since y grows
// downwards.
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
    // Must be appended last: the click test below expects "Hidden" to cover "Over" once it shows.
    model::append_object(state, std::move(hidden));
  }

  EditorModel model_;
};

// x = 560 lies on both "Under" and "Over" but past the right edge of "Hidden" at 550; x = 420 lies
// on "Under" alone.
TEST_F(HitboxAtTest, TheLaterOfTwoOverlappingHitboxesWins) {
  ASSERT_NE(hitbox_at(model_, 560, 500), nullptr);
  EXPECT_EQ(hitbox_at(model_, 560, 500)->name, "Over");
  EXPECT_EQ(hitbox_at(model_, 420, 500)->name, "Under");
}

// The clicks lie just past the scene's right and left edges, since valid x runs from 0 to below
// 1500. The last check proves that a miss runs no action.
TEST_F(HitboxAtTest, PointsOnNoHitboxOrOutsideTheSceneHitNothing) {
  EXPECT_EQ(hitbox_at(model_, 100, 100), nullptr);
  EXPECT_EQ(click_at(model_, 1500, 500), nullptr);
  EXPECT_EQ(click_at(model_, -1, 500), nullptr);
  EXPECT_TRUE(model_.active_condition_names().empty());
}

// click_at returns the object that was hit and changes the model as it goes. The point x = 560 is
// outside "Hidden", so the result does not depend on whether the action runs before or after the
// lookup.
TEST_F(HitboxAtTest, AClickRunsTheClickActionsOfTheHitboxHitAndTheNextClickSeesTheirEffect) {
  const EditorObject* hit = click_at(model_, 560, 500);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->name, "Over");
  EXPECT_EQ(model_.active_condition_names(), std::vector<std::string>{"Shown"});
  // "Hidden" shows now and, being last, is the topmost hitbox at the centre.
  EXPECT_EQ(hitbox_at(model_, 500, 500)->name, "Hidden");
}

// A textbox has no width or height fields to test against; its box comes from the text, the font
// size and the padding. The two misses are 80 below and 200 to the right, far enough out that
// small changes in text measurement do not flip them.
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
