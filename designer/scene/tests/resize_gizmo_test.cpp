// designer/scene/tests/resize_gizmo_test.cpp — sizes by kind, snapping and the ratio lock, ratio parts,
// corner drags by each handle (turned objects too), cancelling a drag, and the handles drawn.
#include "designer/scene/resize_gizmo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "designer/model/geometry.h"
#include "designer/scene/rotate_gizmo.h"
#include "tests/support/recording_renderer/recording_renderer.h"

namespace morlo::scene {
namespace {

using morlo::testing::RecordingRenderer;

// Absolute tolerance for values that pass through division or rotation. Tests use EXPECT_DOUBLE_EQ
// instead where a size should come out on the exact number.
constexpr double EPS = 1e-9;

// x and y are the centre, so rectangle(0, 0, 100, 50) has corners from (-50, -25) to (50, 25). The
// sync must follow the two size fields because it fills the corner cache (rect_x1 and its kin)
// from centre, size and rotation.
EditorObject rectangle(double x, double y, double w, double h, double rotation = 0) {
  EditorObject o{.kind = std::string(model::KIND_RECTANGLE), .x = x, .y = y, .rotation = rotation};
  o.rect_w = w;
  o.rect_h = h;
  model::rectangle_sync_from_center(o);
  return o;
}

// World position of handle i, which must lie in 0 to 3. Handle 0 is the top-left corner and 2 the
// bottom-right, so (i + 2) % 4 is the corner diagonally across. The result is a copy of the
// current position: a corner needed as a reference must be read before the drag.
Point2 corner(EditorObject& o, int i) {
  const auto handles = corner_world_points(o);
  return {handles.handles[static_cast<size_t>(i)].x, handles.handles[static_cast<size_t>(i)].y};
}

struct PartsCase {
  double ratio;
  long long a, b;
};
// The parameterised cases run as suite Cases/RatioPartsTest and the plain TESTs below as
// RatioPartsTest, so the shared name does not clash.
class RatioPartsTest : public ::testing::TestWithParam<PartsCase> {};
TEST_P(RatioPartsTest, NearestSimpleFraction) {
  EXPECT_EQ(ratio_float_to_parts(GetParam().ratio), std::make_pair(GetParam().a, GetParam().b)) << GetParam().ratio;
}
INSTANTIATE_TEST_SUITE_P(Cases, RatioPartsTest,
                         ::testing::Values(PartsCase{1.5, 3, 2}, PartsCase{0.333, 1, 3}, PartsCase{1.7778, 16, 9},
                                           PartsCase{2.35, 47, 20}, PartsCase{0.01, 1, 64}, PartsCase{0.001, 1, 64},
                                           PartsCase{2, 2, 1}));

TEST(RatioPartsTest, AbsentRatioCountsAsOne) { EXPECT_EQ(ratio_float_to_parts(std::nullopt), std::make_pair(1LL, 1LL)); }

// A part of 0 counts as 1, so 16:0 is stored as ratio 16 and reads back as 16:1. Reading can also
// write: with a ratio of 0, ratio_int_parts takes 160 / 90 from the size, stores it in the object
// and returns 16:9.
TEST(RatioPartsTest, SetPartsLocksTheRatioAndReadsBack) {
  auto r = rectangle(0, 0, 160, 90);
  set_ratio_parts(r, 16, 0);
  EXPECT_TRUE(r.resize_ratio_lock);
  EXPECT_DOUBLE_EQ(r.resize_ratio, 16);
  EXPECT_EQ(ratio_int_parts(r), std::make_pair(16LL, 1LL));
  auto fresh = rectangle(0, 0, 160, 90);
  fresh.resize_ratio = 0;  // unset: taken from the size
  EXPECT_EQ(ratio_int_parts(fresh), std::make_pair(16LL, 9LL));
  EXPECT_NEAR(fresh.resize_ratio, 160.0 / 90.0, EPS);
}

struct SnapCase {
  bool on;
  double step, in, out;
};
class SnapDimTest : public ::testing::TestWithParam<SnapCase> {};
// The height of 40 is only filler. With no ratio lock it has no say in the width, which is the one
// value compared.
TEST_P(SnapDimTest, WidthSnapsAsSet) {
  const auto& c = GetParam();
  auto r = rectangle(0, 0, 10, 10);
  r.resize_snap_on = c.on;
  r.resize_snap_step = c.step;
  set_object_size(r, c.in, 40);
  // The bound must stay far below 5e-7, or the case 99.9999995 would pass as 100 without having
  // been rounded.
  EXPECT_NEAR(r.rect_w, c.out, 1e-12) << c.in;
}
INSTANTIATE_TEST_SUITE_P(Cases, SnapDimTest,
                         ::testing::Values(SnapCase{true, 5, 22.5, 20}, SnapCase{true, 5, 27.5, 30},
                                           SnapCase{true, 5, 2, 5}, SnapCase{false, 5, 99.9999995, 100},
                                           SnapCase{false, 5, 99.5, 99.5}, SnapCase{true, 0.2, 10.3, 10.5},
                                           SnapCase{true, 0, 22, 20},  // a step of 0 reads as 5
                                           SnapCase{false, 5, 0.2, 1}));

// Snapping each side by itself would turn 20 by 6.67 into 20 by 5, a ratio of 4. The expected 15
// by 5 lies on the grid and still has the locked ratio of 3, so the driving width gives way here.
TEST(SetSizeTest, SnappingWithALockedRatioKeepsTheShapeCloseToIt) {
  auto r = rectangle(0, 0, 30, 10);
  r.resize_snap_on = true;
  r.resize_snap_step = 5;
  r.resize_ratio_lock = true;
  r.resize_ratio = 3;
  set_object_size(r, 20, 20.0 / 3.0, {.prefer = SizeDriver::Width});
  EXPECT_DOUBLE_EQ(r.rect_w, 15);
  EXPECT_DOUBLE_EQ(r.rect_h, 5);
  EXPECT_DOUBLE_EQ(r.resize_ratio, 3);
}

// The 999 is deliberately absurd: with the height driving, the passed width is ignored and becomes
// 60 * 2 = 120.
TEST(SetSizeTest, HeightDrivesWhenPreferred) {
  auto r = rectangle(0, 0, 200, 100);
  r.resize_ratio_lock = true;
  r.resize_ratio = 2;
  set_object_size(r, 999, 60, {.prefer = SizeDriver::Height});
  EXPECT_DOUBLE_EQ(r.rect_w, 120);
  EXPECT_DOUBLE_EQ(r.rect_h, 60);
}

// The object asks for both lock and snapping, yet 33 by 71 fits neither ratio 2 nor a grid of 5.
// It can come through unchanged only if the options of the call outrank the object's flags.
TEST(SetSizeTest, OverridesWinOverTheObjectsOwnFlags) {
  auto r = rectangle(0, 0, 200, 100);
  r.resize_ratio_lock = true;
  r.resize_ratio = 2;
  r.resize_snap_on = true;
  set_object_size(r, 33, 71, {.apply_ratio = false, .apply_snap = false});
  EXPECT_DOUBLE_EQ(r.rect_w, 33);
  EXPECT_DOUBLE_EQ(r.rect_h, 71);
  EXPECT_DOUBLE_EQ(r.resize_ratio, 2);  // untouched without the lock
}

// The fixed corner is (-50, -25), so the pointer at (80, 40) makes the width 80 + 50 = 130 and the
// height 40 + 25 = 65. The centre moves halfway between the two corners, to (15, 7.5).
TEST(CornerDragTest, BottomRightCornerFollowsThePointerAndTopLeftStays) {
  auto r = rectangle(0, 0, 100, 50);
  const auto start = size_snapshot(r);
  apply_corner_drag(r, 2, 80, 40, start);
  EXPECT_NEAR(r.rect_w, 130, EPS);
  EXPECT_NEAR(r.rect_h, 65, EPS);
  EXPECT_NEAR(r.x, 15, EPS);
  EXPECT_NEAR(r.y, 7.5, EPS);
  const Point2 tl = corner(r, 0);
  EXPECT_NEAR(tl.x, -50, EPS);
  EXPECT_NEAR(tl.y, -25, EPS);
  EXPECT_NEAR(r.rect_x1, 80, EPS);  // the corner cache follows
}

// Every handle of a turned rectangle: the dragged corner lands on the pointer, its opposite stays.
class EachCornerDragTest : public ::testing::TestWithParam<std::tuple<int, double>> {};
TEST_P(EachCornerDragTest, DraggedCornerReachesThePointerAndTheOppositeStays) {
  const auto [index, rotation] = GetParam();
  // The centre is well away from the origin, so turning about the wrong point would show up in the
  // corner positions.
  auto r = rectangle(300, 200, 120, 80, rotation);
  // Both corners have to be read before the drag changes the object. For handle 2 without rotation
  // they are (240, 160) and (360, 240); the target is then (393, 260), and the new size 153 by
  // 100. The sideways 3 changes the proportions, so plain uniform scaling would miss the target.
  const Point2 opposite = corner(r, (index + 2) % 4);
  const Point2 dragged = corner(r, index);
  // Move the dragged corner outwards along the object's own diagonal, then a little sideways.
  const Point2 target = {dragged.x + (dragged.x - opposite.x) * 0.25 + 3, dragged.y + (dragged.y - opposite.y) * 0.25};
  const auto start = size_snapshot(r);
  apply_corner_drag(r, index, target.x, target.y, start);
  const Point2 kept = corner(r, (index + 2) % 4);
  EXPECT_NEAR(kept.x, opposite.x, 1e-6);
  EXPECT_NEAR(kept.y, opposite.y, 1e-6);
  const Point2 moved = corner(r, index);
  EXPECT_NEAR(moved.x, target.x, 1e-6);
  EXPECT_NEAR(moved.y, target.y, 1e-6);
  EXPECT_DOUBLE_EQ(r.rotation, rotation);
}
INSTANTIATE_TEST_SUITE_P(Corners, EachCornerDragTest,
                         ::testing::Combine(::testing::Values(0, 1, 2, 3), ::testing::Values(0.0, 30.0)));

class CornerDragSnapTest : public ::testing::TestWithParam<int> {};
TEST_P(CornerDragSnapTest, SnappedAndRatioLockedDragKeepsTheFixedCorner) {
  const int index = GetParam();
  auto r = rectangle(0, 0, 100, 50);
  r.resize_snap_on = true;
  r.resize_snap_step = 10;
  r.resize_ratio_lock = true;
  r.resize_ratio = 2;
  const Point2 opposite = corner(r, (index + 2) % 4);
  const Point2 dragged = corner(r, index);
  const auto start = size_snapshot(r);
  // 37 further out horizontally, 4 vertically: the width changes more and drives.
  apply_corner_drag(r, index, dragged.x + (dragged.x > 0 ? 37 : -37), dragged.y + (dragged.y > 0 ? 4 : -4), start);
  // The new centre has to come from the snapped size. Placing it halfway to the pointer, for a
  // width of 137, would shift the fixed corner by 1.5 horizontally.
  EXPECT_DOUBLE_EQ(r.rect_w, 140);  // 137 snapped to 10
  EXPECT_DOUBLE_EQ(r.rect_h, 70);   // from the ratio
  const Point2 kept = corner(r, (index + 2) % 4);
  EXPECT_NEAR(kept.x, opposite.x, 1e-9);
  EXPECT_NEAR(kept.y, opposite.y, 1e-9);
}
INSTANTIATE_TEST_SUITE_P(Corners, CornerDragSnapTest, ::testing::Values(0, 1, 2, 3));

// The larger relative change decides. Had the width driven, the result would be 110 by 55; with
// the height driving it is 200 by 100, and the corner leaves the pointer horizontally.
TEST(CornerDragTest, RatioLockLetsTheSideThatChangedMoreDrive) {
  auto r = rectangle(0, 0, 100, 50);
  r.resize_ratio_lock = true;
  r.resize_ratio = 2;
  const auto start = size_snapshot(r);
  apply_corner_drag(r, 2, 60, 75, start);  // width 110 (+10 %), height 100 (+100 %)
  EXPECT_NEAR(r.rect_h, 100, EPS);
  EXPECT_NEAR(r.rect_w, 200, EPS);
}

// The first move leaves the object at 250 by 225. The second is again given the snapshot of the
// 100 by 50 start, as each move of one drag is. Sizes are distances from the fixed corner without
// sign: |-70 + 50| = 20 and |-35 + 25| = 10.
TEST(CornerDragTest, EveryMoveStartsFromTheDragsSnapshotAndPastTheFixedCornerDoesNotMirror) {
  auto r = rectangle(0, 0, 100, 50);
  const auto start = size_snapshot(r);
  apply_corner_drag(r, 2, 200, 200, start);
  apply_corner_drag(r, 2, -70, -35, start);  // 20 and 10 beyond the fixed top-left corner
  EXPECT_NEAR(r.rect_w, 20, EPS);
  EXPECT_NEAR(r.rect_h, 10, EPS);
  const Point2 tl = corner(r, 0);
  EXPECT_NEAR(tl.x, -50, EPS);  // still grows to the right of the fixed corner
  EXPECT_NEAR(tl.y, -25, EPS);
}

// Both ways of resizing run one after the other, and a single restore has to undo them. Position
// is compared as well as size, because holding a corner in place moves the centre.
TEST(CancelTest, RestoringTheSnapshotPutsEveryKindBack) {
  std::vector<EditorObject> objects;
  objects.push_back(rectangle(10, 20, 100, 50, 15));
  EditorObject list{.kind = std::string(model::KIND_LIST), .x = 300, .y = 300};
  list.rect_w = list.list_w;  // as list layout leaves a list
  list.rect_h = list.list_h;
  objects.push_back(list);
  EditorObject tb{.kind = std::string(model::KIND_TEXTBOX), .x = 50, .y = 60, .rotation = 5, .text = "Hi"};
  // A box_width of 0 must come back as 0, not as the width set in between or a measured one.
  tb.box_width = 0;
  objects.push_back(tb);
  EditorObject line{.kind = std::string(model::KIND_LINE)};
  // Derived fields are brought in line with the points first, so that the copy compared later is
  // consistent in itself.
  model::line_sync_from_endpoints(line);
  objects.push_back(line);
  EditorObject tri{.kind = std::string(model::KIND_TRIANGLE)};
  model::triangle_sync_from_points(tri);
  objects.push_back(tri);
  for (auto& o : objects) {
    const EditorObject before = o;
    const auto snap = size_snapshot(o);
    set_object_size(o, 333, 222, {.fixed_corner = 1});
    apply_corner_drag(o, 3, 900, 900, snap);
    restore_size_snapshot(o, snap);
    EXPECT_DOUBLE_EQ(o.x, before.x) << o.kind;
    EXPECT_DOUBLE_EQ(o.y, before.y) << o.kind;
    EXPECT_DOUBLE_EQ(o.rect_w, before.rect_w) << o.kind;
    EXPECT_DOUBLE_EQ(o.rect_h, before.rect_h) << o.kind;
    EXPECT_DOUBLE_EQ(o.list_w, before.list_w) << o.kind;
    EXPECT_DOUBLE_EQ(o.box_width, before.box_width) << o.kind;
    EXPECT_DOUBLE_EQ(o.rotation, before.rotation) << o.kind;
    EXPECT_DOUBLE_EQ(o.x1, before.x1) << o.kind;
    EXPECT_DOUBLE_EQ(o.line_width, before.line_width) << o.kind;
    EXPECT_DOUBLE_EQ(o.tx2, before.tx2) << o.kind;
    EXPECT_DOUBLE_EQ(o.ty2, before.ty2) << o.kind;
  }
}

// Doubling the width stretches x about the centre x of 30: corner 0 goes from 0 to -30 and corner
// 1 from 60 to 90. The height factor is 1, so y stays. The side between them grows from 60 to 120.
TEST(SetSizeTest, TriangleScalesAboutItsCentroid) {
  EditorObject t{.kind = std::string(model::KIND_TRIANGLE)};
  t.tx0 = 0, t.ty0 = 0, t.tx1 = 60, t.ty1 = 0, t.tx2 = 30, t.ty2 = 40;
  model::triangle_sync_from_points(t);
  const Point2 c = object_center(t);
  const ObjectSize s = object_size(t);
  set_object_size(t, s.w * 2, s.h);
  const Point2 after = object_center(t);
  EXPECT_NEAR(after.x, c.x, EPS);
  EXPECT_NEAR(after.y, c.y, EPS);
  EXPECT_NEAR(t.tx0 - c.x, 2 * (0 - c.x), EPS);
  EXPECT_NEAR(t.tx1 - c.x, 2 * (60 - c.x), EPS);
  EXPECT_NEAR(t.ty2, 40, EPS);
  EXPECT_NEAR(t.tri_l1, 120, EPS);  // derived sides follow
}

// For a line the width argument is its length and the height argument its thickness. The points
// (0, 0) and (30, 40) are 50 apart, so length 100 doubles the span in x to 60 about the midpoint
// (15, 20). With no corner handles there is no corner to hold.
TEST(SetSizeTest, LineKeepsItsCentreAndDirectionAndIgnoresAFixedCorner) {
  EditorObject l{.kind = std::string(model::KIND_LINE)};
  l.x0 = 0, l.y0 = 0, l.x1 = 30, l.y1 = 40;
  model::line_sync_from_endpoints(l);
  set_object_size(l, 100, 6, {.fixed_corner = 0});
  EXPECT_NEAR(l.x, 15, EPS);
  EXPECT_NEAR(l.y, 20, EPS);
  EXPECT_NEAR(l.line_length, 100, EPS);
  EXPECT_NEAR(l.x1 - l.x0, 60, EPS);
  EXPECT_DOUBLE_EQ(l.line_width, 6);
  EXPECT_EQ(corner_world_points(l).count, 0);
}

// Two equal end points give no direction to stretch along, so the length of 50 is dropped and just
// the thickness is taken over.
TEST(SetSizeTest, ZeroLengthLineStaysAPointAtItsCentre) {
  EditorObject l{.kind = std::string(model::KIND_LINE)};
  l.x0 = l.x1 = 5, l.y0 = l.y1 = 7;
  set_object_size(l, 50, 3);
  EXPECT_DOUBLE_EQ(l.x0, 5);
  EXPECT_DOUBLE_EQ(l.x1, 5);
  EXPECT_DOUBLE_EQ(l.line_width, 3);
}

TEST(SetSizeTest, ListAndTextboxWriteBothSizeFields) {
  EditorObject list{.kind = std::string(model::KIND_LIST), .x = 0, .y = 0};
  set_object_size(list, 300, 200, {.fixed_corner = 0});
  EXPECT_DOUBLE_EQ(list.list_w, 300);
  EXPECT_DOUBLE_EQ(list.rect_w, 300);
  EXPECT_DOUBLE_EQ(list.list_h, 200);
  EXPECT_DOUBLE_EQ(list.x, -240 + 150);  // the top-left corner of the 480 x 560 list stays
  EXPECT_DOUBLE_EQ(list.y, -280 + 100);

  EditorObject tb{.kind = std::string(model::KIND_TEXTBOX), .x = 0, .y = 0, .text = "A"};
  tb.border = true;
  set_object_size(tb, 400, 120);
  EXPECT_DOUBLE_EQ(tb.box_width, 400);
  EXPECT_DOUBLE_EQ(tb.rect_w, 400);
  EXPECT_DOUBLE_EQ(tb.box_height, 120);
  // If the border added to the size read back, reading a size and setting it again would make the
  // box grow each time.
  EXPECT_DOUBLE_EQ(object_size(tb).w, 400);  // the border box keeps the explicit box
}

// A generic object reports 100 by 100 whatever is set, and even a forced ratio must not be written
// into it.
TEST(SetSizeTest, GenericObjectsAreNotChanged) {
  EditorObject g{.kind = std::string(model::KIND_GENERIC), .x = 3, .y = 4};
  const EditorObject before = g;
  set_object_size(g, 10, 10, {.apply_ratio = true});
  EXPECT_DOUBLE_EQ(g.x, before.x);
  EXPECT_DOUBLE_EQ(g.resize_ratio, before.resize_ratio);
  EXPECT_EQ(object_size(g), (ObjectSize{100, 100}));
}

// All four corners of the 4 by 4 rectangle are equally far from its centre, so the lowest index
// decides. A handle reaches 10 from its corner with the edge included, 4 more than the radius it
// is drawn with.
TEST(CornerHitTest, TopLeftWinsWhereHandlesOverlapAndPadCounts) {
  auto thin = rectangle(100, 100, 4, 4);
  EXPECT_EQ(corner_hit(thin, 100, 100), 0);
  auto r = rectangle(0, 0, 100, 50);
  EXPECT_EQ(corner_hit(r, 50 + 10, 25), 2);
  EXPECT_EQ(corner_hit(r, 50 + 10.5, 25), std::nullopt);
  EXPECT_EQ(corner_hit(r, 0, 0), std::nullopt);
}

TEST(DrawResizeHandlesTest, TwoSixteenSidedDiscsPerCorner) {
  RecordingRenderer rr;
  auto r = rectangle(0, 0, 100, 50);
  draw_resize_handles(rr, r);
  const auto polys = rr.args_of<engine::PolygonOptions>(morlo::testing::DrawCall::Polygon);
  // ASSERT rather than EXPECT, since the loop and the checks after it index into the list.
  ASSERT_EQ(polys.size(), 8u);
  // Each corner queues its large disc and then the small one, so even entries have radius 6 and
  // odd ones 2.4, starting with the top-left corner.
  for (size_t i = 0; i < polys.size(); ++i) {
    ASSERT_EQ(polys[i]->points.size(), 16u);
    const double radius = i % 2 == 0 ? 6.0 : 2.4;
    const auto& p0 = polys[i]->points[0];
    const auto& p4 = polys[i]->points[4];
    EXPECT_NEAR(p0.x - p4.x, radius, 1e-9);  // point 0 to the right, point 4 straight down/up
    EXPECT_EQ(polys[i]->color, i % 2 == 0 ? RESIZE_HANDLE_COLOR : RESIZE_HANDLE_CENTER_COLOR);
  }
  EXPECT_NEAR(polys[0]->points[0].x, -50 + 6, 1e-9);
  EXPECT_NEAR(polys[0]->points[0].y, -25, 1e-9);

  RecordingRenderer none;
  EditorObject l{.kind = std::string(model::KIND_LINE)};
  // A line has no corners, so the recorder must stay empty: not even an empty polygon may be
  // queued.
  draw_resize_handles(none, l);
  EXPECT_TRUE(none.calls.empty());
}

}  // namespace
}  // namespace morlo::scene
