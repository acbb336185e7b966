// shared_engine/tests/rect_batch_test.cpp — rectangle frames, outlines, shells, fades, borders and the
// rectangle batch's limits, checked on the built vertex arrays.
#include "shared_engine/rect_batch.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include <gtest/gtest.h>

#include "shared_engine/tests/batch_test_util.h"

namespace morlo::engine {
namespace {

using testing::bounds_of;
using testing::coverage_at;
using testing::FakeMapped;
using testing::total_area;

constexpr double PI = std::numbers::pi;
// Runs along the shell's width from red to blue, so the blue channel of a vertex reads directly as
// its position from 0 to 1.
const ColorSpec RED_TO_BLUE{{{1, 0, 0}, {0, 0, 1}}, FadeDirection::H};

// Centred on the origin, so an unrotated corner lies at plus or minus half of each length and the
// expected values can be read off the arguments.
RectangleInstance centred(double w, double h, double rotation = 0.0) {
  return {.color = {0.2, 0.4, 0.6}, .center = Vec3{0, 0}, .rotation_z = rotation, .lengths = RectLengths{w, h}};
}

std::string error_of(RectangleBatch& batch) {
  try {
    testing::quads_as_triangles(batch.build_vertex_array());
  } catch (const BatchError& e) {
    return e.what();
  }
  // An empty string means the queue was built without an error.
  return "";
}

// ---- frame and corners -----------------------------------------------------------------------------

TEST(RectangleInstanceTest, CornersAreOrderedAndIgnoreRotation) {
  // The corners are given with y descending. Ordering them gives x from 10 to 30 and y from 20 to
  // 40, so the centre is (20, 30) and both half sizes are 10. The z of 5 is not carried into the
  // frame.
  RectangleInstance rect{.corner_0 = Vec3{10, 40, 5}, .corner_3 = Vec3{30, 20}, .rotation_z = 1.0};
  const RectFrame f = rect.frame();
  EXPECT_EQ(f.center, (Vec3{20, 30, 0}));
  EXPECT_EQ(f.hw, 10);
  EXPECT_EQ(f.hh, 10);
  EXPECT_EQ(f.rotation, 0);
}

TEST(RectangleInstanceTest, CornerFormWinsOverCentreForm) {
  RectangleInstance rect{.corner_0 = Vec3{0, 0}, .corner_3 = Vec3{4, 2}, .center = Vec3{100, 100},
                         .lengths = RectLengths{50, 50}};
  EXPECT_EQ(rect.frame().center, (Vec3{2, 1, 0}));
}

TEST(RectangleInstanceTest, NeitherFormIsRefused) {
  // One half of each form is present, and halves of different forms do not combine.
  RectangleInstance rect{.corner_0 = Vec3{0, 0}, .center = Vec3{1, 1}};
  try {
    rect.frame();
    FAIL();
  } catch (const BatchError& e) {
    EXPECT_STREQ(e.what(), "Rectangle needs (corner_0, corner_3) or (center, lengths[, rotation_z])");
  }
}

TEST(RectangleInstanceTest, RotationTurnsPlusXTowardPlusY) {
  RectangleInstance rect = centred(20, 10, PI / 2);
  rect.center = Vec3{100, 50, 3};
  const auto c = rect.corners();
  // Local top-left (-10, -5) turns to (+5, -10) around the centre.
  EXPECT_NEAR(c[0].x, 105, 1e-9);
  EXPECT_NEAR(c[0].y, 40, 1e-9);
  EXPECT_EQ(c[0].z, 3);
  // The opposite corner, local (10, 5), turns to (-5, 10).
  EXPECT_NEAR(c[2].x, 95, 1e-9);
  EXPECT_NEAR(c[2].y, 60, 1e-9);
}

struct ScaleCase {
  const char* name;
  ShellScale scale;
  // Half sizes of the scaled shell, not full lengths.
  double expect_hw, expect_hh;
};

class RectShellScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(RectShellScaleTest, ScalesAreClampedToTheBase) {
  const auto c = centred(40, 20).scaled_corners(GetParam().scale);
  // With the centre at the origin, corner 2 has both coordinates positive, so they equal the
  // shell's half sizes.
  EXPECT_NEAR(c[2].x, GetParam().expect_hw, 1e-12);
  EXPECT_NEAR(c[2].y, GetParam().expect_hh, 1e-12);
}

// The base has half sizes 20 and 10. A scale of zero is raised to 0.0001, which gives 0.002 and
// 0.001, and anything above 1 is lowered to 1. Each axis is clamped separately: the pair (0.5,
// 2.0) gives 10 and 10.
INSTANTIATE_TEST_SUITE_P(Cases, RectShellScaleTest, ::testing::Values(
    ScaleCase{"half", 0.5, 10, 5},
    ScaleCase{"above_one", 1.5, 20, 10},
    ScaleCase{"zero", 0.0, 0.002, 0.001},
    ScaleCase{"pair", ShellScale{0.5, 2.0}, 10, 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RectangleInstanceTest, CornerRadiusIsLimitedByTheShorterSide) {
  RectangleInstance rect = centred(40, 20);
  rect.corner_radius = 50;
  const auto ring = rect.outline_points();
  // Four corners of 8 segments, each with 9 points. The radius of 50 has been cut to just under
  // half of the shorter side.
  ASSERT_EQ(ring.size(), 36u);
  // The first point starts the top-left arc at its leftmost point: (-20, -10 + r) with r = 9.9999.
  EXPECT_NEAR(ring[0].x, -20, 1e-9);
  EXPECT_NEAR(ring[0].y, -10 + 9.9999, 1e-9);
  EXPECT_NEAR(ring[8].y, -10, 1e-9);  // the arc's end touches the top edge
}

TEST(RectangleInstanceTest, OutlineSegmentsAreAtLeastTwo) {
  RectangleInstance rect = centred(40, 20);
  rect.corner_radius = 5;
  // Each corner has one point more than it has segments: 4 x (3 + 1) = 16. A request for 0
  // segments is raised to 2, giving 4 x 3 = 12.
  EXPECT_EQ(rect.outline_points(1.0, 3).size(), 16u);
  EXPECT_EQ(rect.outline_points(1.0, 0).size(), 12u);
}

// ---- shells ------------------------------------------------------------------------------------------

TEST(RectangleBatchTest, SharpSolidShellIsOneQuadOfTwoTriangles) {
  RectangleBatch batch;
  RectangleInstance rect = centred(20, 10);
  rect.color = {1, 0.5, 0.25, 0.5};
  rect.transparency = 0.5;
  batch.add(rect);
  // The batch stores four vertices for a quad, and the helper expands them to the six of its two
  // triangles. The counts in these tests are taken after that expansion.
  const auto v = testing::quads_as_triangles(batch.build_vertex_array());
  ASSERT_EQ(v.size(), 6u);
  // (p0, p1, p2) and (p0, p2, p3) with p0 the top-left corner.
  EXPECT_EQ(v[0].x, -10.0f);
  EXPECT_EQ(v[0].y, -5.0f);
  EXPECT_EQ(v[1].x, 10.0f);
  EXPECT_EQ(v[2].y, 5.0f);
  EXPECT_EQ(v[3].x, -10.0f);
  EXPECT_EQ(v[5].x, -10.0f);
  EXPECT_EQ(v[5].y, 5.0f);
  for (const auto& vert : v) {
    EXPECT_NEAR(testing::color_of(vert).a, 0.25, testing::CHANNEL_STEP);
    EXPECT_NEAR(testing::color_of(vert).g, 0.5, testing::CHANNEL_STEP);
  }
  EXPECT_NEAR(total_area(v), 200.0, 1e-9);
}

TEST(RectangleBatchTest, RotatedRectangleCoversItsTurnedArea) {
  RectangleBatch batch;
  batch.add(centred(40, 10, PI / 2));
  const auto v = testing::quads_as_triangles(batch.build_vertex_array());
  const auto b = bounds_of(v);
  EXPECT_NEAR(b.max_x, 5, 1e-5);
  EXPECT_NEAR(b.max_y, 20, 1e-5);
  // The two probes tell a turned shell from an unturned one: (0, 15) is covered only after the
  // quarter turn, (15, 0) only without it.
  EXPECT_EQ(coverage_at(v, 0, 15), 1);
  EXPECT_EQ(coverage_at(v, 15, 0), 0);
}

TEST(RectangleBatchTest, RoundedSolidShellIsAFanOverTheOutline) {
  RectangleBatch batch;
  RectangleInstance rect = centred(40, 20);
  rect.corner_radius = 5;
  batch.add(rect);
  const auto v = testing::quads_as_triangles(batch.build_vertex_array());
  // A radius of 5 pixels takes 3 segments a corner: a ring of 16 points, one triangle each.
  ASSERT_EQ(detail::corner_segments(5), 3);
  ASSERT_EQ(v.size(), 3u * 16u);
  // The fan's centre is the mean of the outline, here the rectangle's centre.
  EXPECT_NEAR(v[0].x, 0.0, 1e-5);
  EXPECT_NEAR(v[0].y, 0.0, 1e-5);
  // Rounded corners cut (4 - pi) r^2 off the area; 12 chords of pi/6 lose r^2/2 (a - sin a) each.
  const double exact = 40 * 20 - (4 - PI) * 25 - 12 * 12.5 * (PI / 6 - std::sin(PI / 6));
  EXPECT_NEAR(total_area(v), exact, 1e-3);
  EXPECT_EQ(coverage_at(v, -19.9, -9.9), 0);  // the sharp corner is gone
  // The middle of the left edge is still covered, so only the corners were cut away.
  EXPECT_EQ(coverage_at(v, -19.9, 0), 1);
}

// A solid rounded fill has as few corner segments as keep every chord within a quarter pixel of the
// arc, from 2 to the outline's 8; the radius is measured in pixels on screen.
TEST(RectangleBatchTest, CornerSegmentsFollowTheRadiusOnScreen) {
  // The gap between a chord and its arc. A quarter circle in k segments gives each chord a half
  // angle of pi / (4k).
  const auto error = [](double r, int k) { return r * (1 - std::cos(PI / (4.0 * k))); };
  for (double r : {0.1, 0.25, 1.0, 4.0, 6.0, 18.0, 30.0, 60.0, 1000.0}) {
    const int k = detail::corner_segments(r);
    EXPECT_GE(k, 2) << r;
    EXPECT_LE(k, 8) << r;
    // At the cap of 8 the gap may be larger: a radius of 1000 leaves about 4.8 pixels.
    if (k < 8) {
      EXPECT_LE(error(r, k), 0.25) << r;
    }
    // Above the floor of 2 the count must also be the smallest that works. For a radius of 6, two
    // segments leave 0.46 and three leave 0.20, so 3 is right.
    if (k > 2) {
      EXPECT_GT(error(r, k - 1), 0.25) << r << ": one segment fewer would do";
    }
  }
  EXPECT_EQ(detail::corner_segments(6), 3);
  EXPECT_EQ(detail::corner_segments(18), 5);
  EXPECT_EQ(detail::corner_segments(1000), 8);

  // The same rectangle in world units, 500 pixels a unit: its 0.05 radius is 25 pixels on screen.
  RectangleBatch batch;
  RectangleInstance rect{.center = Vec3{0, 0}, .lengths = RectLengths{0.4, 0.2}, .corner_radius = 0.05};
  batch.add(rect);
  const size_t unscaled = testing::quads_as_triangles(batch.build_vertex_array()).size();
  // The scale is applied at build time, so the rectangle already queued is rebuilt with finer
  // corners without being added again.
  batch.set_pixels_per_unit(500);
  const size_t scaled = testing::quads_as_triangles(batch.build_vertex_array()).size();
  EXPECT_EQ(unscaled, 3u * 4u * 3u) << "0.05 pixels: 2 segments a corner";
  EXPECT_EQ(scaled, 3u * 4u * (static_cast<size_t>(detail::corner_segments(25)) + 1));
}

TEST(RectangleBatchTest, LayersAreDrawnInOrderOverTheBase) {
  RectangleBatch batch;
  RectangleInstance rect = centred(40, 20);
  // A single number scales both axes, while a pair scales width and height separately. The second
  // layer has half sizes 20 x 0.5 = 10 and 10 x 0.25 = 2.5.
  rect.layers = {{.scale = 0.5, .color = {0, 1, 0}}, {.scale = ShellScale{0.5, 0.25}, .color = {0, 0, 1}}};
  batch.add(rect);
  const auto v = testing::quads_as_triangles(batch.build_vertex_array());
  ASSERT_EQ(v.size(), 18u);
  const std::span<const SolidVertex> layer1 = std::span(v).subspan(6, 6), layer2 = std::span(v).subspan(12, 6);
  EXPECT_EQ(testing::color_of(layer1[0]).g, 1.0f);
  EXPECT_NEAR(total_area(layer1), 200.0, 1e-6);
  EXPECT_EQ(testing::color_of(layer2[0]).b, 1.0f);
  EXPECT_NEAR(bounds_of(layer2).max_x, 10, 1e-6);
  EXPECT_NEAR(bounds_of(layer2).max_y, 2.5, 1e-6);
}

TEST(RectangleBatchTest, RoundedLayerRadiusShrinksWithTheShell) {
  RectangleInstance rect = centred(40, 40);
  rect.corner_radius = 10;
  const auto ring = rect.outline_points(ShellScale{0.5, 0.25});
  // Radius 10 x min(0.5, 0.25) = 2.5 on a 20 x 10 shell: the arc starts at (-10, -5 + 2.5).
  EXPECT_NEAR(ring[0].x, -10, 1e-9);
  EXPECT_NEAR(ring[0].y, -2.5, 1e-9);
}

struct ShellCountCase {
  const char* name;
  double corner_radius;
  int stops;  // 0: solid
  // Counted as triangle vertices, after quads have been expanded.
  size_t vertices;
};

class RectShellCountTest : public ::testing::TestWithParam<ShellCountCase> {};

TEST_P(RectShellCountTest, VerticesPerShell) {
  RectangleBatch batch;
  RectangleInstance rect = centred(40, 20);
  rect.corner_radius = GetParam().corner_radius;
  if (GetParam().stops > 0) {
    ColorSpec spec;
    // The stops alternate between black and red. Only their number affects the vertex count.
    for (int i = 0; i < GetParam().stops; ++i) spec.stops.push_back({i % 2 * 1.0, 0, 0});
    rect.color_spec = spec;
  }
  batch.add(rect);
  EXPECT_EQ(testing::quads_as_triangles(batch.build_vertex_array()).size(), GetParam().vertices);
}

// A sharp fade is a grid of 24 x 24 cells with 6 vertices each, 3456 for any number of stops from
// two up. Rounded fades grow with the stops, from 288 triangles to 360 and 432, and seven stops
// take no more than four do.
INSTANTIATE_TEST_SUITE_P(Cases, RectShellCountTest, ::testing::Values(
    ShellCountCase{"sharp_solid", 0, 0, 6},
    ShellCountCase{"rounded_solid", 4, 0, 48},  // 3 segments a corner at a radius of 4 pixels
    ShellCountCase{"sharp_fade", 0, 2, 3456},
    ShellCountCase{"sharp_fade_many_stops", 0, 5, 3456},
    ShellCountCase{"rounded_fade_2", 4, 2, 864},
    ShellCountCase{"rounded_fade_3", 4, 3, 1080},
    ShellCountCase{"rounded_fade_4", 4, 4, 1296},
    ShellCountCase{"rounded_fade_7", 4, 7, 1296},
    ShellCountCase{"one_stop_is_solid", 0, 1, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- fades -------------------------------------------------------------------------------------------

TEST(RectangleBatchTest, FadeWithOneUsableStopIsSolidInTheColour) {
  RectangleBatch batch;
  RectangleInstance rect = centred(40, 20);
  rect.color = {0, 1, 0};
  // The null stop is dropped, which leaves one. That is too few for a fade, so the shell takes the
  // rectangle's green and not the red of the remaining stop.
  rect.color_spec = normalize_color_spec(Json{{"stops", {{1, 0, 0}, nullptr}}});
  batch.add(rect);
  const auto v = testing::quads_as_triangles(batch.build_vertex_array());
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(testing::color_of(v[0]).g, 1.0f);
  EXPECT_EQ(testing::color_of(v[0]).r, 0.0f);
}

TEST(RectangleBatchTest, SharpFadeGridRunsAcrossTheShell) {
  RectangleBatch batch;
  // The size is chosen so that the 24 x 24 grid has cells of exactly 2 x 1.
  RectangleInstance rect = centred(48, 24);
  rect.color = {0, 1, 0, 0.1};  // the colour's own alpha is not used by fade vertices
  rect.transparency = 0.8;
  rect.color_spec = RED_TO_BLUE;
  batch.add(rect);
  const auto v = testing::quads_as_triangles(batch.build_vertex_array());
  ASSERT_EQ(v.size(), 3456u);
  EXPECT_NEAR(total_area(v), 48 * 24, 1e-6);
  // All vertices are checked, so a wrong colour in a cell far from the edges would show too.
  for (const auto& vert : v) {
    EXPECT_NEAR(testing::color_of(vert).a, 0.8, testing::CHANNEL_STEP);
    // Left edge red, right edge blue, linear in between: r = 1 - u.
    const double u = (vert.x + 24.0) / 48.0;
    EXPECT_NEAR(testing::color_of(vert).r, 1.0 - u, testing::CHANNEL_STEP + 1e-5);
    EXPECT_NEAR(testing::color_of(vert).b, u, testing::CHANNEL_STEP + 1e-5);
    EXPECT_EQ(testing::color_of(vert).g, 0.0f);
  }
  // The first cell is (p00, p10, p11), (p00, p11, p01) at the top-left corner; cells are 2 x 1.
  EXPECT_EQ(v[0].x, -24.0f);
  EXPECT_EQ(v[0].y, -12.0f);
  EXPECT_EQ(v[1].x, -22.0f);
  EXPECT_EQ(v[2].y, -11.0f);
}

TEST(RectangleBatchTest, VerticalFadeTurnsWithTheRectangle) {
  RectangleBatch batch;
  RectangleInstance rect = centred(40, 20, PI / 2);
  rect.center = Vec3{100, 100};
  rect.color_spec = ColorSpec{{{1, 0, 0}, {0, 0, 1}}, FadeDirection::V};
  batch.add(rect);
  const auto v = testing::quads_as_triangles(batch.build_vertex_array());
  // The rectangle's own top edge (local y = -10) now lies at world x = 110: first stop there.
  int top = 0, bottom = 0;
  for (const auto& vert : v) {
    if (std::fabs(vert.x - 110.0f) < 1e-3) {
      EXPECT_NEAR(testing::color_of(vert).r, 1.0, testing::CHANNEL_STEP + 1e-5);
      ++top;
    }
    if (std::fabs(vert.x - 90.0f) < 1e-3) {
      EXPECT_NEAR(testing::color_of(vert).b, 1.0, testing::CHANNEL_STEP + 1e-5);
      ++bottom;
    }
  }
  // Without these counts the test would pass even if the loop had matched no vertex on either
  // edge.
  EXPECT_GT(top, 0);
  EXPECT_GT(bottom, 0);
}

TEST(RectangleBatchTest, RoundedFadeRingCentreIsTheMidColour) {
  RectangleBatch batch;
  RectangleInstance rect = centred(40, 20);
  rect.center = Vec3{7, 9};
  rect.corner_radius = 6;
  rect.color_spec = ColorSpec{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, FadeDirection::DRev};
  batch.add(rect);
  const auto v = testing::quads_as_triangles(batch.build_vertex_array());
  ASSERT_EQ(v.size(), 1080u);
  // Steps from triangle to triangle. The first vertex of each is the shared centre.
  for (size_t i = 0; i < v.size(); i += 3) {
    EXPECT_EQ(v[i].x, 7.0f);
    EXPECT_EQ(v[i].y, 9.0f);
    EXPECT_NEAR(testing::color_of(v[i]).g, 1.0, testing::CHANNEL_STEP + 1e-6);  // t = 0.5 of three stops is the middle one
  }
  // Rounding takes (4 - pi) x 6 x 6, about 31, off the full 800. The chords lie slightly inside
  // the arcs, hence the wide tolerance.
  EXPECT_NEAR(total_area(v), 40 * 20 - (4 - PI) * 36, 1.0);
}

TEST(RectangleBatchTest, LayerFadeUsesTheLayerShellBounds) {
  RectangleBatch batch;
  RectangleInstance rect = centred(40, 20);
  // The base is solid and only the layer fades, across its own 20 units. Measured over the base
  // instead, blue at the layer's right edge would be only (10 + 20) / 40 = 0.75.
  rect.layers = {{.scale = 0.5, .color = {1, 1, 1}, .color_spec = RED_TO_BLUE}};
  batch.add(rect);
  const auto v = testing::quads_as_triangles(batch.build_vertex_array());
  ASSERT_EQ(v.size(), 6u + 3456u);
  const auto layer = std::span(v).subspan(6);
  for (const auto& vert : layer) {
    EXPECT_NEAR(testing::color_of(vert).b, (vert.x + 10.0) / 20.0, testing::CHANNEL_STEP + 1e-5);  // blue reaches 1 at the layer's own edge
  }
}

// ---- borders -----------------------------------------------------------------------------------------

struct BorderCase {
  const char* name;
  bool fill;
  bool border_color;
  // Decides how the border is drawn: 1.01 still gives lines, 1.02 already gives quads.
  double width;
  double corner_radius;
  // Fill and thick border together, since both go into the same vertex array.
  size_t triangle_vertices;
  size_t lines;
};

class RectBorderTest : public ::testing::TestWithParam<BorderCase> {};

TEST_P(RectBorderTest, ThinBordersAreLinesThickOnesAreQuads) {
  const auto& c = GetParam();
  RectangleBatch batch;
  RectangleInstance rect = centred(40, 20);
  rect.fill = c.fill;
  rect.width = c.width;
  rect.corner_radius = c.corner_radius;
  if (c.border_color) rect.border_color = Color{1, 0, 1};
  batch.add(rect);
  EXPECT_EQ(testing::quads_as_triangles(batch.build_vertex_array()).size(), c.triangle_vertices);
  EXPECT_EQ(batch.collect_border_lines().size(), c.lines);
  EXPECT_EQ(rect.border_lines().size(), c.lines);

  // Straight into a line batch: the same segments, vertex for vertex, as outline segments.
  rect.transparency = 0.5;
  // The rectangle is queued again so that the new transparency reaches both paths compared below.
  batch.clear();
  batch.add(rect);
  LineBatch from_records, direct;
  for (const LineInstance& line : batch.collect_border_lines()) from_records.add_outline(line);
  batch.collect_border_lines(direct);
  EXPECT_EQ(direct.outline_count(), c.lines);
  // The direct path queues outline segments and not line records, so the borders do not use up the
  // limit for ordinary lines.
  EXPECT_TRUE(direct.lines().empty());
  const auto expected = from_records.build_vertex_array();
  const auto got = direct.build_vertex_array();
  ASSERT_EQ(got.size(), 2 * c.lines);
  for (size_t i = 0; i < got.size(); ++i) {
    // Compared byte for byte, so the direct path must match in the packed colour and even in the
    // sign of a zero.
    EXPECT_EQ(std::memcmp(&got[i], &expected[i], sizeof(SolidVertex)), 0) << "vertex " << i;
  }
  // Cases with a thick border or none have no line vertices to look at.
  if (!got.empty()) {
    EXPECT_NEAR(testing::color_of(got[0]).a, 0.5, testing::CHANNEL_STEP);
    EXPECT_NEAR(testing::color_of(got[0]).r, c.border_color ? 1.0 : 0.2, testing::CHANNEL_STEP) << "the border colour when given, else the fill colour";
  }
}

// A thin border has one line for each outline point: 4 when sharp, 36 when rounded. A thick one
// has a quad of 6 vertices for each edge: 4 x 6 = 24 sharp, and 16 x 6 = 96 with 3 segments a
// corner. A width of 5 on a filled rectangle draws nothing without a border colour.
INSTANTIATE_TEST_SUITE_P(Cases, RectBorderTest, ::testing::Values(
    BorderCase{"outline_sharp", false, false, 1.0, 0, 0, 4},
    BorderCase{"outline_rounded", false, false, 1.0, 5, 0, 36},
    BorderCase{"outline_1_01_is_thin", false, false, 1.01, 0, 0, 4},
    BorderCase{"outline_1_02_is_thick", false, false, 1.02, 0, 24, 0},
    BorderCase{"outline_thick_rounded", false, false, 3.0, 5, 96, 0},
    BorderCase{"filled_no_border_color", true, false, 5.0, 0, 6, 0},
    BorderCase{"filled_thin_border", true, true, 1.0, 0, 6, 4},
    BorderCase{"filled_thick_border", true, true, 4.0, 0, 30, 0},
    BorderCase{"filled_thick_rounded_border", true, true, 4.0, 5, 48 + 96, 0}),  // fill at 3 segments a corner
    [](const auto& info) { return std::string(info.param.name); });

TEST(RectangleBatchTest, ThickStrokeIsCentredOnTheOutlineAndReachesPastTheEnds) {
  RectangleBatch batch;
  RectangleInstance rect = centred(20, 10);
  rect.center = Vec3{0, 0, 4};
  rect.width = 4;
  rect.border_color = Color{1, 0, 1, 0.5};
  rect.transparency = 0.5;
  batch.add(rect);
  const auto v = testing::quads_as_triangles(batch.build_vertex_array());
  // Six vertices for the fill come first, followed by four stroke quads of six.
  ASSERT_EQ(v.size(), 30u);
  const auto stroke = std::span(v).subspan(6);
  const auto b = bounds_of(stroke);
  // Half of the width of 4 lies outside the edge, so the extent grows by 2 on each side: 10 + 2 =
  // 12 and 5 + 2 = 7.
  EXPECT_NEAR(b.min_x, -12, 1e-6);
  EXPECT_NEAR(b.max_x, 12, 1e-6);
  EXPECT_NEAR(b.min_y, -7, 1e-6);
  EXPECT_NEAR(b.max_y, 7, 1e-6);
  for (const auto& vert : stroke) {
    // The stroke is laid at z = 0, although the rectangle's centre is at z = 4.
    EXPECT_EQ(vert.z, 0.0f);
    EXPECT_EQ(testing::color_of(vert).r, 1.0f);
    EXPECT_EQ(testing::color_of(vert).g, 0.0f);
    EXPECT_NEAR(testing::color_of(vert).a, 0.25, testing::CHANNEL_STEP);
  }
  // The top edge's quad spans the full width plus half the stroke on each side, 4 high.
  EXPECT_NEAR(total_area(stroke.first(6)), 24 * 4, 1e-6);
  // Inside the ring nothing of the stroke.
  EXPECT_EQ(coverage_at(stroke, 0, 0), 0);
}

TEST(RectangleBatchTest, ThinBorderLinesCarryTheRectangleStyle) {
  RectangleBatch batch;
  RectangleInstance rect = centred(20, 10);
  rect.fill = false;
  rect.transparency = 0.3;
  batch.add(rect);
  const auto lines = batch.collect_border_lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].color, rect.color);
  // Transparency travels as its own field and is not multiplied into the colour here. The line
  // batch does that when it builds.
  EXPECT_EQ(lines[0].transparency, 0.3);
  EXPECT_EQ(*lines[0].p0, (Vec3{-10, -5, 0}));
  EXPECT_EQ(*lines[3].p1, (Vec3{-10, -5, 0}));  // the closing edge
}

// ---- batch life cycle and limits ---------------------------------------------------------------------

TEST(RectangleBatchTest, EmptyQueueWritesNothing) {
  RectangleBatch batch;
  FakeMapped mapped(16);
  batch.upload(mapped.span());
  EXPECT_EQ(batch.vertex_count(), 0u);
  EXPECT_TRUE(mapped.untouched());
}

TEST(RectangleBatchTest, UploadWithoutBufferIsRefused) {
  RectangleBatch batch;
  batch.add(centred(2, 2));
  try {
    batch.upload({});
    FAIL();
  } catch (const BatchError& e) {
    EXPECT_STREQ(e.what(), "RectangleBatch.create_buffer() was not called");
  }
}

TEST(RectangleBatchTest, OverCapacityRaisesBeforeWritingAnything) {
  RectangleBatch batch;
  RectangleInstance fade = centred(40, 20);
  fade.color_spec = RED_TO_BLUE;
  // 341 sharp fade shells (3456 triangle vertices each) fit in 1,179,648; 342 do not. Each is
  // drawn as 576 quads of four vertices.
  for (int i = 0; i < 341; ++i) batch.add(fade);
  FakeMapped mapped(RectangleBatch::MAX_VERTICES);
  batch.upload(mapped.span());
  // The capacity is checked in triangle vertices, but the count reported for drawing is four for
  // each quad, 785664 here.
  EXPECT_EQ(batch.vertex_count(), 341u * 576u * 4u);

  FakeMapped fresh(RectangleBatch::MAX_VERTICES);
  // The queue still holds the 341 shells from the first upload, so one more is enough to pass the
  // limit.
  batch.add(fade);
  try {
    batch.upload(fresh.span());
    FAIL() << "an overfull batch was uploaded";
  } catch (const BatchError& e) {
    EXPECT_STREQ(e.what(), "Rectangle vertex data exceeds buffer capacity");
  }
  EXPECT_EQ(batch.vertex_count(), 0u);
  EXPECT_TRUE(fresh.untouched());
}

TEST(RectangleBatchTest, PrimitiveLimitStopsAHugeFrame) {
  RectangleBatch batch;
  RectangleInstance fade = centred(40, 20);
  fade.color_spec = RED_TO_BLUE;
  // 2134 fade grids of 1152 triangles pass 4096 x 600 primitives; the build stops at the first one over.
  for (int i = 0; i < 2134; ++i) batch.add(fade);
  try {
    testing::quads_as_triangles(batch.build_vertex_array());
    FAIL();
  } catch (const BatchError& e) {
    // The limit is 4096 x 600 = 2457600. 2133 grids make 2457216 triangles, so the last one runs
    // over partway, and the message gives the first number past the limit. These shells are past
    // the vertex capacity as well, yet the build reports the primitives.
    EXPECT_STREQ(e.what(), "Too many filled rect layers/tris (2457601)");
  }
  EXPECT_EQ(batch.vertex_count(), 0u);
}

TEST(RectOutlineLocalTest, RingInTheRectangleFrame) {
  std::vector<std::array<double, 2>> ring;
  // The sizes are half lengths. The first arc runs from (-20, -10 + 4) to (-20 + 4, -10), which
  // with 2 segments are points 0 and 2.
  detail::rounded_rect_outline_local(20, 10, 4, 2, ring);
  ASSERT_EQ(ring.size(), 12u);
  EXPECT_NEAR(ring[0][0], -20, 1e-12);
  EXPECT_NEAR(ring[0][1], -6, 1e-12);
  EXPECT_NEAR(ring[2][0], -16, 1e-12);
  EXPECT_NEAR(ring[2][1], -10, 1e-12);
  // The same vector is passed again and ends up with 4 points, so its old contents are replaced. A
  // radius of 0 gives the plain corners whatever the number of segments.
  detail::rounded_rect_outline_local(20, 10, 0, 8, ring);
  ASSERT_EQ(ring.size(), 4u);
  EXPECT_EQ(ring[2], (std::array<double, 2>{20, 10}));
}

TEST(RectangleBatchTest, MalformedRecordRaisesBeforeWritingAnything) {
  RectangleBatch batch;
  batch.add(centred(2, 2));
  // A centre without lengths, queued behind a valid rectangle, so the upload has to find the error
  // before it copies anything.
  batch.add(RectangleInstance{.center = Vec3{1, 1}});
  FakeMapped mapped(64);
  EXPECT_THROW(batch.upload(mapped.span()), BatchError);
  EXPECT_TRUE(mapped.untouched());
  EXPECT_EQ(batch.vertex_count(), 0u);
  // The refused upload keeps the queue, so building it again gives the same error.
  EXPECT_EQ(error_of(batch), "Rectangle needs (corner_0, corner_3) or (center, lengths[, rotation_z])");
}

TEST(RectangleBatchTest, UploadTwiceRebuildsTheWholeQueue) {
  RectangleBatch batch;
  batch.add(centred(2, 2));
  FakeMapped mapped(64);
  batch.upload(mapped.span());
  batch.add(centred(4, 4));
  batch.upload(mapped.span());
  // Two rectangles of four vertices each. If the second upload had appended to the first, the
  // count would be 12.
  EXPECT_EQ(batch.vertex_count(), 8u);
  // Vertex 4 is the top-left corner of the second rectangle, at x = -4 / 2.
  EXPECT_EQ(mapped.data[4].x, -2.0f);
}

TEST(FanFillTrisTest, FanAboutTheCentreAndNothingBelowThreePoints) {
  const std::vector<Vec3> ring = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const auto tris = detail::fan_fill_tris({0.5, 0.5}, ring);
  ASSERT_EQ(tris.size(), 4u);
  // The last triangle closes the fan by wrapping round to the first ring point.
  EXPECT_EQ(tris[3][2], (Vec3{0, 0}));
  EXPECT_TRUE(detail::fan_fill_tris({0, 0}, std::span<const Vec3>(ring).first(2)).empty());
}

}  // namespace
}  // namespace morlo::engine
