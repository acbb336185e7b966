// designer/scene/tests/object_geometry_test.cpp — textbox boxes, bounds of every kind, centres, the
// marquee rule, snapping, pose snapshots and snapped moves.
#include "designer/scene/object_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "designer/scene/list_layout.h"

namespace morlo::scene {
namespace {

using model::EditorObject;

// Fields other than the name and kind keep the model's defaults, so a test that doesn't set a
// field rests on its default value.
EditorObject of_kind(std::string_view kind) {
  EditorObject o{.name = "Obj", .kind = std::string(kind)};
  return o;
}

// Centres the textbox on (300, 200) with pads of 10 on each side, so its content is the ink size
// plus 20 both ways. The box size isn't set here; tests that depend on an explicit box, or on
// having none, must set box_width and box_height themselves.
EditorObject bordered_textbox() {
  EditorObject o = of_kind(model::KIND_TEXTBOX);
  o.text = "Play now";
  o.font_size = 30;
  o.x = 300;
  o.y = 200;
  o.border = true;
  o.pad_top = o.pad_bottom = o.pad_left = o.pad_right = 10;
  return o;
}

// ---- snapping --------------------------------------------------------------------------------------------

struct SnapCase {
  double in;
  double out;
};
class PosePositionSnapTest : public ::testing::TestWithParam<SnapCase> {};
// Ties round to the even neighbour, so 2.5 goes down to 2 while 3.5 goes up to 4. NaN and infinity
// must become a real 0, because EXPECT_EQ fails on a NaN result. The sign of zero goes unchecked,
// since -0.0 compares equal to 0.
TEST_P(PosePositionSnapTest, HalvesGoToEven) { EXPECT_EQ(snap_position(GetParam().in), GetParam().out); }
INSTANTIATE_TEST_SUITE_P(Positions, PosePositionSnapTest,
                         ::testing::Values(SnapCase{2.5, 2}, SnapCase{3.5, 4}, SnapCase{-0.5, 0}, SnapCase{-1.5, -2},
                                           SnapCase{7.2, 7}, SnapCase{NAN, 0}, SnapCase{INFINITY, 0}));

class PoseAngleSnapTest : public ::testing::TestWithParam<SnapCase> {};
// Wrapping has to hold after rounding as well: 359.6 rounds to 360, which must come out as 0 and
// not as 360. Ties follow the same even rule as positions, so 180.5 gives 180 and 181.5 gives 182.
TEST_P(PoseAngleSnapTest, WholeDegreesInZeroTo359) { EXPECT_EQ(snap_angle(GetParam().in), GetParam().out); }
INSTANTIATE_TEST_SUITE_P(Angles, PoseAngleSnapTest,
                         ::testing::Values(SnapCase{-90, 270}, SnapCase{359.6, 0}, SnapCase{720, 0},
                                           SnapCase{180.5, 180}, SnapCase{181.5, 182}, SnapCase{-0.4, 0},
                                           SnapCase{NAN, 0}));

// ---- bounds ------------------------------------------------------------------------------------------------

TEST(ObjectAabbTest, LineBoundsGrowWithItsWidth) {
  EditorObject line = of_kind(model::KIND_LINE);
  line.x0 = 0;
  line.y0 = 0;
  line.x1 = 10;
  line.y1 = 0;
  line.line_width = 2;
  // The box reaches past the ends as well as the sides. Both widths here fit half the width plus
  // 3: 2 gives 1 + 3 = 4, and 10 gives 5 + 3 = 8.
  EXPECT_EQ(object_aabb(line), (Aabb{-4, -4, 14, 4}));
  line.line_width = 10;
  EXPECT_EQ(object_aabb(line), (Aabb{-8, -8, 18, 8}));
  line.x0 = 10;
  line.x1 = 0;  // reversed ends give the same box
  EXPECT_EQ(object_aabb(line), (Aabb{-8, -8, 18, 8}));
}

TEST(ObjectAabbTest, TriangleRectangleAndTextureBounds) {
  EditorObject tri = of_kind(model::KIND_TRIANGLE);
  tri.tx0 = 10;
  tri.ty0 = 50;
  tri.tx1 = 90;
  tri.ty1 = 40;
  tri.tx2 = 30;
  tri.ty2 = 5;
  // The box takes the extremes over the three corners: x from 10 to 90, y from 5 to 50.
  EXPECT_EQ(object_aabb(tri), (Aabb{10, 5, 90, 50}));

  for (auto kind : {model::KIND_RECTANGLE, model::KIND_TEXTURE}) {
    EditorObject rect = of_kind(kind);
    rect.x = 100;
    rect.y = 50;
    rect.rect_w = 40;
    rect.rect_h = 20;
    rect.rotation = 45;  // ignored
    // The unturned box is 100 ± 20 by 50 ± 10. If the 45 degrees counted, each half extent would
    // be about 21.2 and the box would become nearly 42.4 square.
    EXPECT_EQ(object_aabb(rect), (Aabb{80, 40, 120, 60})) << kind;
  }
}

TEST(ObjectAabbTest, ListBoundsUseTheStoredSizeWithDefaultsAndFloors) {
  EditorObject list = of_kind(model::KIND_LIST);
  list.x = 500;
  list.y = 500;
  list.list_w = 0;
  list.rect_w = 0;
  list.list_h = 20;
  // With no width in either field the default of 480 applies, giving 500 ± 240. The stored height
  // of 20 is raised to a floor of 40, giving 500 ± 20.
  EXPECT_EQ(object_aabb(list), (Aabb{260, 480, 740, 520}));
  list.list_w = 0;
  list.rect_w = 300;
  list.list_h = 0;
  list.rect_h = 0;
  // A zero list_w falls back to rect_w, so 300 gives 500 ± 150. Both heights are zero, so the
  // default of 560 gives 500 ± 280.
  EXPECT_EQ(object_aabb(list), (Aabb{350, 220, 650, 780}));
}

TEST(ObjectAabbTest, ListBoundsAgreeWithTheListMetricsOnceMeasured) {
  EditorObject list = of_kind(model::KIND_LIST);
  list.x = 500;
  list.y = 400;
  // The metrics are taken before the bounds, and the test covers just that order. The comparison
  // is exact, so both paths must arrive at the same width and height.
  const ListMetrics m = list_metrics(list);
  EXPECT_EQ(object_aabb(list), (Aabb{500 - m.w / 2, 400 - m.h / 2, 500 + m.w / 2, 400 + m.h / 2}));
}

TEST(ObjectAabbTest, GenericObjectsTakeTheirBoxOrDefaults) {
  EditorObject g = of_kind(model::KIND_GENERIC);
  g.x = 0;
  g.y = 0;
  g.font_size = 0;
  g.box_width = 0;
  g.box_height = 0;
  // Zero sizes mean unset, which gives a 120 by 52 box here.
  EXPECT_EQ(object_aabb(g), (Aabb{-60, -26, 60, 26}));
  g.box_width = 10;
  g.box_height = 10;
  // A set size below the minimum is raised to 40 by 24, so a tiny object still has a box of some
  // size.
  EXPECT_EQ(object_aabb(g), (Aabb{-20, -12, 20, 12}));
}

TEST(ObjectAabbTest, PlainTextboxBoxCentreShiftsByHalfThePadDifference) {
  EditorObject t = of_kind(model::KIND_TEXTBOX);
  t.text = "Hello";
  t.x = 300;
  t.y = 200;
  t.pad_top = t.pad_bottom = 0;
  t.pad_left = 10;
  t.pad_right = 0;
  const CenteredBox box = textbox_border_box(t);
  // Clearing the pad gives the baseline to compare with. The left pad of 10 widens the box by 10
  // and moves its centre left by (10 - 0) / 2 = 5. The object keeps zero pads from here on, which
  // is why its bounds are later compared with the plain centre.
  t.pad_left = 0;
  const CenteredBox plain = textbox_border_box(t);
  EXPECT_NEAR(box.cx, plain.cx - 5, 1e-9);
  EXPECT_NEAR(box.w, plain.w + 10, 1e-9);
  EXPECT_NEAR(box.cy, plain.cy, 1e-9);
  const Aabb b = object_aabb(t);
  EXPECT_NEAR((b.x0 + b.x1) / 2, plain.cx, 1e-9);
}

TEST(ObjectAabbTest, PlainTextboxKeepsItsMinimumBox) {
  EditorObject t = of_kind(model::KIND_TEXTBOX);
  t.text = "x";
  t.x = 0;
  t.y = 0;
  // The text is a single letter, far smaller than this box, so the box size acts as a minimum and
  // decides the result.
  t.box_width = 400;
  t.box_height = 90;
  const CenteredBox box = textbox_border_box(t);
  EXPECT_NEAR(box.w, 400, 1e-6);
  EXPECT_NEAR(box.h, 90, 1e-6);
}

// ---- bordered textboxes ------------------------------------------------------------------------------------

TEST(TextboxBorderTest, ContentIsInkPlusPadsWithNegativePadsCountingZero) {
  EditorObject t = bordered_textbox();
  const Size2 ink = textbox_ink_size(t);
  EXPECT_GT(ink.w, 1);
  EXPECT_GT(ink.h, 1);
  EXPECT_EQ(textbox_content_size(t), (Size2{ink.w + 20, ink.h + 20}));
  t.pad_left = -30;
  // The pad of -30 counts as zero and just the right pad of 10 remains. Adding it raw would give
  // ink.w - 20, narrower than the text.
  EXPECT_EQ(textbox_content_size(t).w, ink.w + 10);
}

TEST(TextboxBorderTest, ExplicitBoxStaysWhileItHoldsTheContentAndPaddingFitsIt) {
  EditorObject t = bordered_textbox();
  const Size2 content = textbox_content_size(t);
  t.box_width = content.w + 100;
  t.box_height = content.h + 40;
  // The content fits with room to spare, so the default fit leaves the chosen size alone and
  // copies it to the rectangle.
  sync_textbox_attached_rect(t);
  EXPECT_EQ(t.rect_w, content.w + 100);
  EXPECT_EQ(t.rect_h, content.h + 40);
  EXPECT_EQ(t.box_width, t.rect_w);

  // Unlike the sync above, this shrinks an oversized box to its content. It rewrites box_width and
  // box_height too; were they left at the old size, the next sync would bring the larger rectangle
  // back.
  apply_textbox_border_padding(t);
  EXPECT_EQ(t.rect_w, content.w);
  EXPECT_EQ(t.rect_h, content.h);
  EXPECT_EQ(t.box_width, content.w);
  EXPECT_EQ(t.box_height, content.h);
}

TEST(TextboxBorderTest, ContentWiderThanTheBoxGrowsOnlyThatSide) {
  EditorObject t = bordered_textbox();
  const Size2 content = textbox_content_size(t);
  t.box_width = content.w - 50;
  t.box_height = content.h + 40;
  // Each side is decided separately: the width is 50 short and grows to the content, while the
  // height has 40 to spare and stays.
  sync_textbox_attached_rect(t);
  EXPECT_EQ(t.rect_w, content.w);
  EXPECT_EQ(t.rect_h, content.h + 40);
}

TEST(TextboxBorderTest, WithoutABoxTheRectangleFollowsTheContentAndTheCornersAreCached) {
  EditorObject t = bordered_textbox();
  t.box_width = 0;
  t.box_height = 0;
  // No sync is called in this test, so the corners checked below must have been filled in by
  // measuring. Reading them before this call would show stale values.
  const CenteredBox box = textbox_border_box(t);
  const Size2 content = textbox_content_size(t);
  EXPECT_EQ(box, (CenteredBox{300, 200, content.w, content.h}));
  EXPECT_NEAR(t.rect_x0, 300 - content.w / 2, 1e-9);
  EXPECT_NEAR(t.rect_y1, 200 + content.h / 2, 1e-9);
  EXPECT_EQ(object_aabb(t), (Aabb{300 - content.w / 2, 200 - content.h / 2, 300 + content.w / 2, 200 + content.h / 2}));
}

TEST(TextboxBorderTest, FitContentFlagFitsTightly) {
  EditorObject t = bordered_textbox();
  t.box_width = 999;
  t.box_height = 999;
  // FitContent overrides the stored 999 by 999 box, which the default fit would have kept.
  sync_textbox_attached_rect(t, BoxFit::FitContent);
  EXPECT_EQ(t.rect_w, textbox_content_size(t).w);
}

struct StrokeCase {
  double rect_width;
  double border_width;
  double expected;
};
class TextboxStrokeTest : public ::testing::TestWithParam<StrokeCase> {};
TEST_P(TextboxStrokeTest, StrokeSharedByBothFields) {
  EditorObject t = bordered_textbox();
  t.rect_width = GetParam().rect_width;
  t.border_width = GetParam().border_width;
  apply_textbox_border_padding(t);
  // Both fields end up equal to the larger of the two, with a minimum of 1: 0.2 and 0.5 give 1,
  // and 4 and 1 give 4. When both are zero the stroke becomes 2 instead of 1.
  EXPECT_EQ(t.rect_width, GetParam().expected);
  EXPECT_EQ(t.border_width, GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Strokes, TextboxStrokeTest,
                         ::testing::Values(StrokeCase{0, 3, 3}, StrokeCase{0, 0, 2}, StrokeCase{0.2, 0.5, 1},
                                           StrokeCase{4, 1, 4}));

TEST(TextboxBorderTest, BadPadsAreRepairedBeforeMeasuringSoEveryCallGivesOneBox) {
  EditorObject t = bordered_textbox();
  t.pad_left = -5;
  t.pad_top = NAN;
  const Size2 ink = textbox_ink_size(t);
  sync_textbox_attached_rect(t);
  // The sync writes the repaired value back to the object. This differs from textbox_content_size,
  // which just counts a negative pad as zero.
  EXPECT_EQ(t.pad_left, 20);
  EXPECT_EQ(t.pad_top, 20);
  EXPECT_EQ(t.rect_w, ink.w + 20 + 10);  // measured with the repaired pad the first time already
  const double first_w = t.rect_w;
  const double first_h = t.rect_h;
  // A second sync must change nothing. Had the first one measured the pad of -5 as zero, it would
  // have given ink.w + 10 and this one ink.w + 30, so the box would jump on an unrelated refresh.
  sync_textbox_attached_rect(t);
  EXPECT_EQ(t.rect_w, first_w);
  EXPECT_EQ(t.rect_h, first_h);
}

TEST(TextboxBorderTest, NothingHappensWithoutABorder) {
  EditorObject t = bordered_textbox();
  t.border = false;
  // The odd width of 7 is a marker: either call would overwrite it if it ignored the border flag.
  t.rect_w = 7;
  apply_textbox_border_padding(t);
  sync_textbox_attached_rect(t);
  EXPECT_EQ(t.rect_w, 7);
}

// ---- refresh ------------------------------------------------------------------------------------------------

TEST(RefreshGeometryTest, EachKindReDerivesItsFieldsAndMarksTheBake) {
  EditorObject line = of_kind(model::KIND_LINE);
  line.x0 = 0;
  line.y0 = 0;
  line.x1 = 30;
  line.y1 = 40;
  refresh_object_geometry(&line);
  EXPECT_NEAR(line.line_length, 50, 1e-9);
  // Looking the mark up with at() throws when it is absent, so the test also fails if the refresh
  // never sets it.
  EXPECT_EQ(line.extras.at(std::string(BAKE_DIRTY_MARK)), true);

  EditorObject list = of_kind(model::KIND_LIST);
  list.list_w = 10;
  // A width of 10 is too small for the list, and the refresh writes the widened value back into
  // list_w.
  refresh_object_geometry(&list);
  EXPECT_GT(list.list_w, 10);

  EditorObject rect = of_kind(model::KIND_RECTANGLE);
  rect.x = 100;
  rect.y = 100;
  rect.rect_w = 20;
  rect.rect_h = 10;
  refresh_object_geometry(&rect);
  EXPECT_NEAR(rect.rect_x0, 90, 1e-9);
  EXPECT_NEAR(rect.rect_y1, 105, 1e-9);

  EditorObject text = bordered_textbox();
  text.box_width = 900;
  text.box_height = 300;
  // The default fit keeps the roomy 900 wide box; the FitContent call below then shrinks the same
  // object to its text.
  refresh_object_geometry(&text);
  EXPECT_EQ(text.rect_w, 900);
  refresh_object_geometry(&text, BoxFit::FitContent);
  EXPECT_LT(text.rect_w, 900);

  refresh_object_geometry(nullptr);  // nothing to do, and no crash
}

// ---- centres, groups and the marquee --------------------------------------------------------------------------

TEST(ObjectCenterTest, LineMidpointTriangleCentroidOtherwisePosition) {
  EditorObject line = of_kind(model::KIND_LINE);
  line.x0 = 0;
  line.y0 = 10;
  line.x1 = 20;
  line.y1 = 30;
  EXPECT_EQ(object_center_xy(line), (Point2{10, 20}));
  EditorObject tri = of_kind(model::KIND_TRIANGLE);
  tri.tx0 = 0;
  tri.ty0 = 0;
  tri.tx1 = 30;
  tri.ty1 = 0;
  tri.tx2 = 0;
  tri.ty2 = 90;
  // The centroid is the mean of the corners, (30 / 3, 90 / 3). The middle of the bounding box
  // would be (15, 45) instead.
  EXPECT_EQ(object_center_xy(tri), (Point2{10, 30}));
  EditorObject rect = of_kind(model::KIND_RECTANGLE);
  rect.x = 5;
  rect.y = 6;
  EXPECT_EQ(object_center_xy(rect), (Point2{5, 6}));
}

TEST(GroupAabbTest, UnionSkipsNullsAndTheCentreIsTheMiddleOfTheExtremes) {
  EditorObject a = of_kind(model::KIND_RECTANGLE);
  a.x = 0;
  a.y = 0;
  a.rect_w = 20;
  a.rect_h = 20;
  EditorObject b = a;
  b.x = 100;
  b.y = 10;
  EditorObject c = a;
  c.x = 110;
  c.y = 0;
  std::vector<EditorObject*> group = {&a, nullptr, &b, &c};
  // The boxes span x -10..10, 90..110 and 100..120, and y -10..10, 0..20 and -10..10. The extremes
  // give the union, whose middle is (55, 5).
  EXPECT_EQ(group_aabb(group), (Aabb{-10, -10, 120, 20}));
  EXPECT_EQ(group_aabb_center(group), (Point2{55, 5}));  // not the mean of the centres (70, 3.3)
  std::vector<EditorObject*> none = {nullptr};
  // A group with nothing to measure gives no value, not a zero box that could be mistaken for one
  // at the origin.
  EXPECT_FALSE(group_aabb(none).has_value());
  EXPECT_FALSE(group_aabb_center(none).has_value());
}

TEST(GroupAabbTest, ObjectsWithoutFiniteBoundsAreSkipped) {
  EditorObject a = of_kind(model::KIND_RECTANGLE);
  a.x = 0;
  a.y = 0;
  a.rect_w = 20;
  a.rect_h = 20;
  EditorObject broken = a;
  broken.x = NAN;
  // The broken object comes first on purpose: a union started from its NaN bounds could stay NaN
  // whatever followed.
  std::vector<EditorObject*> group = {&broken, &a};
  EXPECT_EQ(group_aabb(group), (Aabb{-10, -10, 10, 10}));
}

TEST(MarqueeTest, TouchingEdgesSelectAndAGapDoesNot) {
  EditorObject r = of_kind(model::KIND_RECTANGLE);
  r.x = 100;
  r.y = 100;
  r.rect_w = 20;
  r.rect_h = 20;  // 90..110
  // Shared edges count as a hit on both sides, and the next case touches at the single corner (90,
  // 90). Point picking differs, as it leaves out the right and bottom edges.
  EXPECT_TRUE(marquee_selects_object(110, 0, 200, 200, r));
  EXPECT_TRUE(marquee_selects_object(0, 0, 90, 90, r));
  EXPECT_FALSE(marquee_selects_object(110.01, 0, 200, 200, r));
  EXPECT_TRUE(marquee_selects_object(95, 95, 96, 96, r));  // a box inside the object
  EXPECT_TRUE(marquee_selects_object(0, 0, 500, 500, r));
}

// ---- snapshots and moves ----------------------------------------------------------------------------------------

TEST(PoseDeltaTest, RectangleMoveRestoresTheSnapshotSizeAndRotation) {
  EditorObject r = of_kind(model::KIND_RECTANGLE);
  r.x = 100;
  r.y = 100;
  r.rect_w = 40;
  r.rect_h = 20;
  r.rotation = 30.4;
  const PoseSnapshot snap = object_pos_snapshot(r);
  EXPECT_EQ(snap.kind, "rectangle");
  // These changes come after the snapshot and must be undone by the move. The rotation returns to
  // the stored 30.4 and is then snapped to 30.
  r.rect_w = 500;
  r.rotation = 90;
  apply_object_delta(r, snap, 10.5, -3.5);
  EXPECT_EQ(r.x, 110);  // 110.5 to even
  EXPECT_EQ(r.y, 96);   // 96.5 to even
  EXPECT_EQ(r.rect_w, 40);
  EXPECT_EQ(r.rotation, 30);
}

TEST(PoseDeltaTest, TextboxMoveSnapsItsPresentRotationAndMovesItsRectangle) {
  EditorObject t = bordered_textbox();
  t.rotation = 12;
  sync_textbox_attached_rect(t);
  const double w = t.rect_w;
  const PoseSnapshot snap = object_pos_snapshot(t);
  // A textbox keeps its present rotation, so 44.6 snaps to 45 and the snapshot's 12 is not
  // restored, unlike a rectangle.
  t.rotation = 44.6;
  apply_object_delta(t, snap, 20, 0);
  EXPECT_EQ(t.x, 320);
  EXPECT_EQ(t.rotation, 45);
  EXPECT_EQ(t.rect_w, w);
  // The corners follow the move.
  EditorObject moved = t;
  // Deriving the corners again on a copy shows what they should be. Corners left stale by the move
  // would be 20 off.
  model::rectangle_sync_from_center(moved);
  EXPECT_NEAR(t.rect_x0, moved.rect_x0, 1e-9);
}

TEST(PoseDeltaTest, LineAndTriangleMoveEveryPointFromTheSnapshot) {
  EditorObject line = of_kind(model::KIND_LINE);
  line.x0 = 0;
  line.y0 = 0;
  line.x1 = 10;
  line.y1 = 0;
  const PoseSnapshot ls = object_pos_snapshot(line);
  // The stray 999 must have no effect, since the delta is added to the snapshot: 0 + 2.5 snaps to
  // 2, and the other end's 12.5 snaps to 12.
  line.x0 = 999;
  apply_object_delta(line, ls, 2.5, 1.2);
  EXPECT_EQ(line.x0, 2);
  EXPECT_EQ(line.y0, 1);
  EXPECT_EQ(line.x1, 12);
  EXPECT_NEAR(line.line_length, 10, 1e-9);

  EditorObject tri = of_kind(model::KIND_TRIANGLE);
  const PoseSnapshot ts = object_pos_snapshot(tri);
  apply_object_delta(tri, ts, -400, 0);
  // The triangle keeps its default corners, so these figures rest on the model's defaults: x of
  // 400 and 600 less 400, and an unmoved y of 350.
  EXPECT_EQ(tri.tx0, 0);
  EXPECT_EQ(tri.tx1, 200);
  EXPECT_EQ(tri.ty2, 350);
}

TEST(PoseDeltaTest, ListMoveKeepsItsSnapshotSizeWithDefaults) {
  EditorObject list = of_kind(model::KIND_LIST);
  list.x = 10;
  list.y = 10;
  list.list_w = 0;
  list.list_h = 300;
  const PoseSnapshot snap = object_pos_snapshot(list);
  // The snapshot stores the resolved width, not the raw 0, so the move writes a real size into
  // both the list and the rectangle fields.
  EXPECT_EQ(snap.list_w, 480);
  EXPECT_EQ(snap.list_h, 300);
  apply_object_delta(list, snap, 5, 5);
  EXPECT_EQ(list.x, 15);
  EXPECT_EQ(list.list_w, 480);
  EXPECT_EQ(list.rect_w, 480);
  EXPECT_EQ(list.rect_h, 300);
}

TEST(PoseDeltaTest, AnEmptySnapshotKindFallsBackToTheObjectKind) {
  EditorObject r = of_kind(model::KIND_RECTANGLE);
  r.rect_w = 40;
  PoseSnapshot snap;  // rect_w and rotation absent: the object's own are kept
  snap.x = 50;
  snap.y = 60;
  // Even a zero delta moves the object, because the position is taken from the snapshot.
  apply_object_delta(r, snap, 0, 0);
  EXPECT_EQ(r.x, 50);
  EXPECT_EQ(r.rect_w, 40);
}

}  // namespace
}  // namespace morlo::scene
