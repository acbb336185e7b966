// Knob rotation with snapping, corner resize of the drag set, cancel to the press pose, body-drag
// arming and the marquee's click, box and additive cases.
#include "designer/interaction/drags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "designer/actions/tests/fixture.h"
#include "designer/model/geometry.h"
#include "designer/actions/conventions.h"
#include "designer/scene/resize_gizmo.h"
#include "designer/scene/rotate_gizmo.h"
#include "designer/sprites/dirty.h"

namespace morlo::interaction {
namespace {

using actions::KeySet;
using actions::testing::Project;
using model::EditorObject;

// The cursor at `deg` (y up) on a circle of radius 100 around (cx, cy).
model::Point2 at_angle(double cx, double cy, double deg) {
  // The sine is subtracted because screen y grows downwards: 90 degrees around (500, 500) gives
  // (500, 400), straight above the centre.
  const double r = deg * M_PI / 180.0;
  return {cx + 100.0 * std::cos(r), cy - 100.0 * std::sin(r)};
}

// start is the object's rotation at the press and turn the mouse angle reached; inc and range are
// the snap settings, all in degrees.
struct SnapCase {
  double start, turn, inc, range, expected;
};
class KnobSnap : public ::testing::TestWithParam<SnapCase> {};
// The press at (600, 500) lies at angle 0 from the centre, so turn is also the change in mouse
// angle. The change is added to the start rotation, and the sum is what snaps.
TEST_P(KnobSnap, SnapsEachObjectsOwnAngle) {
  const SnapCase c = GetParam();
  Project p;
  EditorObject& r = p.rect("R", 500, 500, 80, 40);
  r.rotation = c.start;
  // The rotation was written straight into the field, so the rectangle's derived geometry has to
  // be synced before a drag reads it.
  model::rectangle_sync_from_center(r);
  p.settings.default_rotate_snap_inc = c.inc;
  p.settings.default_rotate_snap_range = c.range;
  actions::select_objects(p.model, p.session, std::vector{Project::key(r)});
  ASSERT_TRUE(begin_rotate_drag(p.model, p.settings, p.session, 600, 500, Project::key(r)));
  const model::Point2 m = at_angle(500, 500, c.turn);
  ASSERT_TRUE(update_rotate_drag(p.model, p.settings, p.session, m.x, m.y));
  EXPECT_NEAR(r.rotation, c.expected, 1e-6);
  EXPECT_TRUE(p.session.rotate_moved);
}
// 42 is 3 from 45 and snaps, 38 is 7 away and does not. Starting at 10, 42 gives 52, which stays;
// snapping the change instead would give 55. An increment or range of 0 turns snapping off. -50
// reads as 310 and is exactly 5 from 315, so the range includes its edge.
INSTANTIATE_TEST_SUITE_P(Table, KnobSnap,
                         ::testing::Values(SnapCase{0, 42, 45, 5, 45}, SnapCase{0, 38, 45, 5, 38},
                                           SnapCase{10, 42, 45, 5, 52}, SnapCase{0, 42, 0, 5, 42},
                                           SnapCase{0, 42, 45, 0, 42}, SnapCase{0, 190, 45, 0, 190},
                                           SnapCase{0, -50, 45, 5, 315}));

// Both turn by 42. A reaches 42 and snaps to 45, while B reaches 52 and stays there. Had B
// followed A's snapped change, it would have ended at 55.
TEST(KnobRotate, EveryMemberTurnsByTheSameChangeAndSnapsAlone) {
  Project p;
  // The reference to A is used after B has been added, so the tests depend on objects keeping
  // their address when the project grows.
  EditorObject& a = p.rect("A", 300, 300);
  EditorObject& b = p.rect("B", 700, 700);
  b.rotation = 10;
  model::rectangle_sync_from_center(b);
  actions::select_objects(p.model, p.session, std::vector{Project::key(a), Project::key(b)}, {.primary = Project::key(a)});
  ASSERT_TRUE(begin_rotate_drag(p.model, p.settings, p.session, 400, 300, Project::key(a)));
  const model::Point2 m = at_angle(300, 300, 42);
  update_rotate_drag(p.model, p.settings, p.session, m.x, m.y);
  EXPECT_NEAR(a.rotation, 45, 1e-9);
  EXPECT_NEAR(b.rotation, 52, 1e-6);
  EXPECT_EQ(b.x, 700.0) << "each turns about its own centre";
}

TEST(KnobRotate, ChangeOfMouseAngleFoldsPast180) {
  // A line turns its points, so +190 and -170 would only differ if the change were not folded.
  Project p;
  EditorObject& l = model::append_object(p.state(), EditorObject{.name = "L", .kind = std::string(model::KIND_LINE)});
  l.x0 = 450, l.y0 = 500, l.x1 = 550, l.y1 = 500;
  model::line_sync_from_endpoints(l);
  // With range 0 nothing snaps, so the angle read at the end is the one the drag produced.
  p.settings.default_rotate_snap_range = 0;
  actions::select_objects(p.model, p.session, std::vector{Project::key(l)});
  ASSERT_TRUE(begin_rotate_drag(p.model, p.settings, p.session, 600, 500, Project::key(l)));
  const model::Point2 m = at_angle(500, 500, 190);
  update_rotate_drag(p.model, p.settings, p.session, m.x, m.y);
  // A turn of 190 folds to -170, which puts the endpoints in the same place, and the angle is
  // reported as 190. The centre staying at x = 500 shows that the line turned about its middle.
  EXPECT_NEAR(scene::object_absolute_angle_deg(l), 190, 1e-6);
  EXPECT_NEAR(l.x, 500, 1e-9);
}

TEST(KnobRotate, PressAndReleaseInPlaceMarksNothingAtTheRelease) {
  Project p;
  EditorObject& r = p.rect("R", 500, 500);
  actions::select_objects(p.model, p.session, std::vector{Project::key(r)});
  ASSERT_TRUE(begin_rotate_drag(p.model, p.settings, p.session, 600, 500, Project::key(r)));
  // A shift of 0.1 at distance 100 is about 0.06 degrees, too little to count as a move, so the
  // rotation stays exactly 0.
  update_rotate_drag(p.model, p.settings, p.session, 600, 500.1);
  EXPECT_FALSE(p.session.rotate_moved);
  // The marks are cleared after the update so that the check below sees only what the release
  // adds. The second end returns false because the drag is already over.
  sprites::clear_dirty(p.session);
  EXPECT_TRUE(end_rotate_drag(p.session));
  EXPECT_TRUE(p.session.dirty.empty());
  EXPECT_FALSE(p.session.rotate_active);
  EXPECT_EQ(r.rotation, 0.0);
  EXPECT_FALSE(end_rotate_drag(p.session));
}

TEST(KnobRotate, CancelRestoresThePressPoseExactly) {
  Project p;
  EditorObject& r = p.rect("R", 500, 500, 80, 40);
  r.rotation = 20;
  model::rectangle_sync_from_center(r);
  EditorObject& l = model::append_object(p.state(), EditorObject{.name = "L", .kind = std::string(model::KIND_LINE)});
  l.x0 = 100, l.y0 = 100, l.x1 = 200, l.y1 = 150;
  model::line_sync_from_endpoints(l);
  // These are copies, since r and l refer to the live objects that the drag changes.
  const EditorObject r0 = r, l0 = l;
  actions::select_objects(p.model, p.session, std::vector{Project::key(r), Project::key(l)}, {.primary = Project::key(r)});
  ASSERT_TRUE(begin_rotate_drag(p.model, p.settings, p.session, 600, 500, Project::key(r)));
  // Several updates are made so that rounding errors would show if cancel turned the objects back.
  // The exact comparisons below hold only if the saved press values are restored.
  for (double d : {10.0, 70.0, 133.0}) {
    const model::Point2 m = at_angle(500, 500, d);
    update_rotate_drag(p.model, p.settings, p.session, m.x, m.y);
  }
  ASSERT_TRUE(cancel_rotate_drag(p.model, p.session));
  EXPECT_EQ(std::tuple(r.x, r.y, r.rect_w, r.rect_h, r.rotation), std::tuple(r0.x, r0.y, r0.rect_w, r0.rect_h, r0.rotation));
  EXPECT_EQ(std::tuple(l.x0, l.y0, l.x1, l.y1), std::tuple(l0.x0, l0.y0, l0.x1, l0.y1));
  EXPECT_FALSE(cancel_rotate_drag(p.model, p.session));
}

TEST(KnobRotate, UnresolvedPressArmsNothing) {
  Project p;
  // The key has the usual form, kind and name joined by \x1f, but no such object exists. The begin
  // fails, and the update then has no drag to work on.
  EXPECT_FALSE(begin_rotate_drag(p.model, p.settings, p.session, 0, 0, "rectangle\x1fNone"));
  EXPECT_FALSE(p.session.rotate_active);
  EXPECT_FALSE(update_rotate_drag(p.model, p.settings, p.session, 1, 1));
}

TEST(KnobHit, OnlyThePrimarysKnob) {
  Project p;
  EditorObject& r = p.rect("R", 500, 500);
  // Without a selection there is no primary object, so even its centre gives no hit. Once
  // selected, the knob's own position hits and a point 40 to the side misses.
  EXPECT_FALSE(rotation_knob_hit(p.model, p.session, 500, 500).has_value());
  actions::select_objects(p.model, p.session, std::vector{Project::key(r)});
  const scene::RotationHandleGeom g = scene::rotation_handle_geom(r);
  EXPECT_EQ(rotation_knob_hit(p.model, p.session, g.knob.x, g.knob.y).value_or(""), Project::key(r));
  EXPECT_FALSE(rotation_knob_hit(p.model, p.session, g.knob.x + 40, g.knob.y).has_value());
}

// Corner index -> the opposite corner stays put when the dragged one moves outward.
class CornerResize : public ::testing::TestWithParam<int> {};
TEST_P(CornerResize, OppositeCornerStaysFixed) {
  const int corner = GetParam();
  Project p;
  EditorObject& r = p.rect("R", 500, 500, 100, 50);
  actions::select_objects(p.model, p.session, std::vector{Project::key(r)});
  const auto before = model::rectangle_world_corners(r);
  // The corners run around the rectangle, so the opposite one is two further on: 0 pairs with 2,
  // and 3 with 1.
  const int opposite = (corner + 2) % 4;
  const model::Point2 grab = before[corner];
  // The offset points away from the centre on each axis. The corner at (450, 475) moves by (-30,
  // -20), so the size grows from 100 by 50 to 130 by 70 for each of the four corners.
  const double ox = grab.x < 500 ? -30 : 30, oy = grab.y < 500 ? -20 : 20;
  ASSERT_TRUE(begin_resize_drag(p.model, p.session, grab.x, grab.y, Project::key(r), corner));
  ASSERT_TRUE(update_resize_drag(p.model, p.session, grab.x + ox, grab.y + oy));
  const auto after = model::rectangle_world_corners(r);
  EXPECT_NEAR(after[opposite].x, before[opposite].x, 1e-6);
  EXPECT_NEAR(after[opposite].y, before[opposite].y, 1e-6);
  EXPECT_NEAR(r.rect_w, 130, 1e-6);
  EXPECT_NEAR(r.rect_h, 70, 1e-6);
}
INSTANTIATE_TEST_SUITE_P(Corners, CornerResize, ::testing::Values(0, 1, 2, 3));

// Moving A's corner from (350, 325) to (400, 350) makes it 150 by 75, a factor of 1.5. B gets the
// same factor and becomes 300 by 150 without moving its centre.
TEST(Resize, OtherMembersScaleAboutTheirOwnCentre) {
  Project p;
  EditorObject& a = p.rect("A", 300, 300, 100, 50);
  EditorObject& b = p.rect("B", 800, 800, 200, 100);
  actions::select_objects(p.model, p.session, std::vector{Project::key(a), Project::key(b)}, {.primary = Project::key(a)});
  ASSERT_TRUE(begin_resize_drag(p.model, p.session, 350, 325, Project::key(a), 2));
  update_resize_drag(p.model, p.session, 400, 350);
  EXPECT_NEAR(a.rect_w, 150, 1e-6);
  EXPECT_NEAR(b.rect_w, 300, 1e-6);
  EXPECT_NEAR(b.rect_h, 150, 1e-6);
  EXPECT_EQ(std::tuple(b.x, b.y), std::tuple(800.0, 800.0));
}

TEST(Resize, CancelRestoresSizeAndPoseExactly) {
  Project p;
  // Fractional values make any rounding in the restore visible to the exact comparison below.
  EditorObject& a = p.rect("A", 300.25, 300, 100.5, 50);
  EditorObject& b = p.rect("B", 800, 800, 200, 100);
  const EditorObject a0 = a, b0 = b;
  actions::select_objects(p.model, p.session, std::vector{Project::key(a), Project::key(b)}, {.primary = Project::key(a)});
  ASSERT_TRUE(begin_resize_drag(p.model, p.session, 350, 325, Project::key(a), 2));
  // One update grows the objects and the next shrinks them, so cancel has to undo the whole drag
  // and not just its last step.
  update_resize_drag(p.model, p.session, 420, 390);
  update_resize_drag(p.model, p.session, 310, 301);
  ASSERT_TRUE(cancel_resize_drag(p.model, p.session));
  for (auto [o, o0] : {std::pair{&a, &a0}, std::pair{&b, &b0}}) {
    EXPECT_EQ(std::tuple(o->x, o->y, o->rect_w, o->rect_h, o->rotation),
              std::tuple(o0->x, o0->y, o0->rect_w, o0->rect_h, o0->rotation));
  }
  EXPECT_FALSE(p.session.resize_active);
}

TEST(Resize, ReleaseWithoutUpdateMarksNothing) {
  Project p;
  EditorObject& a = p.rect("A", 300, 300);
  actions::select_objects(p.model, p.session, std::vector{Project::key(a)});
  // The press at (0, 0) is far from the object and still arms the drag: begin goes by the key and
  // the corner it is given, not by a hit test.
  ASSERT_TRUE(begin_resize_drag(p.model, p.session, 0, 0, Project::key(a), 0));
  sprites::clear_dirty(p.session);
  EXPECT_TRUE(end_resize_drag(p.session));
  EXPECT_TRUE(p.session.dirty.empty());
}

// Walks from marquee to rotate, resize and body drag without ending any of them, and checks after
// each begin that the previous gesture's flag is off. Two active gestures would both react to the
// same mouse move.
TEST(Gestures, ArmingOneEndsTheOthers) {
  Project p;
  EditorObject& a = p.rect("A", 300, 300);
  actions::select_objects(p.model, p.session, std::vector{Project::key(a)});
  begin_marquee(p.session, 10, 10);
  ASSERT_TRUE(begin_rotate_drag(p.model, p.settings, p.session, 400, 300, Project::key(a)));
  EXPECT_FALSE(p.session.marquee_active);
  ASSERT_TRUE(begin_resize_drag(p.model, p.session, 0, 0, Project::key(a), 0));
  EXPECT_FALSE(p.session.rotate_active);
  begin_object_drag(p.model, p.session, 300, 300);
  EXPECT_FALSE(p.session.resize_active);
  EXPECT_TRUE(p.session.drag_active);
  EXPECT_EQ(p.session.drag_origins.size(), 1u);
}

TEST(BodyDrag, WidensToTheBindGroupAndLogs) {
  Project p;
  EditorObject& a = p.rect("A", 300, 300);
  EditorObject& b = p.rect("B", 400, 300);
  a.bind_group = b.bind_group = "bind_1";
  // Only A is put in the selection, by writing the fields directly. B can then get in only through
  // begin_object_drag, which has to widen the set to the bind group.
  p.session.multi_objects = {Project::key(a)};
  p.model.selected_object = Project::key(a);
  ::testing::internal::CaptureStdout();
  begin_object_drag(p.model, p.session, 300, 300);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "[drag] begin 2 objects: ['rectangle\\x1fA', 'rectangle\\x1fB']\n");
  EXPECT_EQ(p.session.multi_objects, (KeySet{Project::key(a), Project::key(b)}));
}

// The three squares overlap, each shifted by 10: A covers 450 to 550 on both axes, B 460 to 560
// and C 470 to 570. C is added last and is therefore on top.
struct MarqueeFixture : ::testing::Test {
  Project p;
  std::string a, b, c;
  void SetUp() override {
    a = Project::key(p.rect("A", 500, 500, 100, 100));
    b = Project::key(p.rect("B", 510, 510, 100, 100));
    c = Project::key(p.rect("C", 520, 520, 100, 100));
  }
  // Runs a whole marquee and returns what the release printed. Capture starts after the update, so
  // tests can compare the text exactly without output from the earlier steps.
  std::string end(double x0, double y0, double x1, double y1, bool additive = false, int mods = 0) {
    begin_marquee(p.session, x0, y0, additive);
    update_marquee(p.session, x1, y1);
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(end_marquee(p.model, p.session, x1, y1, mods));
    return ::testing::internal::GetCapturedStdout();
  }
};

TEST_F(MarqueeFixture, ShortReleaseSelectsTheWholeStackTopmostPrimary) {
  // The release is only 3 away on each axis, so it counts as a click. The point lies inside all
  // three squares, and the last one added becomes primary.
  const std::string log = end(515, 515, 518, 518);
  EXPECT_EQ(p.session.multi_objects, (KeySet{a, b, c}));
  EXPECT_EQ(p.model.selected_object.value_or(""), c);
  EXPECT_NE(log.find("[marquee] click-select 3 under cursor"), std::string::npos) << log;
}

TEST_F(MarqueeFixture, ShortReleaseOnEmptySceneClears) {
  actions::select_objects(p.model, p.session, std::vector{a});
  EXPECT_EQ(end(100, 100, 102, 101), "[marquee] clear\n");
  EXPECT_TRUE(p.session.multi_objects.empty());
  EXPECT_FALSE(p.model.selected_object.has_value());
}

TEST_F(MarqueeFixture, BoxIsClampedToTheScene) {
  p.rect("D", 1450, 200, 20, 20);
  // The release at x = 1700 is cut to the scene edge at 1500, as the logged box shows. D spans
  // 1440 to 1460 and is the only object inside.
  const std::string log = end(1400, 100, 1700, 300);
  EXPECT_NE(log.find("[marquee] box=(1400,100)-(1500,300) hits=1 multi=['rectangle\\x1fD']"), std::string::npos)
      << log;
}

TEST_F(MarqueeFixture, EmptyBoxClears) {
  actions::select_objects(p.model, p.session, std::vector{a});
  EXPECT_EQ(end(1000, 1000, 1100, 1100), "[marquee] empty clear\n");
  EXPECT_TRUE(p.session.multi_objects.empty());
}

TEST_F(MarqueeFixture, ObjectUnderTheReleaseCountsOnceAndIsPrimary) {
  const std::string d = Project::key(p.rect("D", 300, 300, 20, 20));
  // The release at (455, 455) lies in A but not in B, which starts at 460. A is both in the box
  // and under the cursor yet counts once, and it becomes primary although D was added later.
  const std::string log = end(100, 100, 455, 455);
  EXPECT_NE(log.find("hits=2 multi=['rectangle\\x1fA', 'rectangle\\x1fD']"), std::string::npos) << log;
  EXPECT_EQ(p.model.selected_object.value_or(""), a);
  EXPECT_TRUE(p.session.multi_objects.contains(d));
}

TEST_F(MarqueeFixture, AdditiveOnlyWithShiftAtTheRelease) {
  const std::string d = Project::key(p.rect("D", 1200, 1200, 20, 20));
  actions::select_objects(p.model, p.session, std::vector{d});
  end(400, 400, 460, 460);  // an Alt drag from an object, no Shift
  EXPECT_FALSE(p.session.multi_objects.contains(d));
  // D is selected again because the first marquee dropped it. Both runs begin with additive off,
  // so the modifiers passed at the release make the difference.
  actions::select_objects(p.model, p.session, std::vector{d});
  end(400, 400, 460, 460, false, actions::MOD_SHIFT | actions::MOD_ALT);
  EXPECT_TRUE(p.session.multi_objects.contains(d));
  EXPECT_TRUE(p.session.multi_objects.contains(a));
}

TEST_F(MarqueeFixture, AReplacedVisibleListDecidesWhatIsPickedAndTheTopmost) {
  // Replacing the function hands back the one in place, which the new one calls to get the normal
  // list before changing it.
  model::VisibleObjectsOp previous = p.model.replace_visible_objects(nullptr);
  p.model.replace_visible_objects([previous, this](EditorModel& m) {
    std::vector<EditorObject*> shown = previous(m);
    std::erase(shown, actions::resolve_obj(m, b));
    std::reverse(shown.begin(), shown.end());
    // The null entry checks that the marquee skips gaps in the list. B is left out of the list but
    // still exists in the model, so finding it selected would mean the list had been bypassed.
    shown.insert(shown.begin() + 1, nullptr);
    return shown;  // C, null, A
  });
  end(400, 400, 540, 540);
  EXPECT_EQ(p.session.multi_objects, (KeySet{a, c}));
  EXPECT_EQ(p.model.selected_object.value_or(""), a);  // last in the list under the release
}

TEST(Marquee, InactiveGivesFalse) {
  Project p;
  EXPECT_FALSE(update_marquee(p.session, 1, 1));
  EXPECT_FALSE(end_marquee(p.model, p.session, 1, 1));
}

}  // namespace
}  // namespace morlo::interaction
