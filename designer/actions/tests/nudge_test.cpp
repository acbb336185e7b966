// Rotate and move steps of the drag set, tool arming and the whole-value rules.
#include "designer/actions/nudge.h"

#include <gtest/gtest.h>

#include <tuple>

#include "designer/actions/tests/fixture.h"
#include "designer/model/geometry.h"
#include "designer/sprites/dirty.h"

namespace morlo::actions {
namespace {

using testing::Project;

// Writes the corners and then recomputes the fields derived from them. Without the sync the centre
// would not match the corners.
void set_triangle(EditorObject& t, double x0, double y0, double x1, double y1, double x2, double y2) {
  t.tx0 = x0, t.ty0 = y0, t.tx1 = x1, t.ty1 = y1, t.tx2 = x2, t.ty2 = y2;
  model::triangle_sync_from_points(t);
}

// (stored step, start angle) -> angle after one turn by +1.
class RotateStep : public ::testing::TestWithParam<std::tuple<double, double, double>> {};
TEST_P(RotateStep, UsesTheWholeStepOrTheDefault) {
  const auto [step, start, expected] = GetParam();
  Project p;
  EditorObject& o = p.rect("R", 100, 100);
  o.rotation = start;
  p.settings.default_rotate_delta = step;
  // Rotation works on the selection, so the object has to be selected first.
  select_objects(p.model, p.session, std::vector{Project::key(o)});
  ASSERT_TRUE(apply_rotate(p.model, p.settings, p.session));
  EXPECT_EQ(o.rotation, expected);
}
// A stored step of 0 falls back to 30. Steps are made whole first, with halves going to the even
// side, so 2.5 turns by 2 and 3.5 by 4. Results wrap into one turn: 350 + 30 = 380 gives 20, and
// -30 gives 330.
INSTANTIATE_TEST_SUITE_P(Steps, RotateStep,
                         ::testing::Values(std::tuple{0.0, 0.0, 30.0}, std::tuple{2.5, 0.0, 2.0},
                                           std::tuple{3.5, 0.0, 4.0}, std::tuple{-30.0, 0.0, 330.0},
                                           std::tuple{30.0, 350.0, 20.0}));

class WholeValues : public ::testing::TestWithParam<std::tuple<double, double, double>> {};
TEST_P(WholeValues, RoundHalvesToEven) {
  const auto [in, angle, position] = GetParam();
  EXPECT_EQ(norm_angle(in), angle);
  EXPECT_EQ(pos(in), position);
}
// Columns are input, angle and position. Both round halves to even, but only the angle wraps: -30
// becomes 330 and 360 becomes 0, while a position keeps its sign and size.
INSTANTIATE_TEST_SUITE_P(Table, WholeValues,
                         ::testing::Values(std::tuple{-30.0, 330.0, -30.0}, std::tuple{2.5, 2.0, 2.0},
                                           std::tuple{3.5, 4.0, 4.0}, std::tuple{360.0, 0.0, 360.0}));

TEST(WholeValues, NoNumberGivesZero) {
  // A string or null from loaded data has to give 0, not an exception.
  EXPECT_EQ(norm_angle(Json("abc")), 0.0);
  EXPECT_EQ(pos(Json(nullptr)), 0.0);
}

TEST(Rotate, NegativeSignAndBoundPartners) {
  Project p;
  p.condition("Off", false);
  EditorObject& r = p.rect("R", 100, 100);
  r.rotation = 10;
  EditorObject& t = model::append_object(p.state(), EditorObject{.name = "T", .kind = std::string(model::KIND_TRIANGLE)});
  set_triangle(t, 0, 0, 40, 0, 20, 30);
  EditorObject& hidden = p.rect("H", 300, 300);
  // The three share one bind group, but only R gets selected, so any turn of T must come from the
  // binding.
  for (EditorObject* o : {&r, &t, &hidden}) o->bind_group = "bind_1";
  hidden.condition_tags = {"Off"};
  const double tx0_before = t.tx0;
  p.settings.default_rotate_delta = 45;
  select_objects(p.model, p.session, std::vector{Project::key(r)});
  // R goes from 10 to -35, which wraps to 325, and T from 0 to -45, which is 315. H stays at 0
  // because its condition is off and it is not shown.
  ASSERT_TRUE(apply_rotate(p.model, p.settings, p.session, -1));
  EXPECT_EQ(r.rotation, 325.0);
  EXPECT_EQ(t.rotation, 315.0);
  EXPECT_EQ(hidden.rotation, 0.0);
  EXPECT_EQ(t.tx0, tx0_before) << "only the angle field turns";
  // T was never selected, but it turned, so it has to be marked for redrawing as well.
  EXPECT_TRUE(p.session.dirty.contains(sprites::obj(Project::key(t))));
}

TEST(Rotate, NothingSelectedIsFalse) {
  Project p;
  // The object exists but is not selected, so both calls must refuse instead of picking it
  // themselves.
  p.rect("R", 1, 1);
  EXPECT_FALSE(apply_rotate(p.model, p.settings, p.session));
  EXPECT_FALSE(apply_move(p.model, p.settings, p.session, "up"));
}

TEST(Move, LineEndsRederiveItsGeometry) {
  Project p;
  EditorObject& l = model::append_object(p.state(), EditorObject{.name = "L", .kind = std::string(model::KIND_LINE)});
  l.x0 = 10, l.y0 = 10, l.x1 = 20, l.y1 = 10;
  model::line_sync_from_endpoints(l);
  select_objects(p.model, p.session, std::vector{Project::key(l)});
  ASSERT_TRUE(apply_move(p.model, p.settings, p.session, "right"));
  // The default step is 5, so both ends shift from 10 and 20 to 15 and 25. The centre follows as
  // (15 + 25) / 2 = 20, while length and angle stay the same.
  EXPECT_EQ((std::tuple{l.x0, l.y0, l.x1, l.y1}), (std::tuple{15.0, 10.0, 25.0, 10.0}));
  EXPECT_EQ(l.x, 20.0);
  EXPECT_EQ(l.y, 10.0);
  EXPECT_EQ(l.line_angle, 0.0);
  EXPECT_EQ(l.line_length, 10.0);
}

TEST(Move, TriangleCornersRederiveItsCentroid) {
  Project p;
  EditorObject& t = model::append_object(p.state(), EditorObject{.name = "T", .kind = std::string(model::KIND_TRIANGLE)});
  set_triangle(t, 0, 0, 30, 0, 0, 30);
  p.settings.default_move_up = 7.5;  // rounds to 8
  select_objects(p.model, p.session, std::vector{Project::key(t)});
  ASSERT_TRUE(apply_move(p.model, p.settings, p.session, "up"));
  // Up means a smaller y: 0 - 8 = -8 and 30 - 8 = 22, and the centroid is then (-8 - 8 + 22) / 3 =
  // 2.
  EXPECT_EQ(t.ty0, -8.0);
  EXPECT_EQ(t.ty2, 22.0);
  EXPECT_DOUBLE_EQ(t.y, (-8.0 - 8.0 + 22.0) / 3.0);
}

TEST(Move, RectangleAndUnknownDirection) {
  Project p;
  EditorObject& r = p.rect("R", 100, 100);
  select_objects(p.model, p.session, std::vector{Project::key(r)});
  ASSERT_TRUE(apply_move(p.model, p.settings, p.session, "left"));
  EXPECT_EQ(r.x, 95.0);
  // The corners follow x directly: the centre at 95 less half a width of 20 is 75.
  EXPECT_EQ(model::rectangle_world_corners(r)[0].x, 75.0);
  // An unknown direction still returns true, as there is a selection, but it moves nothing.
  ASSERT_TRUE(apply_move(p.model, p.settings, p.session, "sideways"));
  EXPECT_EQ(r.x, 95.0);
}

TEST(SelectTool, SecondPressDisarms) {
  Project p;
  // A line half placed by an earlier press. Arming a tool has to drop this start, or the next
  // press would finish the old line.
  p.session.line_place_start = model::Point2{1, 2};
  select_tool(p.model, p.session, "line");
  EXPECT_EQ(p.session.selected_tool.value_or(""), "line");
  EXPECT_FALSE(p.session.line_place_start.has_value());
  select_tool(p.model, p.session, "line");
  EXPECT_FALSE(p.session.selected_tool.has_value());
}

// The root has no scene to draw in, so arming a placing tool there has to make a state and enter
// it. The test below shows that a tool which places nothing leaves the forest alone.
TEST(SelectTool, AtTheForestRootCreatesAndEntersMainMenu) {
  Project p;
  p.empty_forest();
  select_tool(p.model, p.session, "line");
  // Stops the test if no state was made, since the next line reads the first one.
  ASSERT_EQ(p.model.states.size(), 1u);
  EXPECT_EQ(p.model.states[0]->name, "Main Menu");
  EXPECT_FALSE(p.model.at_forest_root());
  EXPECT_TRUE(p.session.dirty.contains(std::string(sprites::SCENE)));
}

TEST(SelectTool, NonPlacingToolStaysAtTheRoot) {
  Project p;
  p.empty_forest();
  select_tool(p.model, p.session, "select");
  EXPECT_TRUE(p.model.at_forest_root());
  EXPECT_FALSE(p.session.dirty.contains(std::string(sprites::SCENE)));
}

TEST(SceneCaret, NoClickOrEmptyTextGoesToTheEnd) {
  EditorObject o{.name = "T", .kind = std::string(model::KIND_TEXTBOX)};
  // The accented letter takes two bytes in UTF-8, so the text is six bytes but five characters.
  // The expected 5 shows that the caret counts characters.
  o.text = "héllo";
  EXPECT_EQ(caret_at_scene_click(o, std::nullopt), 5);
  o.text.clear();
  EXPECT_EQ(caret_at_scene_click(o, 10.0), 0);
  o.text = "abcdef";
  o.x = 500;
  // Only the order of the two carets is compared, so the check does not depend on exact letter
  // widths.
  EXPECT_LT(caret_at_scene_click(o, 300.0), caret_at_scene_click(o, 700.0));
}

}  // namespace
}  // namespace morlo::actions
