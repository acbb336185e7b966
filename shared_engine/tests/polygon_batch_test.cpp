// shared_engine/tests/polygon_batch_test.cpp — polygon corners, ear clipping of convex and concave
// polygons in either winding, layers, borders and the polygon batch's limits.
#include "shared_engine/polygon_batch.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "shared_engine/tests/batch_test_util.h"

namespace morlo::engine {
namespace {

using testing::coverage_at;
using testing::FakeMapped;
using testing::total_area;

constexpr double PI = std::numbers::pi;

// The colour has three channels, so a vertex's alpha is the polygon's transparency alone.
PolygonInstance polygon_of(std::vector<Vec3> points) { return {.color = {0.3, 0.6, 0.9}, .points = std::move(points)}; }

// Takes its own copy, so constants such as L_SHAPE can be passed. Reversing the list flips the
// winding and keeps the shape.
std::vector<Vec3> reversed(std::vector<Vec3> points) {
  std::reverse(points.begin(), points.end());
  return points;
}

// Sums the cross product of each corner with the next, wrapping at the end. For a 10 x 10 square
// the sum is 200 and the area 100. The absolute value makes the result the same for either
// winding.
double shoelace(const std::vector<Vec3>& p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) a += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
  return std::fabs(a) / 2;
}

// Even-odd test: a ray toward larger x flips the answer at each edge it crosses. It gives a
// reference that does not depend on the triangulation.
bool inside_polygon(const std::vector<Vec3>& p, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    // The pair of y comparisons skips horizontal edges, so the division never has a zero divisor,
    // and counts a corner shared by two edges once.
    if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x) in = !in;
  }
  return in;
}

// Turns triangles into the vertex form that the area and coverage helpers read. Coordinates narrow
// to float here, so later comparisons need a tolerance.
std::vector<SolidVertex> flatten(const std::vector<std::array<Vec3, 3>>& tris) {
  std::vector<SolidVertex> out;
  for (const auto& t : tris) {
    for (const Vec3& p : t) out.push_back({static_cast<float>(p.x), static_cast<float>(p.y), 0, 0, 0, 0, 1});
  }
  return out;
}

// Gives twice as many corners as tips, with even ones on the outer radius and odd ones on the
// inner. With the radii used here, every inner corner is reflex.
std::vector<Vec3> star(int tips, double outer, double inner) {
  std::vector<Vec3> out;
  for (int i = 0; i < 2 * tips; ++i) {
    const double a = PI * i / tips;
    const double r = i % 2 == 0 ? outer : inner;
    out.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return out;
}

std::vector<Vec3> circle(int corners, double radius) {
  std::vector<Vec3> out;
  for (int i = 0; i < corners; ++i) out.push_back({radius * std::cos(2 * PI * i / corners), radius * std::sin(2 * PI * i / corners)});
  return out;
}

// An L of two 10 x 10 squares under a 20 x 10 bar: the corner at (10, 10) is reflex.
const std::vector<Vec3> L_SHAPE = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};

// A comb: a bar with five narrow slots cut up from its lower edge, many reflex corners in a row.
std::vector<Vec3> comb() {
  std::vector<Vec3> out = {{0, 0}, {50, 0}, {50, 30}};
  // The slots are added from right to left because the outline is walking back along y = 30 from x
  // = 50. The opposite order would make the edges cross. In all there are 3 + 5 x 4 + 1 = 24
  // corners.
  for (int t = 4; t >= 0; --t) {
    const double x = t * 10.0;
    out.push_back({x + 6, 30});
    out.push_back({x + 6, 8});
    out.push_back({x + 4, 8});
    out.push_back({x + 4, 30});
  }
  out.push_back({0, 30});
  return out;
}

// ---- ear clipping ----------------------------------------------------------------------------------------

TEST(EarClipTest, SquareGivesTheDocumentedTriangles) {
  const auto tris = triangulate_ear_clip(std::vector<Vec3>{{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  ASSERT_EQ(tris.size(), 2u);
  // The first ear is cut at the first corner and stored as previous, corner, next. The three
  // points left over form the second triangle.
  EXPECT_EQ(tris[0][0], (Vec3{0, 10}));
  EXPECT_EQ(tris[0][1], (Vec3{0, 0}));
  EXPECT_EQ(tris[0][2], (Vec3{10, 0}));
  EXPECT_EQ(tris[1][0], (Vec3{10, 0}));
  EXPECT_EQ(tris[1][1], (Vec3{10, 10}));
  EXPECT_EQ(tris[1][2], (Vec3{0, 10}));
}

TEST(EarClipTest, ReversedSquareIsWalkedBackwards) {
  const auto forward = triangulate_ear_clip(std::vector<Vec3>{{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  const auto backward = triangulate_ear_clip(std::vector<Vec3>{{0, 10}, {10, 10}, {10, 0}, {0, 0}});
  ASSERT_EQ(backward.size(), 2u);
  // The equality is corner for corner: the reversed list is turned back before clipping, so both
  // inputs give the same triangles in the same order.
  EXPECT_EQ(backward, forward);
}

TEST(EarClipTest, ThreePointsKeepTheirOrderAndFewerGiveNothing) {
  const auto tri = triangulate_ear_clip(std::vector<Vec3>{{0, 0}, {0, 5}, {5, 0}});
  ASSERT_EQ(tri.size(), 1u);
  EXPECT_EQ(tri[0][1], (Vec3{0, 5}));
  // Too few points give an empty result here, while PolygonInstance::corners throws for them.
  EXPECT_TRUE(triangulate_ear_clip(std::vector<Vec3>{{0, 0}, {1, 1}}).empty());
}

struct ShapeCase {
  const char* name;
  std::vector<Vec3> points;
};

class EarClipShapeTest : public ::testing::TestWithParam<ShapeCase> {};

// n - 2 triangles, all wound one way, covering the polygon exactly once and nothing outside it.
TEST_P(EarClipShapeTest, CoversThePolygonExactly) {
  const auto& pts = GetParam().points;
  const auto tris = triangulate_ear_clip(pts);
  ASSERT_EQ(tris.size(), pts.size() - 2);
  const auto v = flatten(tris);
  // Equal area alone could hide an overlap that makes up for a gap, which is why the points below
  // are sampled as well.
  EXPECT_NEAR(total_area(v), shoelace(pts), 1e-6 * shoelace(pts));
  double min_x = 1e9, min_y = 1e9, max_x = -1e9, max_y = -1e9;
  for (const Vec3& p : pts) {
    min_x = std::min(min_x, p.x), min_y = std::min(min_y, p.y);
    max_x = std::max(max_x, p.x), max_y = std::max(max_y, p.y);
  }
  // Sample points off any vertex or edge line (irrational-ish offsets).
  for (int i = 0; i < 37; ++i) {
    for (int j = 0; j < 37; ++j) {
      const double x = min_x + (max_x - min_x) * (i + 0.31) / 37;
      const double y = min_y + (max_y - min_y) * (j + 0.57) / 37;
      // The coverage is the number of triangles over the point, so 0 inside the polygon is a gap,
      // 2 is an overlap, and 1 outside is a spill.
      ASSERT_EQ(coverage_at(v, x, y), inside_polygon(pts, x, y) ? 1 : 0) << "at " << x << ", " << y;
    }
  }
  // One winding throughout (collinear corners may give empty triangles, never folded ones).
  for (const auto& t : testing::triangles_of(v)) EXPECT_GE(testing::signed_area(t), -1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, EarClipShapeTest, ::testing::Values(
    ShapeCase{"l_shape", L_SHAPE},
    ShapeCase{"l_shape_clockwise", reversed(L_SHAPE)},
    ShapeCase{"star_5", star(5, 20, 8)},
    ShapeCase{"star_5_clockwise", reversed(star(5, 20, 8))},
    ShapeCase{"star_32_is_64_corners", star(32, 50, 30)},
    ShapeCase{"star_32_clockwise", reversed(star(32, 50, 30))},
    ShapeCase{"circle_64", circle(64, 40)},
    ShapeCase{"circle_32_clockwise", reversed(circle(32, 40))},
    ShapeCase{"comb", comb()},
    ShapeCase{"comb_clockwise", reversed(comb())},
    ShapeCase{"collinear_midpoint", std::vector<Vec3>{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EarClipTest, SelfIntersectingInputStillGivesNMinusTwoTriangles) {
  // Its diagonals cross at (5, 5), so no exact cover is asked for, only the count: 4 - 2 = 2.
  const std::vector<Vec3> bow_tie = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
  EXPECT_EQ(triangulate_ear_clip(bow_tie).size(), 2u);
  // The doubled point is not merged. Five corners give three triangles.
  const std::vector<Vec3> repeated = {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_EQ(triangulate_ear_clip(repeated).size(), 3u);
}

// ---- corners ---------------------------------------------------------------------------------------------

std::string corner_error(const PolygonInstance& poly) {
  try {
    poly.corners();
  } catch (const BatchError& e) {
    return e.what();
  }
  // An empty string means the corners were accepted, as the 64-corner case below expects.
  return "";
}

TEST(PolygonInstanceTest, CornerCountsAreChecked) {
  EXPECT_EQ(corner_error(polygon_of({{0, 0}, {1, 1}})), "polygon needs at least 3 points");
  EXPECT_EQ(corner_error(polygon_of(circle(65, 10))), "polygon max vertices is 64");
  EXPECT_EQ(corner_error(polygon_of(circle(64, 10))), "");
  EXPECT_EQ(corner_error(PolygonInstance{}), "polygon needs points, or center + rel_points");
  // Relative points without a centre are treated like a record with no points at all. Once the
  // centre is set, their number gets its own message.
  EXPECT_EQ(corner_error(PolygonInstance{.rel_points = circle(5, 1)}), "polygon needs points, or center + rel_points");
  EXPECT_EQ(corner_error(PolygonInstance{.center = Vec3{}, .rel_points = {{0, 0}, {1, 0}}}),
            "rel_points needs at least 3 vertices");
  EXPECT_EQ(corner_error(PolygonInstance{.center = Vec3{}, .rel_points = circle(65, 1)}), "polygon max vertices is 64");
}

TEST(PolygonInstanceTest, RelativePointsTurnAboutTheCentre) {
  // The quarter turn sends (10, 0) to (0, 10) and (0, 10) to (-10, 0) before the centre is added.
  // It leaves z alone, so the third corner is at 1 + 2 = 3.
  PolygonInstance poly{.center = Vec3{100, 50, 1}, .rel_points = {{10, 0}, {0, 10}, {0, 0, 2}}, .rotation_z = PI / 2};
  const auto c = poly.corners();
  EXPECT_NEAR(c[0].x, 100, 1e-9);
  EXPECT_NEAR(c[0].y, 60, 1e-9);
  EXPECT_NEAR(c[1].x, 90, 1e-9);
  EXPECT_EQ(c[2].z, 3);
}

TEST(PolygonInstanceTest, PointsWinOverTheCentreForm) {
  PolygonInstance poly = polygon_of({{0, 0}, {4, 0}, {0, 4}});
  poly.center = Vec3{50, 50};
  poly.rel_points = circle(5, 1);
  // The count shows which form was used: 3 from the points, 5 from the relative ones.
  EXPECT_EQ(poly.corners().size(), 3u);
}

TEST(PolygonInstanceTest, ShellsScaleTowardTheVertexMean) {
  // The vertex mean of this quad is (2.5, 0.5), not its area centroid.
  const auto shell = polygon_of({{0, 0}, {10, 0}, {0, 1}, {0, 1}}).scaled_corners(0.5);
  // Corner (10, 0) moves halfway to the mean: 2.5 + 7.5 x 0.5 = 6.25 and 0.5 - 0.5 x 0.5 = 0.25.
  // The repeated point counts twice in that mean.
  EXPECT_NEAR(shell[1].x, 6.25, 1e-12);
  EXPECT_NEAR(shell[1].y, 0.25, 1e-12);
}

// ---- batch -----------------------------------------------------------------------------------------------

TEST(PolygonBatchTest, FillThenLayersInTheirColours) {
  PolygonBatch batch;
  PolygonInstance square = polygon_of({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  square.transparency = 0.5;
  square.layers = {{.scale = 0.5, .color = {1, 0, 0, 0.5}}};
  batch.add(square);
  const auto v = batch.build_vertex_array();
  // Two shells of two triangles each. The fill takes the first six vertices and the layer the next
  // six.
  ASSERT_EQ(v.size(), 12u);
  EXPECT_NEAR(testing::color_of(v[0]).b, 0.9, testing::CHANNEL_STEP);
  EXPECT_NEAR(testing::color_of(v[0]).a, 0.5, testing::CHANNEL_STEP);
  const auto layer = v.subspan(6);
  EXPECT_FLOAT_EQ(testing::color_of(layer[0]).r, 1.0f);
  // The layer's own alpha is multiplied by the polygon's transparency: 0.5 x 0.5.
  EXPECT_NEAR(testing::color_of(layer[0]).a, 0.25, testing::CHANNEL_STEP);
  const auto b = testing::bounds_of(layer);
  EXPECT_EQ(b.min_x, 2.5);
  EXPECT_EQ(b.min_y, 2.5);
  EXPECT_EQ(b.max_x, 7.5);
  EXPECT_EQ(b.max_y, 7.5);
}

TEST(PolygonBatchTest, OutlineOnlyGivesOneLinePerCorner) {
  PolygonBatch batch;
  PolygonInstance poly = polygon_of(L_SHAPE);
  poly.fill = false;
  poly.width = 3;
  batch.add(poly);
  EXPECT_TRUE(batch.build_vertex_array().empty());
  const auto lines = batch.collect_border_lines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(*lines[5].p0, (Vec3{0, 20}));
  EXPECT_EQ(*lines[5].p1, (Vec3{0, 0}));
  // A polygon border of width 3 still comes out as lines that carry the width, and the vertex
  // array stays empty.
  EXPECT_EQ(lines[0].width, 3);
}

TEST(PolygonBatchTest, BorderColourAsksForTheBorderOnAFilledPolygon) {
  PolygonBatch batch;
  PolygonInstance poly = polygon_of(circle(12, 5));
  batch.add(poly);
  EXPECT_TRUE(batch.collect_border_lines().empty());
  poly.border_color = Color{1, 1, 0};
  batch.add(poly);
  const auto lines = batch.collect_border_lines();
  // Twelve lines and not 24: the first polygon was queued as a copy, so setting the border colour
  // afterwards did not reach it.
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0].color, (Color{1, 1, 0}));
}

TEST(PolygonBatchTest, FullCapacityFitsAndALayerMoreIsRefusedBeforeWriting) {
  PolygonBatch batch;
  PolygonInstance poly = polygon_of(circle(64, 30));
  for (size_t i = 0; i < PolygonBatch::MAX_POLYGONS; ++i) batch.add(poly);
  FakeMapped mapped(PolygonBatch::MAX_VERTICES);
  batch.upload(mapped.span());
  // 64 corners give 62 triangles or 186 vertices, and 2048 such polygons give 380928.
  EXPECT_EQ(batch.vertex_count(), 380928u);

  PolygonBatch layered;
  // One layer doubles the vertices of each polygon while the number of polygons stays at its
  // limit, so it is the vertex limit that refuses.
  poly.layers = {{.scale = 0.5}};
  for (size_t i = 0; i < PolygonBatch::MAX_POLYGONS; ++i) layered.add(poly);
  FakeMapped fresh(PolygonBatch::MAX_VERTICES);
  try {
    layered.upload(fresh.span());
    FAIL() << "an overfull batch was uploaded";
  } catch (const BatchError& e) {
    EXPECT_STREQ(e.what(), "Too many polygon vertices for GPU buffer");
  }
  EXPECT_EQ(layered.vertex_count(), 0u);
  EXPECT_TRUE(fresh.untouched());
}

TEST(PolygonBatchTest, UploadWithoutBufferIsRefused) {
  PolygonBatch batch;
  try {
    // The queue is empty, so the buffer is required even when there is nothing to draw.
    batch.upload({});
    FAIL();
  } catch (const BatchError& e) {
    EXPECT_STREQ(e.what(), "PolygonBatch.create_buffer() was not called");
  }
}

TEST(PolygonBatchTest, DegenerateRecordRaisesBeforeWriting) {
  PolygonBatch batch;
  batch.add(polygon_of(circle(8, 4)));
  // The two-point polygon comes after a good one, so an upload that wrote as it went would have
  // touched the buffer by then.
  batch.add(polygon_of({{0, 0}, {1, 0}}));
  FakeMapped mapped(64);
  EXPECT_THROW(batch.upload(mapped.span()), BatchError);
  EXPECT_TRUE(mapped.untouched());
  EXPECT_EQ(batch.vertex_count(), 0u);
}

}  // namespace
}  // namespace morlo::engine
