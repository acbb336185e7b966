// designer/scene/tests/rotate_gizmo_test.cpp — angle normalising and snapping, the handle anchor and
// knob of every kind, turning objects to snapped angles with their derived fields kept in step, and
// what the handle queues on the renderer.
#include "designer/scene/rotate_gizmo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "designer/model/geometry.h"
#include "shared_engine/font_registry.h"
#include "shared_engine/text_batch.h"
#include "tests/support/recording_renderer/recording_renderer.h"

namespace morlo::scene {
namespace {

using model::EditorObject;
using morlo::testing::DrawCall;
using morlo::testing::RecordingRenderer;

// Wider than the 1e-9 used below for points that should not move, because angles here go through
// atan2, sine and cosine and back to degrees.
constexpr double EPS = 1e-6;

EditorObject rectangle(double x, double y, double w, double h, double rotation = 0) {
  EditorObject o{.kind = std::string(model::KIND_RECTANGLE), .x = x, .y = y, .rotation = rotation};
  o.rect_w = w;
  o.rect_h = h;
  model::rectangle_sync_from_center(o);
  return o;
}

// The sync derives the midpoint x and y, line_length and line_angle from the two ends. Their order
// matters: swapping them leaves the drawn line alike but turns its angle by 180 degrees.
EditorObject line(double x0, double y0, double x1, double y1, double width = 2) {
  EditorObject o{.kind = std::string(model::KIND_LINE)};
  o.x0 = x0, o.y0 = y0, o.x1 = x1, o.y1 = y1, o.line_width = width;
  model::line_sync_from_endpoints(o);
  return o;
}

// Corner order matters too: tri_l1 is the side from corner 0 to corner 1, and among equally long
// sides the earlier one becomes the base of the rotation axis.
EditorObject triangle(double ax, double ay, double bx, double by, double cx, double cy) {
  EditorObject o{.kind = std::string(model::KIND_TRIANGLE)};
  o.tx0 = ax, o.ty0 = ay, o.tx1 = bx, o.ty1 = by, o.tx2 = cx, o.ty2 = cy;
  model::triangle_sync_from_points(o);
  return o;
}

struct NormCase {
  double in, out;
};
class NormAngleTest : public ::testing::TestWithParam<NormCase> {};
TEST_P(NormAngleTest, FoldsIntoZeroTo359Point9) { EXPECT_NEAR(norm_angle_deg(GetParam().in), GetParam().out, 1e-9); }
INSTANTIATE_TEST_SUITE_P(Cases, NormAngleTest,
                         ::testing::Values(NormCase{-30, 330}, NormCase{725, 5}, NormCase{360, 0},
                                           NormCase{359.97, 0}, NormCase{359.92, 359.9}, NormCase{-720, 0},
                                           NormCase{90, 90}));

// The result lies between 0 and 180. The plain difference of 350 and 10 is 340, and the way round
// the other side is 20. -90 and 270 are the same direction, hence 0.
TEST(AngleDistTest, TakesTheShortWayRound) {
  EXPECT_DOUBLE_EQ(angle_dist_deg(350, 10), 20);
  EXPECT_DOUBLE_EQ(angle_dist_deg(10, 350), 20);
  EXPECT_DOUBLE_EQ(angle_dist_deg(0, 180), 180);
  EXPECT_DOUBLE_EQ(angle_dist_deg(-90, 270), 0);
}

struct SnapCase {
  double angle, inc, range, out;
};
class SnapAngleTest : public ::testing::TestWithParam<SnapCase> {};
TEST_P(SnapAngleTest, SnapsOnlyWithinRange) {
  const auto& c = GetParam();
  EXPECT_NEAR(snap_angle_deg(c.angle, c.inc, c.range), c.out, 1e-9) << c.angle << " inc " << c.inc;
}
// The range includes its edge: 175 is 5 away from 180 and snaps, 10 is too far from 0 and stays.
// Multiples wrap, so 357 goes to 360 and reads 0. An increment or range of 0 turns snapping off.
// The result is folded even when nothing snaps, as 400 giving 40 shows.
INSTANTIATE_TEST_SUITE_P(Cases, SnapAngleTest,
                         ::testing::Values(SnapCase{175, 90, 5, 180}, SnapCase{275, 90, 5, 270}, SnapCase{5, 90, 5, 0},
                                           SnapCase{10, 90, 5, 10}, SnapCase{357, 45, 5, 0},
                                           SnapCase{352, 45, 5, 352}, SnapCase{45, 90, 45, 0},  // a tie: the smaller
                                           SnapCase{-3, 90, 5, 0}, SnapCase{50, 0, 5, 50}, SnapCase{50, 45, 0, 50},
                                           SnapCase{400, 90, 5, 40}));

// Screen y grows downwards while angles count counter-clockwise, so y is negated on the way in and
// out. The angle is signed here: straight down gives -90, not 270.
TEST(YupAngleTest, UpOnTheScreenIsNinety) {
  EXPECT_NEAR(yup_angle_from_screen(0, -1), 90, EPS);
  EXPECT_NEAR(yup_angle_from_screen(-1, 0), 180, EPS);
  EXPECT_NEAR(yup_angle_from_screen(0, 1), -90, EPS);
  const Point2 d = screen_dir_from_yup_angle(90);
  EXPECT_NEAR(d.x, 0, EPS);
  EXPECT_NEAR(d.y, -1, EPS);
}

// The round trip alone would also pass if both functions turned the wrong way; the quarter turn at
// the end pins the direction.
TEST(OffsetTest, ScreenToLocalUndoesLocalToScreen) {
  const Point2 s = local_to_screen_offset(10, -4, 33);
  const Point2 l = screen_to_local_offset(s.x, s.y, 33);
  EXPECT_NEAR(l.x, 10, EPS);
  EXPECT_NEAR(l.y, -4, EPS);
  // A quarter turn counter-clockwise on screen takes the right-hand direction upwards.
  const Point2 up = local_to_screen_offset(1, 0, 90);
  EXPECT_NEAR(up.x, 0, EPS);
  EXPECT_NEAR(up.y, -1, EPS);
}

TEST(TriangleAxisTest, RightPointingTriangleHasAxisAngleZeroAndItsKnobRightOfTheApex) {
  // The left edge is 100 long and the other two about 78, so the left edge is the base. The axis
  // runs from its midpoint (0, 50) to the apex (60, 50), and the knob sits one stem length of 36
  // beyond, at x = 96.
  auto t = triangle(0, 0, 0, 100, 60, 50);  // longest edge on the left, apex to the right
  const TriangleAxis axis = triangle_rot_axis(t);
  EXPECT_NEAR(axis.angle, 0, EPS);
  EXPECT_NEAR(axis.mid.x, 0, EPS);
  EXPECT_NEAR(axis.mid.y, 50, EPS);
  EXPECT_NEAR(axis.len, 60, EPS);
  const auto g = rotation_handle_geom(t);
  EXPECT_NEAR(g.top.x, 60, EPS);
  EXPECT_NEAR(g.knob.x, 96, EPS);
  EXPECT_NEAR(g.knob.y, 50, EPS);
  EXPECT_TRUE(g.draw_axis);
  EXPECT_FALSE(t.rot_handle_set);  // a triangle's handle follows its axis, no anchor is stored
}

TEST(TriangleAxisTest, FirstOfEqualLongestEdgesIsTheBase) {
  // Edges 0-1 and 1-2 are equally long and longer than 2-0: edge 0-1 is the base, corner 2 the apex.
  auto t = triangle(0, 0, 50, 100, 100, 0);
  // Taking the second edge instead would give the midpoint (75, 50) and the apex (0, 0), so the
  // handle would point the other way.
  const TriangleAxis axis = triangle_rot_axis(t);
  EXPECT_NEAR(axis.mid.x, 25, EPS);
  EXPECT_NEAR(axis.mid.y, 50, EPS);
  EXPECT_NEAR(axis.apex.x, 100, EPS);
  EXPECT_NEAR(axis.apex.y, 0, EPS);
}

// With all corners on one point the axis has no length, and dividing by it would give NaN. The
// fixed direction (0, -1) takes its place, which is 90 degrees.
TEST(TriangleAxisTest, DegenerateTrianglePointsStraightUp) {
  auto t = triangle(10, 10, 10, 10, 10, 10);
  const TriangleAxis axis = triangle_rot_axis(t);
  EXPECT_DOUBLE_EQ(axis.ux, 0);
  EXPECT_DOUBLE_EQ(axis.uy, -1);
  EXPECT_NEAR(axis.angle, 90, EPS);
}

// The anchor is kept as an offset from the centre in the object's unturned frame, here (0, -30),
// and is worked out on first use. A turn therefore leaves the stored offset alone and the handle
// moves with the object.
TEST(RotateHandleTest, UnrotatedRectangleAnchorsAtItsTopMiddleAndFollowsAQuarterTurn) {
  auto r = rectangle(200, 300, 100, 60);
  auto g = rotation_handle_geom(r);
  EXPECT_TRUE(r.rot_handle_set);
  EXPECT_NEAR(r.rot_handle_lx, 0, EPS);
  EXPECT_NEAR(r.rot_handle_ly, -30, EPS);
  EXPECT_NEAR(g.top.x, 200, EPS);
  EXPECT_NEAR(g.top.y, 270, EPS);
  EXPECT_NEAR(g.knob.x, 200, EPS);
  EXPECT_NEAR(g.knob.y, 234, EPS);

  rotate_object_around_center(r, 90);
  g = rotation_handle_geom(r);
  // The top edge's middle is now the middle of the left edge, 30 left of the centre.
  EXPECT_NEAR(g.top.x, 170, EPS);
  EXPECT_NEAR(g.top.y, 300, EPS);
  EXPECT_NEAR(g.knob.x, 134, EPS);
  EXPECT_NEAR(g.knob.y, 300, EPS);
  EXPECT_NEAR(r.rotation, 90, EPS);
}

// The first call folds -30 to 330 and stores the anchor. The longer text gives the second call a
// reason to choose another place, yet the offsets must stay exactly equal, or the handle would
// jump while someone types.
TEST(RotateHandleTest, AnchorIsPlacedOnceAndRewritesTheRotationField) {
  auto t = EditorObject{.kind = std::string(model::KIND_TEXTBOX), .x = 100, .y = 100, .rotation = -30};
  ensure_rot_handle(t);
  EXPECT_NEAR(t.rotation, 330, EPS);
  const double lx = t.rot_handle_lx, ly = t.rot_handle_ly;
  t.text = "a much longer text than before";
  ensure_rot_handle(t);
  EXPECT_EQ(t.rot_handle_lx, lx);
  EXPECT_EQ(t.rot_handle_ly, ly);
}

struct LineHandleCase {
  double width, dist;
};
class LineHandleTest : public ::testing::TestWithParam<LineHandleCase> {};
// The distance is half the width plus 4, but at least 8: width 2 would give 5 and gets 8, width 10
// gives 9 and width 30 gives 19. The reversed line has the opposite direction, yet its handle must
// also be above it on screen, so the side cannot be taken from the direction alone.
TEST_P(LineHandleTest, StartsAboveTheMidpointAtHalfWidthPlusFour) {
  for (const bool reversed : {false, true}) {
    auto l = reversed ? line(200, 100, 0, 100, GetParam().width) : line(0, 100, 200, 100, GetParam().width);
    const auto g = rotation_handle_geom(l);
    EXPECT_NEAR(g.top.x, 100, EPS);
    EXPECT_NEAR(g.top.y, 100 - GetParam().dist, EPS) << "reversed " << reversed;
    EXPECT_NEAR(g.knob.y, 100 - GetParam().dist - ROT_STEM_LEN, EPS);
  }
}
INSTANTIATE_TEST_SUITE_P(Widths, LineHandleTest,
                         ::testing::Values(LineHandleCase{2, 8}, LineHandleCase{10, 9}, LineHandleCase{30, 19}));

// Two conventions meet here: line_angle is signed and holds -10, while rotation and the absolute
// angle are folded to 350. The turn goes about the midpoint (50, 0), which must not move.
TEST(RotateObjectTest, LineFromTenToThreeFiftyTurnsByMinusTwenty) {
  auto l = line(0, 0, 100, 0);
  rotate_object_around_center(l, 10);
  const double length = l.line_length;
  set_object_angle(l, 350);
  EXPECT_NEAR(l.line_angle, -10, 1e-6);  // the model keeps line angles in (-180, 180]
  EXPECT_NEAR(object_absolute_angle_deg(l), 350, 1e-6);
  EXPECT_NEAR(l.rotation, 350, EPS);
  EXPECT_NEAR(l.line_length, length, 1e-9);
  // Turned by -20 from 10 degrees: the second end lies below the midpoint, not above it.
  EXPECT_GT(l.y1, l.y0);
  EXPECT_NEAR(l.x, 50, 1e-9);
  EXPECT_NEAR(l.y, 0, 1e-9);
}

// These kinds have no points of their own to turn, so the angle is just folded, 400 to 40, and
// stored.
TEST(RotateObjectTest, TextboxAndListTakeTheAngleAndMoveNothing) {
  for (auto kind : {model::KIND_TEXTBOX, model::KIND_LIST}) {
    EditorObject o{.kind = std::string(kind), .x = 70, .y = 80};
    set_object_angle(o, 400);
    EXPECT_DOUBLE_EQ(o.rotation, 40);
    EXPECT_DOUBLE_EQ(o.x, 70);
    EXPECT_DOUBLE_EQ(o.y, 80);
  }
}

// A rotate drag snaps the angle and then sets it: the points, their derived values and the rotation
// field must tell the same angle afterwards.
TEST(RotateObjectTest, SnappedAngleKeepsLinesConsistentWithTheirPoints) {
  auto l = line(100, 200, 300, 200);
  const double snapped = snap_angle_deg(47.0, 45.0, 5.0);
  ASSERT_DOUBLE_EQ(snapped, 45);
  set_object_angle(l, snapped);
  // Works the angle out from the end points alone, independently of line_angle, so stale points
  // cannot hide behind a correct field. The minus sign turns screen y into y upwards.
  EXPECT_NEAR(std::atan2(-(l.y1 - l.y0), l.x1 - l.x0) * 180 / M_PI, 45, 1e-6);
  EXPECT_NEAR(l.line_angle, 45, 1e-6);
  EXPECT_NEAR(l.line_length, 200, 1e-6);
  EXPECT_NEAR(std::hypot(l.x1 - l.x0, l.y1 - l.y0), 200, 1e-6);
  EXPECT_NEAR(l.x, 200, 1e-9);
  EXPECT_NEAR(l.y, 200, 1e-9);
  EXPECT_DOUBLE_EQ(l.rotation, 45);
}

TEST(RotateObjectTest, SnappedAngleKeepsTrianglesConsistentWithTheirPoints) {
  auto t = triangle(0, 0, 0, 100, 60, 50);  // axis angle 0
  const Point2 centroid = object_center(t);
  // Taken before the turn, because setting the angle rewrites the stored sides.
  const double l1 = t.tri_l1, l2 = t.tri_l2, l3 = t.tri_l3;
  // 92 is 2 away from 90 and so within the range of 5; the triangle then turns by a full 90
  // degrees, not 92.
  const double snapped = snap_angle_deg(92.0, 90.0, 5.0);
  set_object_angle(t, snapped);
  EXPECT_NEAR(triangle_rot_axis(t).angle, 90, 1e-6);
  EXPECT_DOUBLE_EQ(t.rotation, 90);
  const Point2 after = object_center(t);
  EXPECT_NEAR(after.x, centroid.x, 1e-9);
  EXPECT_NEAR(after.y, centroid.y, 1e-9);
  // The stored sides follow the moved points and keep their lengths.
  EXPECT_NEAR(t.tri_l1, l1, 1e-9);
  EXPECT_NEAR(t.tri_l2, l2, 1e-9);
  EXPECT_NEAR(t.tri_l3, l3, 1e-9);
  // Unchanged lengths would also be found if the sides were not recomputed at all, so one is
  // measured again from the moved corners.
  EXPECT_NEAR(t.tri_l1, std::hypot(t.tx1 - t.tx0, t.ty1 - t.ty0), 1e-9);
  // The apex now points up the screen from the base's midpoint.
  const TriangleAxis axis = triangle_rot_axis(t);
  EXPECT_LT(axis.apex.y, axis.mid.y);
}

// The cached corners are compared with those computed afresh from centre, size and angle. Changing
// the rotation field without refreshing the cache would leave the corners of the old 10 degrees.
TEST(RotateObjectTest, RectangleAngleKeepsItsCornerCacheInStep) {
  auto r = rectangle(50, 50, 40, 20, 10);
  set_object_angle(r, 100);
  EXPECT_DOUBLE_EQ(r.rotation, 100);
  const auto corners = model::rectangle_world_corners(r);
  EXPECT_NEAR(r.rect_x0, corners[0].x, 1e-9);
  EXPECT_NEAR(r.rect_y1, corners[2].y, 1e-9);
  EXPECT_DOUBLE_EQ(r.x, 50);
}

// The 3 is deliberately out of step with the points. A turn of 1e-12 is too small to move them,
// but the field must still be set to the 90 degrees the points show.
TEST(RotateObjectTest, TinyDeltaOnlySyncsTheRotationField) {
  auto l = line(0, 0, 0, -50);  // pointing up: 90 degrees
  l.rotation = 3;
  rotate_object_around_center(l, 1e-12);
  EXPECT_NEAR(l.rotation, 90, EPS);
  EXPECT_DOUBLE_EQ(l.y1, -50);
}

// The knob is drawn 16 wide, so a reach of 12 from its centre gives 4 of slack around it. The edge
// itself counts as a hit.
TEST(KnobHitTest, TwelveFromTheCentreHitsAndTwelveAndAHalfDoesNot) {
  auto r = rectangle(200, 300, 100, 60);
  const auto g = rotation_handle_geom(r);
  EXPECT_TRUE(knob_hit(r, g.knob.x + 12, g.knob.y));
  EXPECT_FALSE(knob_hit(r, g.knob.x + 12.5, g.knob.y));
  EXPECT_TRUE(knob_hit(r, g.knob.x, g.knob.y - 12));
}

TEST(DrawRotationHandleTest, QueuesStemAndKnobAndAxisForTriangles) {
  RecordingRenderer rr;
  auto r = rectangle(200, 300, 100, 60);
  draw_rotation_handle(rr, r);
  ASSERT_EQ(rr.lines().size(), 1u);
  // The knob is two rectangles, the outer one queued before its centre. The outer spans 192 to 208
  // around x = 200 and ends at 234 + 8 = 242; the inner is 7.2 wide.
  ASSERT_EQ(rr.rectangles().size(), 2u);
  EXPECT_EQ(rr.textboxes().size(), 0u);
  EXPECT_EQ(rr.lines()[0]->p0->y, 270);
  EXPECT_EQ(rr.lines()[0]->p1->y, 234);
  const auto* knob = rr.rectangles()[0];
  EXPECT_EQ(knob->corner_0->x, 192);
  EXPECT_EQ(knob->corner_3->y, 242);
  EXPECT_EQ(knob->color, ROT_HANDLE_COLOR);
  const auto* inner = rr.rectangles()[1];
  EXPECT_NEAR(inner->corner_3->x - inner->corner_0->x, 7.2, 1e-9);
  EXPECT_EQ(inner->color, ROT_KNOB_CENTER_COLOR);

  RecordingRenderer tri;
  auto t = triangle(0, 0, 0, 100, 60, 50);
  draw_rotation_handle(tri, t);
  // A triangle queues its axis ahead of the stem, so entry 0 is the line from the base to the apex
  // and the stem is the second.
  ASSERT_EQ(tri.lines().size(), 2u);
  EXPECT_EQ(tri.lines()[0]->p0->x, 0);  // the axis from the base's midpoint
  EXPECT_EQ(tri.lines()[0]->p1->x, 60);
}

TEST(DrawRotationHandleTest, LabelStartsTwelveRightOfTheKnobCentreLevelWithIt) {
  engine::reset_font_folders();
  RecordingRenderer rr;
  auto r = rectangle(200, 300, 100, 60);
  r.rotation = 0;
  draw_rotation_handle(rr, r, true, 44.5);
  ASSERT_EQ(rr.textboxes().size(), 1u);
  const auto& label = *rr.textboxes()[0];
  EXPECT_EQ(label.text, "44\u00b0");  // halves to even
  EXPECT_TRUE(label.options.bold);
  EXPECT_EQ(label.options.font_size, 12);
  // Measure the drawn ink with the text batch itself.
  const auto box = engine::measure_textbox_border_box(
      label.text, {.font_type = label.options.font_type, .font_size = 12, .bold = true,
                   .position = {label.options.position.x, label.options.position.y, 0}, .pad_top = 0, .pad_bottom = 0,
                   .pad_left = 0, .pad_right = 0, .anchor = *label.options.anchor});
  // The label's own font, position and anchor are measured with zero padding, so the left edge of
  // the box is where the text begins. The knob centre is (200, 234), hence 212 and 234.
  EXPECT_NEAR(box.center_x - box.width / 2, 200 + 12, 1e-6);
  EXPECT_NEAR(box.center_y, 234, 1e-6);

  RecordingRenderer plain;
  // Without an angle argument the label shows the object's own rotation, here 0.
  draw_rotation_handle(plain, r, true);
  ASSERT_EQ(plain.textboxes().size(), 1u);
  EXPECT_EQ(plain.textboxes()[0]->text, "0\u00b0");
}

}  // namespace
}  // namespace morlo::scene
