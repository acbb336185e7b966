// shared_engine/tests/triangle_batch_test.cpp — triangle corners, fillets, winding, shells, fades,
// borders and the triangle batch's limits, checked on the built vertex arrays.
#include "shared_engine/triangle_batch.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "shared_engine/tests/batch_test_util.h"

namespace morlo::engine {
namespace {

using testing::bounds_of;
using testing::coverage_at;
using testing::FakeMapped;
using testing::signed_area;
using testing::total_area;
using testing::triangles_of;

// Checks the geometry, colours and limits of triangle shells by building them on the CPU and
// measuring the resulting vertices. A TriangleInstance turns one of three corner forms into
// corners, then into an outline with optional fillets; TriangleBatch collects instances and gives
// back filled triangles through build_vertex_array or upload, and borders through
// collect_border_lines. Vertices come in threes, one group per triangle, with the base shell
// before its layers. Areas, coverage counts and colours can therefore be checked directly, with no
// device.
constexpr double PI = std::numbers::pi;

TriangleInstance by_points(Vec3 a, Vec3 b, Vec3 c) {
  return {.color = {0.9, 0.1, 0.1}, .points = std::array<Vec3, 3>{a, b, c}};
}

// An equilateral triangle of side 30, pointing up on screen.
TriangleInstance equilateral() {
  const double h = 30 * std::sqrt(3.0) / 2;
  return by_points({0, 0}, {30, 0}, {15, -h});
}

void expect_near(const Vec3& got, const Vec3& want, double tol = 1e-9) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

// Returns the message of the BatchError raised by corners(), or an empty string when the form is
// accepted, so that a test can compare the exact text.
std::string corner_error(const TriangleInstance& tri) {
  try {
    tri.corners();
  } catch (const BatchError& e) {
    return e.what();
  }
  return "";
}

// ---- corners -------------------------------------------------------------------------------------------

TEST(TriangleInstanceTest, PolarCornersTurnWithRotation) {
  // Each corner lies at angle + rotation_z: 0 + 90 degrees with length 10 gives (0, 10), and 120 +
  // 90 = 210 degrees gives (-8.66, -5).
  TriangleInstance tri{.center = Vec3{0, 0}, .rotation_z = PI / 2,
                       .angles = std::array<double, 3>{0, 2 * PI / 3, 4 * PI / 3},
                       .lengths = std::array<double, 3>{10, 10, 10}};
  const auto c = tri.corners();
  expect_near(c[0], {0, 10, 0});
  expect_near(c[1], {-8.660254037844386, -5, 0});
  expect_near(c[2], {8.660254037844386, -5, 0});
}

TEST(TriangleInstanceTest, RelativePointsAreTurnedAboutTheCentre) {
  // Only x and y turn: (10, 0) becomes (0, 10), which lands on (100, 60). The z offset is just
  // added to the centre's, 2 + 1 = 3.
  TriangleInstance tri{.center = Vec3{100, 50, 2}, .rel_points = std::array<Vec3, 3>{Vec3{10, 0}, Vec3{0, 10}, Vec3{0, 0, 1}},
                       .rotation_z = PI / 2};
  const auto c = tri.corners();
  expect_near(c[0], {100, 60, 2});
  expect_near(c[1], {90, 50, 2});
  expect_near(c[2], {100, 50, 3});
}

TEST(TriangleInstanceTest, PointsWinOverTheOtherForms) {
  TriangleInstance tri = by_points({1, 2}, {3, 4}, {5, 6});
  tri.center = Vec3{100, 100};
  // If the centre and these zero offsets were used, the last corner would come out at (100, 100).
  tri.rel_points = std::array<Vec3, 3>{};
  expect_near(tri.corners()[2], {5, 6, 0});
}

TEST(TriangleInstanceTest, IncompleteFormsAreRefused) {
  EXPECT_EQ(corner_error(TriangleInstance{}), "Triangle needs points, or center+rel_points, or center+angles+lengths");
  EXPECT_EQ(corner_error(TriangleInstance{.center = Vec3{1, 1}}),
            "Triangle needs points, or center+rel_points, or center+angles+lengths");
  EXPECT_EQ(corner_error(TriangleInstance{.center = Vec3{1, 1}, .angles = std::array<double, 3>{0, 1, 2}}),
            "angles and lengths must each have 3 values");
  EXPECT_EQ(corner_error(TriangleInstance{.rel_points = std::array<Vec3, 3>{}}),
            "Triangle needs points, or center+rel_points, or center+angles+lengths");
}

TEST(TriangleInstanceTest, ShellsScaleAboutTheCentroidWithoutClamping) {
  TriangleInstance tri = by_points({0, 0}, {30, 0}, {0, 30});
  // The centroid is (10, 10) and each corner becomes centroid + scale * (corner - centroid): for
  // (30, 0) that is (20, 5) at 0.5 and (34, -2) at 1.2. A negative scale mirrors the triangle
  // through the centroid instead of being clamped to zero.
  const auto half = tri.scaled_corners(0.5);
  expect_near(half[0], {5, 5, 0});
  expect_near(half[1], {20, 5, 0});
  const auto big = tri.scaled_corners(1.2);
  expect_near(big[1], {34, -2, 0});
  const auto mirrored = tri.scaled_corners(-1.0);
  expect_near(mirrored[0], {20, 20, 0});
}

// A is twice the signed area. A negative value swaps the last two corners and keeps the first;
// zero has no winding to correct, so the corners stay as given.
TEST(TriangleBatchTest, WindingIsFixedForNegativeArea) {
  const Vec3 a{0, 0}, b{10, 0}, c{0, 10};
  const auto kept = TriangleBatch::ensure_winding(a, b, c);  // A = 100 > 0
  EXPECT_EQ(kept[1], b);
  const auto swapped = TriangleBatch::ensure_winding(a, c, b);  // A < 0
  EXPECT_EQ(swapped[1], b);
  EXPECT_EQ(swapped[2], c);
  const auto flat = TriangleBatch::ensure_winding(a, b, Vec3{20, 0});  // A = 0
  EXPECT_EQ(flat[1], b);
}

TEST(TriangleBatchTest, SharpShellIsEmittedWound) {
  TriangleBatch batch;
  batch.add(by_points({0, 0}, {0, 10}, {10, 0}));  // A < 0
  const auto v = batch.build_vertex_array();
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[1].x, 10.0f);  // (p0, p2, p1)
  EXPECT_EQ(v[2].y, 10.0f);
  EXPECT_GT(signed_area(triangles_of(v)[0]), 0);
}

// ---- fillets -------------------------------------------------------------------------------------------

// The centre and radius of the circle through three points.
std::pair<Vec3, double> circle_through(const Vec3& a, const Vec3& b, const Vec3& c) {
  // d is four times the signed area, so the three points must not lie on one line; distinct points
  // along an arc meet that.
  const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
  const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
  const Vec3 o{(a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d,
               (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d, 0};
  return {o, std::hypot(a.x - o.x, a.y - o.y)};
}

TEST(TriangleInstanceTest, LargeRadiusIsLimitedByEachSide) {
  TriangleInstance tri = equilateral();
  tri.corner_radius = 100;
  const auto ring = tri.outline_points();
  ASSERT_EQ(ring.size(), 27u);
  for (int corner = 0; corner < 3; ++corner) {
    // Each corner owns nine successive ring points; its first, middle and last fix the circle, and
    // all nine must then lie on it. The requested radius of 100 has been cut to 0.49 * 30 = 14.7.
    const auto [centre, radius] = circle_through(ring[corner * 9], ring[corner * 9 + 4], ring[corner * 9 + 8]);
    EXPECT_NEAR(radius, 0.49 * 30, 1e-6) << "corner " << corner;
    for (int j = 0; j < 9; ++j) {
      const Vec3& p = ring[corner * 9 + j];
      EXPECT_NEAR(std::hypot(p.x - centre.x, p.y - centre.y), 0.49 * 30, 1e-6);
    }
  }
}

TEST(TriangleInstanceTest, SmallRadiusArcTouchesBothSides) {
  TriangleInstance tri = by_points({0, 0}, {40, 0}, {0, 40});
  tri.corner_radius = 5;
  const auto ring = tri.outline_points();
  ASSERT_EQ(ring.size(), 27u);
  // The right-angle corner at the origin: tangent points 5 along each leg, arc about (5, 5).
  expect_near(ring[0], {0, 5, 0}, 1e-9);
  // The arc runs from the side shared with the previous corner, (0, 40), to the side leading to
  // the next, (40, 0), so the ring keeps the corner order.
  expect_near(ring[8], {5, 0, 0}, 1e-9);
  const Vec3& mid = ring[4];
  EXPECT_NEAR(std::hypot(mid.x - 5, mid.y - 5), 5, 1e-9);
}

TEST(TriangleInstanceTest, CoincidentPointsKeepTheirOutline) {
  // Sides of zero length leave no room for an arc and no direction to build one from, so the ring
  // stays at the three corners despite the radius of 10.
  TriangleInstance tri = by_points({3, 3}, {3, 3}, {3, 3});
  tri.corner_radius = 10;
  const auto ring = tri.outline_points();
  ASSERT_EQ(ring.size(), 3u);
  EXPECT_EQ(ring[0], (Vec3{3, 3}));
  tri.corner_radius = 0;
  TriangleBatch batch;
  // The batch still emits the degenerate triangle, three vertices without area, rather than
  // dropping it.
  batch.add(tri);
  const auto v = batch.build_vertex_array();
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(total_area(v), 0.0);
}

TEST(TriangleInstanceTest, LayerFilletRadiusScalesWithTheShell) {
  TriangleInstance tri = by_points({0, 0}, {60, 0}, {0, 60});
  tri.corner_radius = 8;
  const auto ring = tri.outline_points(0.5);  // shell (10, 10), (40, 10), (10, 40), radius 4
  expect_near(ring[0], {10, 14, 0}, 1e-9);
  expect_near(ring[8], {14, 10, 0}, 1e-9);
}

// ---- shells --------------------------------------------------------------------------------------------

struct TriShellCase {
  const char* name;
  double corner_radius;
  int stops;
  size_t vertices;
};

class TriShellCountTest : public ::testing::TestWithParam<TriShellCase> {};

TEST_P(TriShellCountTest, VerticesPerShell) {
  TriangleBatch batch;
  TriangleInstance tri = equilateral();
  tri.corner_radius = GetParam().corner_radius;
  if (GetParam().stops > 0) {
    ColorSpec spec;
    for (int i = 0; i < GetParam().stops; ++i) spec.stops.push_back({0, i % 2 * 1.0, 0});
    tri.color_spec = spec;
  }
  batch.add(tri);
  EXPECT_EQ(batch.build_vertex_array().size(), GetParam().vertices);
}

// A rounded outline has 27 points, so its solid shell takes 27 triangles, 81 vertices. A sharp
// fade is a mesh of 144 triangles, 432 vertices. A rounded fade takes 648 vertices with two stops
// and 162 more for each further stop listed, two triangles per outline point. A single stop has
// nothing to fade to and gives the plain 3 vertices.
INSTANTIATE_TEST_SUITE_P(Cases, TriShellCountTest, ::testing::Values(
    TriShellCase{"sharp_solid", 0, 0, 3},
    TriShellCase{"rounded_solid", 3, 0, 81},
    TriShellCase{"sharp_fade", 0, 2, 432},
    TriShellCase{"rounded_fade_2", 3, 2, 648},
    TriShellCase{"rounded_fade_3", 3, 3, 810},
    TriShellCase{"rounded_fade_4", 3, 4, 972},
    TriShellCase{"one_stop_is_solid", 0, 1, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TriangleBatchTest, RoundedSolidShellStaysInsideTheTriangle) {
  TriangleBatch batch;
  TriangleInstance tri = by_points({0, 0}, {40, 0}, {0, 40});
  tri.corner_radius = 5;
  batch.add(tri);
  const auto v = batch.build_vertex_array();
  // The right angle loses (1 - pi/4) r^2; each 45-degree corner r^2 (cot 22.5 - (pi/2 - 22.5 deg)).
  const double h = PI / 8;
  // With r = 5 this comes to about 5.37 for the right angle and 30.90 for each sharper corner,
  // 67.17 together.
  double lost = (1 - PI / 4) * 25 + 2 * 25 * (1 / std::tan(h) - (PI / 2 - h));
  // Eight chords per arc: pi/16 steps at the right angle, 3pi/32 at the others.
  auto chords = [](double step) { return 8 * 12.5 * (step - std::sin(step)); };
  // Chords cut inside the true arc and lose r^2 / 2 * (step - sin step) each, with r^2 / 2 = 12.5.
  // This adds about 0.97, so the expected area is near 731.86.
  lost += chords(PI / 16) + 2 * chords(3 * PI / 32);
  EXPECT_NEAR(total_area(v), 800.0 - lost, 0.01);
  EXPECT_EQ(coverage_at(v, 0.3, 0.3), 0);  // the filleted corner is cut away
  EXPECT_EQ(coverage_at(v, 12, 8), 1);
  const auto b = bounds_of(v);
  EXPECT_GE(b.min_x, -1e-6);
  EXPECT_GE(b.min_y, -1e-6);
}

TEST(TriangleBatchTest, LayersFollowTheBaseInOrder) {
  TriangleBatch batch;
  TriangleInstance tri = by_points({0, 0}, {30, 0}, {0, 30});
  tri.transparency = 0.5;
  // Layer alpha is multiplied by the transparency: 0.5 * 0.5 = 0.25 and 1 * 0.5 = 0.5. Areas go
  // with the square of the scale, 450 * 0.25 = 112.5 and 450 * 1.44 = 648.
  tri.layers = {{.scale = 0.5, .color = {0, 1, 0, 0.5}}, {.scale = 1.2, .color = {0, 0, 1}}};
  batch.add(tri);
  const auto v = batch.build_vertex_array();
  ASSERT_EQ(v.size(), 9u);
  EXPECT_NEAR(total_area(v.subspan(3, 3)), 450.0 / 4, 1e-6);
  EXPECT_FLOAT_EQ(testing::color_of(v[3]).g, 1.0f);
  EXPECT_NEAR(testing::color_of(v[3]).a, 0.25, testing::CHANNEL_STEP);
  EXPECT_NEAR(total_area(v.subspan(6, 3)), 450.0 * 1.44, 1e-3);
  EXPECT_NEAR(testing::color_of(v[6]).a, 0.5, testing::CHANNEL_STEP);
}

// ---- fades ---------------------------------------------------------------------------------------------

TEST(TriangleBatchTest, SharpFadeMeshCoversTheTriangleExactly) {
  TriangleBatch batch;
  TriangleInstance tri = by_points({0, 0}, {24, 0}, {0, 24});
  tri.color_spec = ColorSpec{{{1, 0, 0}, {0, 0, 1}}, FadeDirection::V};
  tri.transparency = 0.7;
  batch.add(tri);
  const auto v = batch.build_vertex_array();
  ASSERT_EQ(v.size(), 432u);
  // The legs are 24 long, so the area is 24 * 24 / 2 = 288; an overlap would raise the sum and a
  // gap would lower it.
  EXPECT_NEAR(total_area(v), 288.0, 1e-6);
  for (const auto& t : triangles_of(v)) EXPECT_GT(signed_area(t), 0);  // one winding, no folds
  for (const auto& vert : v) {
    EXPECT_NEAR(testing::color_of(vert).b, vert.y / 24.0, testing::CHANNEL_STEP + 1e-5);  // top of the box is the first stop
    EXPECT_NEAR(testing::color_of(vert).a, 0.7, testing::CHANNEL_STEP);
  }
  EXPECT_EQ(coverage_at(v, 5.3, 7.9), 1);
}

TEST(TriangleBatchTest, HorizontalFadeStaysOnScreenAxesWhenRotated) {
  TriangleBatch batch;
  // After the quarter turn the corners are (60, 40), (60, 70) and (30, 40). Blue therefore runs
  // from 0 at x = 30 to 1 at x = 60; a fade that turned with the shape would change along y
  // instead.
  TriangleInstance tri{.center = Vec3{50, 50},
                       .rel_points = std::array<Vec3, 3>{Vec3{-10, -10}, Vec3{20, -10}, Vec3{-10, 20}},
                       .rotation_z = PI / 2};
  tri.color_spec = ColorSpec{{{1, 0, 0}, {0, 0, 1}}, FadeDirection::H};
  batch.add(tri);
  const auto v = batch.build_vertex_array();
  const auto b = bounds_of(v);
  for (const auto& vert : v) {
    EXPECT_NEAR(testing::color_of(vert).b, (vert.x - b.min_x) / (b.max_x - b.min_x), testing::CHANNEL_STEP + 1e-4);
  }
}

TEST(TriangleBatchTest, RoundedFadeRingFansAboutItsMean) {
  TriangleBatch batch;
  TriangleInstance tri = equilateral();
  tri.corner_radius = 4;
  tri.color_spec = ColorSpec{{{1, 0, 0}, {0, 1, 0}}, FadeDirection::H};
  batch.add(tri);
  const auto v = batch.build_vertex_array();
  ASSERT_EQ(v.size(), 648u);
  // The ring is symmetric about x = 15, so its mean sits there and takes the middle colour.
  EXPECT_NEAR(v[0].x, 15.0, 1e-4);
  EXPECT_NEAR(testing::color_of(v[0]).r, 0.5, testing::CHANNEL_STEP + 1e-4);
  EXPECT_NEAR(testing::color_of(v[0]).g, 0.5, testing::CHANNEL_STEP + 1e-4);
}

// ---- borders -------------------------------------------------------------------------------------------

struct TriBorderCase {
  const char* name;
  bool fill;
  bool border_color;
  double width;
  double corner_radius;
  size_t vertices;
  size_t lines;
};

class TriBorderTest : public ::testing::TestWithParam<TriBorderCase> {};

TEST_P(TriBorderTest, BordersAreAlwaysLines) {
  const auto& c = GetParam();
  TriangleBatch batch;
  TriangleInstance tri = equilateral();
  tri.fill = c.fill;
  tri.width = c.width;
  tri.corner_radius = c.corner_radius;
  if (c.border_color) tri.border_color = Color{0, 1, 1};
  // A layer is present in each case to show that it adds three filled vertices when fill is on,
  // none when it is off, and no border lines either way.
  tri.layers = {{.scale = 0.5}};
  batch.add(tri);
  EXPECT_EQ(batch.build_vertex_array().size(), c.vertices);
  EXPECT_EQ(batch.collect_border_lines().size(), c.lines);
}

// Without fill, the outline is drawn even when no border colour is set; with fill, lines appear
// only when one is. Width does not change the count, since a wide border stays lines and is not
// turned into triangles, and a rounded outline gives 27 segments instead of 3.
INSTANTIATE_TEST_SUITE_P(Cases, TriBorderTest, ::testing::Values(
    TriBorderCase{"outline", false, false, 1.0, 0, 0, 3},
    TriBorderCase{"outline_wide", false, false, 9.0, 0, 0, 3},
    TriBorderCase{"outline_rounded", false, false, 1.0, 3, 0, 27},
    TriBorderCase{"filled_no_border", true, false, 1.0, 0, 6, 0},
    TriBorderCase{"filled_border", true, true, 4.0, 0, 6, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TriangleBatchTest, BorderLinesCarryColourWidthAndTransparency) {
  TriangleBatch batch;
  TriangleInstance tri = by_points({0, 0}, {10, 0}, {0, 10});
  tri.border_color = Color{0, 0, 1};
  tri.width = 3;
  tri.transparency = 0.4;
  batch.add(tri);
  const auto lines = batch.collect_border_lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].color, (Color{0, 0, 1}));
  EXPECT_EQ(lines[0].width, 3);
  EXPECT_EQ(lines[0].transparency, 0.4);
  // The last edge ends at the first corner, which closes the outline.
  EXPECT_EQ(*lines[2].p1, (Vec3{0, 0}));
}

// ---- batch limits --------------------------------------------------------------------------------------

TEST(TriangleBatchTest, FullCapacityIsDrawnOneMoreIsRefusedBeforeWriting) {
  TriangleBatch batch;
  const TriangleInstance tri = by_points({0, 0}, {1, 0}, {0, 1});
  for (size_t i = 0; i < TriangleBatch::MAX_TRIANGLES; ++i) batch.add(tri);
  FakeMapped mapped(TriangleBatch::MAX_VERTICES);
  batch.upload(mapped.span());
  EXPECT_EQ(batch.vertex_count(), 196608u);

  // One more brings the count to 65537. The new upload goes to a fresh buffer, because the first
  // already holds written vertices and could not show that nothing was copied.
  batch.add(tri);
  FakeMapped fresh(TriangleBatch::MAX_VERTICES);
  try {
    batch.upload(fresh.span());
    FAIL() << "an overfull batch was uploaded";
  } catch (const BatchError& e) {
    EXPECT_STREQ(e.what(), "Too many filled triangles (65537); max is 65536");
  }
  // The refused upload resets the earlier 196608 to zero, so a later draw does not rely on the old
  // count.
  EXPECT_EQ(batch.vertex_count(), 0u);
  EXPECT_TRUE(fresh.untouched());
}

TEST(TriangleBatchTest, OverflowCountsEveryTriangleAskedFor) {
  TriangleBatch batch;
  TriangleInstance fade = equilateral();
  fade.color_spec = ColorSpec{{{1, 0, 0}, {0, 1, 0}}, FadeDirection::H};
  // The limit is passed at the 456th instance, with 456 * 144 = 65664 triangles, yet the message
  // must report all 500 * 144 = 72000, so counting continues past the limit.
  for (int i = 0; i < 500; ++i) batch.add(fade);  // 144 triangles each
  try {
    batch.build_vertex_array();
    FAIL();
  } catch (const BatchError& e) {
    EXPECT_STREQ(e.what(), "Too many filled triangles (72000); max is 65536");
  }
}

TEST(TriangleBatchTest, UploadWithoutBufferIsRefused) {
  TriangleBatch batch;
  try {
    // An empty span stands for a buffer that was never created; it is refused even though the
    // batch holds nothing to copy.
    batch.upload({});
    FAIL();
  } catch (const BatchError& e) {
    EXPECT_STREQ(e.what(), "TriangleBatch.create_buffer() was not called");
  }
}

TEST(TriangleBatchTest, MalformedRecordRaisesBeforeWriting) {
  TriangleBatch batch;
  batch.add(equilateral());
  batch.add(TriangleInstance{.center = Vec3{}});
  // Sixteen vertices leave room for the valid first triangle, so a build that wrote as it went
  // would leave a trace here. The whole batch must be resolved before the first write.
  FakeMapped mapped(16);
  EXPECT_THROW(batch.upload(mapped.span()), BatchError);
  EXPECT_TRUE(mapped.untouched());
}

TEST(TriangleBatchTest, UnfilledMalformedRecordFailsWhenItsBorderIsCollected) {
  TriangleBatch batch;
  batch.add(TriangleInstance{.fill = false, .center = Vec3{}});
  // Corners of an unfilled record are not resolved while filling, so the incomplete form goes
  // unnoticed until the border asks for them.
  EXPECT_TRUE(batch.build_vertex_array().empty());
  EXPECT_THROW(batch.collect_border_lines(), BatchError);
}

}  // namespace
}  // namespace morlo::engine
