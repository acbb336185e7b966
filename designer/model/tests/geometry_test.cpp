// designer/model/tests/geometry_test.cpp — lines, triangles and rectangles keep their derived values
// in step with their points, through every edit, degenerate shapes included.
#include "designer/model/geometry.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace morlo::model {
namespace {

// Slack for coordinates that come out of sine and cosine. Values that are merely copied or halved
// are mostly checked with EXPECT_DOUBLE_EQ or EXPECT_EQ instead.
constexpr double EPS = 1e-9;

// The mode is not set here, yet the tests count on a line built this way being in
// LINE_MODE_ENDPOINTS.
EditorObject line(double x0, double y0, double x1, double y1) {
  EditorObject o{.name = "L", .kind = std::string(KIND_LINE)};
  o.x0 = x0;
  o.y0 = y0;
  o.x1 = x1;
  o.y1 = y1;
  line_sync_from_endpoints(o);
  return o;
}

// The points must be stored before the sync, which reads them to fill in the sides, the angles and
// the centroid.
EditorObject triangle(Point2 p1, Point2 p2, Point2 p3) {
  EditorObject o{.name = "T", .kind = std::string(KIND_TRIANGLE)};
  detail::tri_set_pts(o, p1, p2, p3);
  triangle_sync_from_points(o);
  return o;
}

// Sizes go in unchecked, so the sync is what raises a width or height below 1. The minimum size
// test relies on that by passing 0 and -4.
EditorObject rectangle(double cx, double cy, double w, double h, double rotation) {
  EditorObject o{.name = "R", .kind = std::string(KIND_RECTANGLE)};
  o.x = cx;
  o.y = cy;
  o.rect_w = w;
  o.rect_h = h;
  o.rotation = rotation;
  rectangle_sync_from_center(o);
  return o;
}

// Twice the signed area of the triangle. With y growing downwards, a positive value means
// clockwise on screen: (0,0), (100,0), (0,100) gives 100 * 100 - 0 = 10000. Points on one line
// give 0. Tests multiply the value before and after an edit, and a product above 0 proves that the
// side was kept.
double winding(const EditorObject& o) {
  return (o.tx1 - o.tx0) * (o.ty2 - o.ty0) - (o.ty1 - o.ty0) * (o.tx2 - o.tx0);
}

// The derived values of a triangle, recomputed from its points by plain formulas rather than by the
// routines under test.
void expect_triangle_in_step(const EditorObject& o) {
  // Edge k starts at point k and ends at the next one, so the third side closes the loop from P3
  // back to P1.
  const double l1 = std::hypot(o.tx1 - o.tx0, o.ty1 - o.ty0);
  const double l2 = std::hypot(o.tx2 - o.tx1, o.ty2 - o.ty1);
  const double l3 = std::hypot(o.tx0 - o.tx2, o.ty0 - o.ty2);
  EXPECT_NEAR(o.tri_l1, l1, 1e-9);
  EXPECT_NEAR(o.tri_l2, l2, 1e-9);
  EXPECT_NEAR(o.tri_l3, l3, 1e-9);
  // The unsigned angle at v between the arms to a and b, in degrees from 0 to 180. Taking fabs of
  // the cross product drops the winding, and atan2 stays accurate near 0 and 180, where an arc
  // cosine would lose digits.
  auto angle_at = [](double vx, double vy, double ax, double ay, double bx, double by) {
    const double ux = ax - vx, uy = ay - vy, wx = bx - vx, wy = by - vy;
    // An arm of no length has no direction. The angle then counts as 0, which is also what the
    // table rows with equal points expect.
    if (std::hypot(ux, uy) < 1e-9 || std::hypot(wx, wy) < 1e-9) return 0.0;
    return std::atan2(std::fabs(ux * wy - uy * wx), ux * wx + uy * wy) * 180.0 / M_PI;
  };
  // Angles get a wider tolerance than lengths, because the division by short arms and the change
  // to degrees magnify rounding.
  EXPECT_NEAR(o.tri_a1, angle_at(o.tx0, o.ty0, o.tx1, o.ty1, o.tx2, o.ty2), 1e-6);
  EXPECT_NEAR(o.tri_a2, angle_at(o.tx1, o.ty1, o.tx0, o.ty0, o.tx2, o.ty2), 1e-6);
  EXPECT_NEAR(o.tri_a3, angle_at(o.tx2, o.ty2, o.tx0, o.ty0, o.tx1, o.ty1), 1e-6);
  EXPECT_NEAR(o.x, (o.tx0 + o.tx1 + o.tx2) / 3.0, 1e-9);
  EXPECT_NEAR(o.y, (o.ty0 + o.ty1 + o.ty2) / 3.0, 1e-9);
}

// ---- lines -------------------------------------------------------------------------------------

struct LineCase {
  // The name becomes part of the generated test name, so it has to be unique in its table and hold
  // just letters, digits and underscores.
  const char* name;
  double x0, y0, x1, y1;
  // The angle is in degrees and counter-clockwise on screen, so a line whose y falls from 100 to 0
  // has +90.
  double length, angle;
};

class LineSyncTest : public testing::TestWithParam<LineCase> {};

// The midpoint is compared more strictly than length and angle, since it takes one addition and
// one halving and no trigonometry.
TEST_P(LineSyncTest, LengthAngleAndMidpointFollowTheEndpoints) {
  const LineCase& c = GetParam();
  const EditorObject o = line(c.x0, c.y0, c.x1, c.y1);
  EXPECT_NEAR(o.line_length, c.length, 1e-9);
  EXPECT_NEAR(o.line_angle, c.angle, 1e-9);
  EXPECT_DOUBLE_EQ(o.x, (c.x0 + c.x1) / 2);
  EXPECT_DOUBLE_EQ(o.y, (c.y0 + c.y1) / 2);
}

// The "left" row pins the sign of a half turn: atan2 gives 180 for a y difference of +0 but -180
// for -0, so negating a zero difference would fail it. In "up_left" both differences are -30, and
// the flipped y makes that 135. "below_threshold" points at 45 degrees, but is so short that its
// angle must be reported as 0.
INSTANTIATE_TEST_SUITE_P(Lines, LineSyncTest,
                         testing::Values(LineCase{"right", 100, 100, 200, 100, 100, 0},
                                         LineCase{"up_is_positive", 100, 100, 100, 0, 100, 90},
                                         LineCase{"down_is_negative", 100, 100, 100, 200, 100, -90},
                                         LineCase{"left", 100, 100, 0, 100, 100, 180},
                                         LineCase{"up_left", 0, 0, -30, -30, std::hypot(30, 30), 135},
                                         LineCase{"point", 50, 60, 50, 60, 0, 0},
                                         LineCase{"below_threshold", 50, 60, 50 + 1e-10, 60 - 1e-10, std::hypot(1e-10, 1e-10), 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// At 90 degrees the end is (100 + 100 cos 90, 100 - 100 sin 90) = (100, 0). In polar mode length
// and angle are the fixed values, so moving the start to (0, 0) takes the end to (0, -100).
TEST(LineGeometryTest, SettingTheAngleSwitchesToPolarAndTheStartThenCarriesTheEnd) {
  EditorObject o = line(100, 100, 200, 100);
  line_set_angle(o, 90);
  EXPECT_EQ(o.line_mode, LINE_MODE_POLAR);
  EXPECT_NEAR(o.x1, 100, EPS);
  EXPECT_NEAR(o.y1, 0, EPS);
  EXPECT_NEAR(o.y, 50, EPS);
  line_set_start(o, 0, 0);
  EXPECT_NEAR(o.x1, 0, EPS);
  EXPECT_NEAR(o.y1, -100, EPS);
  EXPECT_DOUBLE_EQ(o.line_length, 100);
  EXPECT_DOUBLE_EQ(o.line_angle, 90);
}

// Here the end is the fixed point and length and angle are derived: from (200, 200) to (200, 100)
// is 100 long and points straight up, hence 90.
TEST(LineGeometryTest, InEndpointsModeMovingTheStartKeepsTheEnd) {
  EditorObject o = line(100, 100, 200, 100);
  line_set_start(o, 200, 200);
  EXPECT_DOUBLE_EQ(o.x1, 200);
  EXPECT_DOUBLE_EQ(o.y1, 100);
  EXPECT_DOUBLE_EQ(o.line_length, 100);
  EXPECT_DOUBLE_EQ(o.line_angle, 90);
  EXPECT_EQ(o.line_mode, LINE_MODE_ENDPOINTS);
}

// The line to (30, 40) is 50 long. A length of -20 is taken as 0, which puts the end on the start.
TEST(LineGeometryTest, LengthIsNeverNegativeAndKeepsTheMode) {
  EditorObject o = line(0, 0, 30, 40);
  line_set_length(o, -20);
  EXPECT_EQ(o.line_length, 0.0);
  EXPECT_EQ(o.line_mode, LINE_MODE_ENDPOINTS);
  EXPECT_DOUBLE_EQ(o.x1, 0);
  EXPECT_DOUBLE_EQ(o.y1, 0);
  // If the collapsed endpoints had been used to derive the angle again, it would be 0 and the end
  // would land on (10, 0). Keeping the old direction gives 10 * (0.6, 0.8) = (6, 8).
  line_set_length(o, 10);  // the angle survived the collapse
  EXPECT_NEAR(o.x1, 6, EPS);
  EXPECT_NEAR(o.y1, 8, EPS);
}

// The field is written directly to get past the clamp in line_set_length. The sync computes with
// 0, so end and midpoint fall on the start, but it must not rewrite the stored -5.
TEST(LineGeometryTest, PolarSyncUsesNoNegativeLengthButKeepsTheStoredOne) {
  EditorObject o = line(10, 10, 20, 10);
  o.line_length = -5;
  line_sync_from_polar(o);
  EXPECT_EQ(o.line_length, -5);
  EXPECT_DOUBLE_EQ(o.x1, 10);
  EXPECT_DOUBLE_EQ(o.x, 10);
}

// The 45 degrees set before must leave no trace: the new end lies straight below the start, so the
// angle is derived afresh as -90.
TEST(LineGeometryTest, SettingTheEndSwitchesBackToEndpoints) {
  EditorObject o = line(0, 0, 10, 0);
  line_set_angle(o, 45);
  line_set_end(o, 0, 10);
  EXPECT_EQ(o.line_mode, LINE_MODE_ENDPOINTS);
  EXPECT_DOUBLE_EQ(o.line_angle, -90);
  EXPECT_DOUBLE_EQ(o.line_length, 10);
}

// ---- triangles ---------------------------------------------------------------------------------

struct TriangleCase {
  // Side l1 runs from p1 to p2, l2 from p2 to p3 and l3 from p3 to p1. Angle a1 sits at p1, a2 at
  // p2 and a3 at p3, in degrees.
  const char* name;
  Point2 p1, p2, p3;
  double l1, l2, l3;
  double a1, a2, a3;
};

class TriangleSyncTest : public testing::TestWithParam<TriangleCase> {};

TEST_P(TriangleSyncTest, SidesAnglesAndCentroidFollowThePoints) {
  const TriangleCase& c = GetParam();
  const EditorObject o = triangle(c.p1, c.p2, c.p3);
  EXPECT_NEAR(o.tri_l1, c.l1, 1e-9);
  EXPECT_NEAR(o.tri_l2, c.l2, 1e-9);
  EXPECT_NEAR(o.tri_l3, c.l3, 1e-9);
  EXPECT_NEAR(o.tri_a1, c.a1, 1e-6);
  EXPECT_NEAR(o.tri_a2, c.a2, 1e-6);
  EXPECT_NEAR(o.tri_a3, c.a3, 1e-6);
  EXPECT_NEAR(o.x, (c.p1.x + c.p2.x + c.p3.x) / 3, 1e-9);
  EXPECT_NEAR(o.y, (c.p1.y + c.p2.y + c.p3.y) / 3, 1e-9);
}

// The degenerate rows fix what the angles mean when they cannot add up to 180. With P3 between P1
// and P2 the angle at P3 is 180 and the others are 0. With P1 equal to P2, those two have an arm
// of no length and get 0, and the arms from P3 coincide, which is 0 as well.
INSTANTIATE_TEST_SUITE_P(
    Triangles, TriangleSyncTest,
    testing::Values(TriangleCase{"right_angle", {0, 0}, {100, 0}, {0, 100}, 100, std::hypot(100, 100), 100, 90, 45, 45},
                    TriangleCase{"equilateral", {0, 0}, {100, 0}, {50, -50 * std::sqrt(3.0)}, 100, 100, 100, 60, 60, 60},
                    TriangleCase{"all_points_equal", {5, 5}, {5, 5}, {5, 5}, 0, 0, 0, 0, 0, 0},
                    TriangleCase{"collinear", {0, 0}, {100, 0}, {50, 0}, 100, 50, 50, 0, 0, 180},
                    TriangleCase{"two_points_equal", {0, 0}, {0, 0}, {30, 40}, 0, 50, 50, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Slots are not wrapped as edges and vertices are: both 7 and -1 mean the third point. By modulo
// 3, slot 7 would have moved the second one.
TEST(TriangleGeometryTest, SettingAPointBySlotOtherSlotsSetTheThird) {
  EditorObject o = triangle({0, 0}, {100, 0}, {0, 100});
  triangle_set_point(o, 1, 200, 0);
  EXPECT_EQ(o.tx1, 200);
  triangle_set_point(o, 7, 10, 10);
  EXPECT_EQ(o.tx2, 10);
  EXPECT_EQ(o.ty2, 10);
  triangle_set_point(o, -1, 20, 30);
  EXPECT_EQ(o.tx2, 20);
  EXPECT_EQ(o.tx0, 0);
  expect_triangle_in_step(o);
}

// Edge 0 runs from P1 to P2, edge 1 from P2 to P3 and edge 2 from P3 to P1. The start of the edge
// stays and its end moves.
struct LengthCase {
  const char* name;
  int edge;
  double length;
  Point2 p1, p2, p3;  // expected points
};

class TriangleLengthTest : public testing::TestWithParam<LengthCase> {};

TEST_P(TriangleLengthTest, TheEdgeEndMovesAlongTheEdge) {
  EditorObject o = triangle({0, 0}, {100, 0}, {0, 100});
  triangle_set_length(o, GetParam().edge, GetParam().length);
  EXPECT_NEAR(o.tx0, GetParam().p1.x, 1e-9);
  EXPECT_NEAR(o.ty0, GetParam().p1.y, 1e-9);
  EXPECT_NEAR(o.tx1, GetParam().p2.x, 1e-9);
  EXPECT_NEAR(o.ty1, GetParam().p2.y, 1e-9);
  EXPECT_NEAR(o.tx2, GetParam().p3.x, 1e-9);
  EXPECT_NEAR(o.ty2, GetParam().p3.y, 1e-9);
  expect_triangle_in_step(o);
}

// In "edge1" the direction from (100, 0) to (0, 100) is kept and the length doubled, so P3 lands
// on (-100, 200). In "edge2" P1 ends 40 away from P3, at (0, 60). Edge -1 must wrap to 2, which
// the % operator alone does not do, as -1 % 3 is -1. A negative length counts as 0 and drops P2
// onto P1.
INSTANTIATE_TEST_SUITE_P(
    Edges, TriangleLengthTest,
    testing::Values(LengthCase{"edge0", 0, 50, {0, 0}, {50, 0}, {0, 100}},
                    LengthCase{"edge1", 1, std::hypot(200, 200), {0, 0}, {100, 0}, {-100, 200}},
                    LengthCase{"edge2", 2, 40, {0, 60}, {100, 0}, {0, 100}},
                    LengthCase{"modulo", 3, 50, {0, 0}, {50, 0}, {0, 100}},
                    LengthCase{"negative_edge", -1, 40, {0, 60}, {100, 0}, {0, 100}},
                    LengthCase{"negative_length", 0, -5, {0, 0}, {0, 0}, {0, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

// P1 and P2 coincide, so there is no direction to extend. The edge falls back to +x and P2 goes to
// 10 + 25 = 35.
TEST(TriangleGeometryTest, CollapsedEdgeGrowsAlongPlusX) {
  EditorObject o = triangle({10, 10}, {10, 10}, {0, 100});
  triangle_set_length(o, 0, 25);
  EXPECT_DOUBLE_EQ(o.tx1, 35);
  EXPECT_DOUBLE_EQ(o.ty1, 10);
  expect_triangle_in_step(o);
}

// P3 swings around P1 from straight up to 45 degrees, about (70.7, -70.7). Its distance of 100
// from P1 stays, and P1 and P2 must stay exactly where they were.
TEST(TriangleGeometryTest, SettingAnAngleTurnsOnlyTheMovedPoint) {
  EditorObject o = triangle({0, 0}, {100, 0}, {0, -100});  // P3 above P1 on screen
  triangle_set_angle(o, 0, 45);
  EXPECT_NEAR(o.tri_a1, 45, 1e-9);
  EXPECT_EQ(o.tx0, 0);
  EXPECT_EQ(o.tx1, 100);
  EXPECT_NEAR(std::hypot(o.tx2, o.ty2), 100, 1e-9);
  EXPECT_LT(o.ty2, 0);  // stayed on its side of P1P2
  expect_triangle_in_step(o);
}

// The three edits build on each other, so each later one starts from the triangle the previous one
// left. The starting winding is 100 * 80 = 8000.
TEST(TriangleGeometryTest, SettingAnyAngleKeepsTheWinding) {
  EditorObject o = triangle({0, 0}, {100, 0}, {20, 80});
  const double before = winding(o);
  for (int vertex : {0, 1, 2}) {
    triangle_set_angle(o, vertex, 50);
    EXPECT_NEAR(vertex == 0 ? o.tri_a1 : vertex == 1 ? o.tri_a2 : o.tri_a3, 50, 1e-9) << vertex;
    EXPECT_GT(winding(o) * before, 0) << vertex;
    expect_triangle_in_step(o);
  }
}

// Angles are held between 0.1 and 179.9, which keeps the triangle from going flat and losing its
// winding.
TEST(TriangleGeometryTest, AngleIsClampedAndCollapsedArmGetsALength) {
  EditorObject o = triangle({0, 0}, {100, 0}, {0, 100});
  triangle_set_angle(o, 0, 200);
  EXPECT_NEAR(o.tri_a1, 179.9, 1e-9);
  triangle_set_angle(o, 3, 0);  // vertex 3 is vertex 0
  EXPECT_NEAR(o.tri_a1, 0.1, 1e-9);

  // P3 lies on P1, so the arm has neither length nor side. It gets a length of 50 and, with no
  // winding to keep, is turned upwards on screen.
  EditorObject collapsed = triangle({0, 0}, {100, 0}, {0, 0});
  triangle_set_angle(collapsed, 0, 90);
  EXPECT_NEAR(collapsed.tx2, 0, 1e-9);
  EXPECT_NEAR(collapsed.ty2, -50, 1e-9);
  EXPECT_NEAR(collapsed.tri_a1, 90, 1e-9);
  expect_triangle_in_step(collapsed);
}

// The order lists edited angles from oldest to newest; its last two distinct names decide which
// angles are kept.
struct NormalizeCase {
  const char* name;
  TriangleAngles in;
  std::vector<std::string> order;
  TriangleAngles out;
};

class NormalizeAnglesTest : public testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeAnglesTest, SumsTo180FavouringTheNewestEdits) {
  const NormalizeCase& c = GetParam();
  const TriangleAngles got = triangle_normalize_angles(c.in.a1, c.in.a2, c.in.a3, c.order);
  EXPECT_NEAR(got.a1, c.out.a1, 1e-9);
  EXPECT_NEAR(got.a2, c.out.a2, 1e-9);
  EXPECT_NEAR(got.a3, c.out.a3, 1e-9);
}

// Without two known names everything is scaled: 50 + 60 + 40 = 150, times 1.2. With two, the third
// takes the rest: 180 - 30 - 95 = 55. If those two leave less than 1 for the third, they share
// 179, so 100 and 100 become 89.5 each. A sum of 180.04 is close enough to stay. In
// "clamped_first" the inputs become 0.1, 179.9 and 90, are scaled by 180 / 270, and the first is
// raised to 0.1 again.
INSTANTIATE_TEST_SUITE_P(
    Angles, NormalizeAnglesTest,
    testing::Values(
        NormalizeCase{"already_summing", {90, 45, 45}, {}, {90, 45, 45}},
        NormalizeCase{"within_tolerance", {90, 45, 45.04}, {"a1", "a2"}, {90, 45, 45.04}},
        NormalizeCase{"scaled_without_order", {50, 60, 40}, {}, {60, 72, 48}},
        NormalizeCase{"one_name_scales_all", {50, 60, 40}, {"a2"}, {60, 72, 48}},
        NormalizeCase{"two_newest_over_limit", {100, 100, 100}, {"a2", "a1"}, {89.5, 89.5, 1.0}},
        NormalizeCase{"latest_position_counts", {30, 60, 95}, {"a3", "a1", "a3"}, {30, 55, 95}},
        NormalizeCase{"unknown_names_ignored", {30, 60, 95}, {"a1", "b7", "a3", "x"}, {30, 55, 95}},
        NormalizeCase{"three_names_last_two_win", {10, 20, 30}, {"a3", "a2", "a1"}, {10, 20, 150}},
        NormalizeCase{"clamped_first", {-10, 200, 90}, {}, {0.1, 179.9 * 180 / 270, 60}}),
    [](const auto& info) { return std::string(info.param.name); });

// The hints give the position of P1, the direction of the base and the side for P3; their
// distances do not matter. A base of 10 in the hint still yields P2 at 100.
TEST(TriangleGeometryTest, PlacementByAnglesFollowsTheHintWinding) {
  const auto up = triangle_place_from_angles(90, 45, 45, 100, {0, 0}, {10, 0}, {0, -10});
  EXPECT_EQ(up[1], (Point2{100, 0}));
  EXPECT_NEAR(up[2].x, 0, 1e-9);
  EXPECT_NEAR(up[2].y, -100, 1e-9);
  const auto down = triangle_place_from_angles(90, 45, 45, 100, {0, 0}, {10, 0}, {0, 10});
  EXPECT_NEAR(down[2].y, 100, 1e-9);
  // A degenerate hint has no winding, so the first candidate (turned by +A1, up on screen) wins.
  const auto flat = triangle_place_from_angles(90, 45, 45, 100, {0, 0}, {10, 0}, {20, 0});
  EXPECT_NEAR(flat[2].y, -100, 1e-9);
}

// A base length of 0 is raised to 0.001, so P2 stays distinct from P1 and the angles remain
// defined.
TEST(TriangleGeometryTest, PlacementWithCoincidentHintsRunsAlongPlusX) {
  const auto p = triangle_place_from_angles(60, 60, 60, 0, {5, 5}, {5, 5}, {5, 5});
  EXPECT_NEAR(p[1].x, 5.001, 1e-12);
  EXPECT_DOUBLE_EQ(p[1].y, 5);
}

// No base length is passed, so the present P1P2 length of 100 is kept. The centroid is copied
// first because the edit writes o.x and o.y anew.
TEST(TriangleGeometryTest, SettingAllAnglesKeepsWindingAndCentroid) {
  EditorObject o = triangle({0, 0}, {100, 0}, {30, 70});  // clockwise on screen
  const double before = winding(o);
  const Point2 centroid{o.x, o.y};
  triangle_set_angles(o, 30, 60, 90);
  EXPECT_NEAR(o.tri_a1, 30, 1e-6);
  EXPECT_NEAR(o.tri_a2, 60, 1e-6);
  EXPECT_NEAR(o.tri_a3, 90, 1e-6);
  EXPECT_NEAR(o.tri_l1, 100, 1e-9);
  EXPECT_GT(winding(o) * before, 0);
  EXPECT_NEAR(o.x, centroid.x, 1e-9);
  EXPECT_NEAR(o.y, centroid.y, 1e-9);
  expect_triangle_in_step(o);
}

// The base points straight down, so a length of 40 takes P2 from P1 at y 20 to y 60. The centroid
// is free to move here.
TEST(TriangleGeometryTest, SettingAllAnglesWithoutTheCentroidKeepsP1AndTheBaseDirection) {
  EditorObject o = triangle({10, 20}, {10, 120}, {-40, 60});
  triangle_set_angles(o, 80, 50, 50, {.base_len = 40, .preserve_centroid = false});
  EXPECT_DOUBLE_EQ(o.tx0, 10);
  EXPECT_DOUBLE_EQ(o.ty0, 20);
  EXPECT_NEAR(o.tx1, 10, 1e-9);
  EXPECT_NEAR(o.ty1, 60, 1e-9);
  EXPECT_NEAR(o.tri_a1, 80, 1e-6);
  EXPECT_LT(o.tx2, 10);  // still on the hint's side
  expect_triangle_in_step(o);
}

// Both named angles ask for 100, so they are cut to 89.5 each and a3 keeps its minimum of 1.
TEST(TriangleGeometryTest, SettingAllAnglesUsesTheEditOrder) {
  EditorObject o = triangle({0, 0}, {100, 0}, {50, 60});
  triangle_set_angles(o, 100, 100, 100, {.edit_order = {"a2", "a1"}});
  EXPECT_NEAR(o.tri_a1, 89.5, 1e-6);
  EXPECT_NEAR(o.tri_a2, 89.5, 1e-6);
  EXPECT_NEAR(o.tri_a3, 1.0, 1e-6);
}

// The base gets the minimum length of 0.001, which is long enough for expect_triangle_in_step to
// measure real angles instead of 0.
TEST(TriangleGeometryTest, DegenerateTriangleGetsRealAnglesFromAnglesEdit) {
  EditorObject o = triangle({0, 0}, {0, 0}, {0, 0});
  triangle_set_angles(o, 60, 60, 60);
  EXPECT_NEAR(o.tri_a1, 60, 1e-6);
  EXPECT_NEAR(o.tri_l1, 0.001, 1e-12);
  EXPECT_NEAR(o.x, 0, 1e-9);
  expect_triangle_in_step(o);
}

// ---- rectangles --------------------------------------------------------------------------------

TEST(RectangleGeometryTest, CornersOfATurnedRectangle) {
  // The half sizes are 50 and 25. A quarter turn counter-clockwise takes the top-left offset (-50,
  // -25) to (-25, 50), hence (175, 250). The stored corners are the turned ones, not a bounding
  // box, so rect_y0 can be larger than rect_y1.
  const EditorObject o = rectangle(200, 200, 100, 50, 90);
  EXPECT_NEAR(o.rect_x0, 175, 1e-9);
  EXPECT_NEAR(o.rect_y0, 250, 1e-9);
  EXPECT_NEAR(o.rect_x1, 225, 1e-9);
  EXPECT_NEAR(o.rect_y1, 150, 1e-9);
  // The corners come in the order top-left, top-right, bottom-right, bottom-left of the unturned
  // rectangle, whatever the rotation.
  const auto c = rectangle_world_corners(o);
  EXPECT_NEAR(c[1].x, 175, 1e-9);  // top-right of its own frame
  EXPECT_NEAR(c[1].y, 150, 1e-9);
  EXPECT_NEAR(c[3].x, 225, 1e-9);
  EXPECT_NEAR(c[3].y, 250, 1e-9);
}

TEST(RectangleGeometryTest, UnturnedCornersAndTheMinimumSize) {
  // Exact comparison is possible here because a rotation of 0 has a sine of 0 and a cosine of 1.
  const EditorObject o = rectangle(500, 500, 100, 100, 0);
  EXPECT_EQ(o.rect_x0, 450);
  EXPECT_EQ(o.rect_y0, 450);
  EXPECT_EQ(o.rect_x1, 550);
  EXPECT_EQ(o.rect_y1, 550);
  // Both sizes are raised to 1 around the unchanged centre, so the edges lie at 10 - 0.5 and 10 +
  // 0.5.
  const EditorObject tiny = rectangle(10, 10, 0, -4, 0);
  EXPECT_EQ(tiny.rect_w, 1);
  EXPECT_EQ(tiny.rect_h, 1);
  EXPECT_EQ(tiny.rect_x0, 9.5);
  EXPECT_EQ(tiny.rect_y1, 10.5);
}

TEST(RectangleGeometryTest, FromCornersWithoutRotation) {
  // The corners are given as top-right and bottom-left, to show that either diagonal in either
  // order will do. Reset discards the 30 degrees, so the size is read straight off the axes.
  EditorObject o = rectangle(0, 0, 10, 10, 30);
  rectangle_set_from_corners(o, 300, 100, 100, 200, CornerRotation::Reset);
  EXPECT_EQ(o.x, 200);
  EXPECT_EQ(o.y, 150);
  EXPECT_EQ(o.rect_w, 200);
  EXPECT_EQ(o.rect_h, 100);
  EXPECT_EQ(o.rotation, 0);
  EXPECT_EQ(o.rect_x0, 100);
  EXPECT_EQ(o.rect_y0, 100);
  rectangle_set_from_corners(o, 40, 40, 40, 40, CornerRotation::Reset);
  EXPECT_EQ(o.rect_w, 1);
  EXPECT_EQ(o.rect_h, 1);
}

TEST(RectangleGeometryTest, OppositeCornersOfATurnedRectangleGiveBackItsSize) {
  // Two opposite corners fix the size only together with a rotation, so the second rectangle
  // starts with the same one and the call keeps it by default. Angles such as -135 and 271 must
  // come back unchanged, not folded into another range.
  for (double rotation : {0.0, 30.0, 90.0, -135.0, 271.0}) {
    const EditorObject original = rectangle(300, 250, 120, 40, rotation);
    const auto c = rectangle_world_corners(original);
    EditorObject o = rectangle(0, 0, 5, 5, rotation);
    rectangle_set_from_corners(o, c[0].x, c[0].y, c[2].x, c[2].y);
    EXPECT_NEAR(o.rect_w, 120, 1e-9) << rotation;
    EXPECT_NEAR(o.rect_h, 40, 1e-9) << rotation;
    EXPECT_NEAR(o.x, 300, 1e-9);
    EXPECT_NEAR(o.y, 250, 1e-9);
    EXPECT_EQ(o.rotation, rotation);
    EXPECT_NEAR(o.rect_x0, original.rect_x0, 1e-9);
    EXPECT_NEAR(o.rect_y1, original.rect_y1, 1e-9);
  }
}

TEST(RectangleGeometryTest, SettingTheSizeKeepsCentreAndRotation) {
  // Each size is clamped on its own: 0.2 becomes 1 while 80 stays.
  EditorObject o = rectangle(100, 100, 50, 50, 45);
  rectangle_set_size(o, 0.2, 80);
  EXPECT_EQ(o.rect_w, 1);
  EXPECT_EQ(o.rect_h, 80);
  EXPECT_EQ(o.x, 100);
  EXPECT_EQ(o.rotation, 45);
  // The stored corners must have been refreshed too; they are compared with corners computed anew
  // from centre, size and rotation.
  const auto c = rectangle_world_corners(o);
  EXPECT_NEAR(o.rect_x0, c[0].x, 1e-12);
  EXPECT_NEAR(o.rect_y1, c[2].y, 1e-12);
}

TEST(RectangleGeometryTest, LocalAndWorldMapsAreInverse) {
  // The centre is away from the origin, so a map that forgot the shift, or undid shift and turn in
  // the wrong order, would fail.
  const EditorObject o = rectangle(40, -20, 10, 10, 33);
  const Point2 w = detail::rect_local_to_world(o, 7, -3);
  const Point2 l = detail::rect_world_to_local(o, w.x, w.y);
  EXPECT_NEAR(l.x, 7, 1e-12);
  EXPECT_NEAR(l.y, -3, 1e-12);
  // A positive rotation turns counter-clockwise on screen: local +x heads up-right.
  const Point2 ahead = detail::rect_local_to_world(o, 10, 0);
  EXPECT_GT(ahead.x, 40);
  EXPECT_LT(ahead.y, -20);
}

}  // namespace
}  // namespace morlo::model
