// shared_engine/tests/batch_common_test.cpp — the shared pieces of the geometry batches: the fade
// sampler against the colour routines it stands in for, and the vertex sink's storage, capacity and
// overflow count; batches reusing their storage across frames of different sizes.
#include "shared_engine/batch_common.h"

#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "shared_engine/rect_batch.h"
#include "shared_engine/triangle_batch.h"

namespace morlo::engine {
namespace {

// Comparing bits lets a NaN match an identical NaN and tells -0.0 from 0.0, both of which == would
// decide the other way.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool same_vertices(std::span<const SolidVertex> a, std::span<const SolidVertex> b) {
  // The empty case is settled first because an empty span may hold a null pointer, which memcmp
  // must not be given.
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size_bytes()) == 0);
}

// The number travels in x, so a test can tell which vertex landed where.
SolidVertex numbered(int i) { return {static_cast<float>(i), 0, 0, 1, 1, 1, 1}; }

// ---- fade sampler ------------------------------------------------------------------------------------

TEST(FadeSamplerTest, GivesTheColourRoutinesResultsBitForBit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Besides ordinary fades, the sets hold channels outside 0 to 1, a NaN channel and a list of
  // five stops.
  const std::vector<std::vector<Rgb>> stop_sets = {
      {{1, 0, 0}, {0, 0, 1}},
      {{1.5, -0.25, 0.5}, {0.2, nan, 0.9}, {0.3, 0.3, 0.3}},
      {{0, 0, 0}, {1, 1, 1}, {0.5, 0.25, 0.75}, {0.1, 0.9, 0.4}, {0.6, 0.6, 0.0}},
  };
  // Zero, negative and tiny half sizes exercise boxes with no usable extent.
  const std::vector<std::array<double, 2>> halves = {{60, 24}, {0, 5}, {-3, 0}, {1e-7, 1e-7}};
  // The values sit on, just inside and beyond the edges of the 60 by 24 box, with a negative zero
  // and a NaN added.
  const std::vector<double> coords = {-1e9, -61, -60, -23.999, -7.25, -0.0, 0, 0.5, 11.1, 24, 59.99, 60, 80, nan};
  // One scratch vector is handed to every sampler in turn, so leftovers from an earlier stop list
  // would show up as a mismatch.
  std::vector<Rgb> scratch;
  int checked = 0;
  for (const auto& stops : stop_sets) {
    for (int d = 0; d < 6; ++d) {
      const ColorSpec spec{stops, static_cast<FadeDirection>(d)};
      const detail::FadeSampler fade(spec, scratch);
      for (const auto& [hw, hh] : halves) {
        const auto bounds = detail::FadeSampler::bounds(hw, hh);
        for (double lx : coords) {
          for (double ly : coords) {
            const double t = gradient_t_local(lx, ly, hw, hh, spec.direction);
            // ASSERT ends the test at the first difference; EXPECT could print thousands of
            // failures from these nested loops.
            ASSERT_TRUE(same_bits(fade.t_local(lx, ly, bounds), t)) << lx << ", " << ly << " direction " << d;
            const Rgb want = sample_stops(spec.stops, t);
            const Rgb got = fade.at_local(lx, ly, bounds);
            for (int c = 0; c < 3; ++c) ASSERT_TRUE(same_bits(got[c], want[c])) << "t " << t << " channel " << c;
            ++checked;
          }
        }
      }
    }
  }
  // Feeds t directly, including values outside 0 to 1 that the sampler has to treat as
  // sample_stops does.
  for (double t : {-1.0, -0.0, 0.0, 0.25, 0.5, 0.999999, 1.0, 2.0, nan}) {
    const ColorSpec spec{stop_sets[2], FadeDirection::H};
    const detail::FadeSampler fade(spec, scratch);
    const Rgb want = sample_stops(spec.stops, t);
    const Rgb got = fade.at(t);
    for (int c = 0; c < 3; ++c) EXPECT_TRUE(same_bits(got[c], want[c])) << "t " << t;
  }
  // Shows that the loops really ran: 3 stop sets, 6 directions, 4 boxes and 14 x 14 points make
  // 14112 checks.
  EXPECT_GT(checked, 1000);
}

// ---- vertex sink -------------------------------------------------------------------------------------

TEST(VertexSinkTest, EachFrameWritesFromTheStartAndShowsOnlyItsOwnVertices) {
  std::vector<SolidVertex> storage;
  {
    // This sink ends with its block while the storage lives on with 40 vertices in it, as it would
    // between two frames.
    detail::VertexSink sink(storage, 100);
    for (int i = 0; i < 40; ++i) sink.put(numbered(i));
    EXPECT_EQ(sink.size(), 40u);
  }
  detail::VertexSink sink(storage, 100);
  EXPECT_EQ(sink.size(), 0u);
  EXPECT_TRUE(sink.vertices().empty());
  sink.put(numbered(7));
  sink.triangle(numbered(1), numbered(2), numbered(3));
  ASSERT_EQ(sink.vertices().size(), 4u);
  // The storage should now start with 7, 1, 2, 3, so index 3 holds the triangle's last vertex and
  // none of the earlier 40 shows.
  EXPECT_EQ(sink.vertices()[0].x, 7);
  EXPECT_EQ(sink.vertices()[3].x, 3);
  EXPECT_FALSE(sink.overflowed());
}

TEST(VertexSinkTest, FillsUpToTheCapacityAndCountsTheRest) {
  const std::vector<SolidVertex> ring = {numbered(1), numbered(2), numbered(3), numbered(4)};
  std::vector<SolidVertex> expected;
  // Spells out the closed fan: 0 1 2, 0 2 3, 0 3 4 and 0 4 1, twelve vertices in all.
  for (size_t i = 0; i < ring.size(); ++i) {
    expected.push_back(numbered(0));
    expected.push_back(ring[i]);
    expected.push_back(ring[(i + 1) % ring.size()]);
  }
  // Covers no room, a cut inside a triangle (1, 7 and 11), an exact fit at 12 and one to spare.
  for (size_t capacity : {0, 1, 7, 11, 12, 13}) {
    std::vector<SolidVertex> storage;
    detail::VertexSink sink(storage, capacity);
    sink.fan(numbered(0), ring);
    const size_t kept = std::min<size_t>(capacity, expected.size());
    ASSERT_EQ(sink.size(), kept) << capacity;
    EXPECT_TRUE(same_vertices(sink.vertices(), std::span<const SolidVertex>(expected).first(kept))) << capacity;
    // The total includes the vertices that were dropped: capacity 7 keeps 7, reports 12 and counts
    // as overflowed.
    EXPECT_EQ(sink.total(), expected.size()) << capacity;
    EXPECT_EQ(sink.overflowed(), capacity < expected.size()) << capacity;
    EXPECT_LE(storage.size(), capacity);
  }
}

TEST(VertexSinkTest, FanOfFewerThanThreePointsIsNothing) {
  std::vector<SolidVertex> storage;
  detail::VertexSink sink(storage, 100);
  const std::vector<SolidVertex> two = {numbered(1), numbered(2)};
  sink.fan(numbered(0), two);
  // Checks the total and not the size, since the total would also reveal vertices that were
  // offered and dropped.
  EXPECT_EQ(sink.total(), 0u);
}

// ---- batches across frames ---------------------------------------------------------------------------

TEST(BatchStorageTest, ASmallFrameAfterALargeOneIsBuiltAsOnItsOwn) {
  // Fade, rounded corners and a layer together make this rectangle need far more vertices than the
  // plain one.
  RectangleInstance faded{.center = Vec3{10, 20}, .rotation_z = 0.4, .lengths = RectLengths{120, 48},
                          .corner_radius = 8, .color_spec = ColorSpec{{{1, 0, 0}, {0, 0, 1}}, FadeDirection::D}};
  faded.layers = {{.scale = 0.6, .color = {0.9, 0.9, 0.9}}};
  const RectangleInstance plain{.color = {0.2, 0.3, 0.4}, .corner_0 = Vec3{0, 0}, .corner_3 = Vec3{30, 10}};

  RectangleBatch fresh;
  fresh.add(plain);
  const auto built = fresh.build_vertex_array();
  // Copied out as the reference, so the comparison below does not depend on the batch's own
  // storage.
  const std::vector<SolidVertex> alone(built.begin(), built.end());

  RectangleBatch reused;
  for (int i = 0; i < 20; ++i) reused.add(faded);
  const size_t large = reused.build_vertex_array().size();
  // From here the batch holds the same single record as the fresh one, so its vertices must match
  // byte for byte despite the larger build before.
  reused.clear();
  reused.add(plain);
  const auto small = reused.build_vertex_array();
  EXPECT_GT(large, small.size());
  EXPECT_EQ(reused.vertex_count(), alone.size());
  EXPECT_TRUE(same_vertices(small, alone));

  TriangleBatch triangles;
  for (int i = 0; i < 10; ++i) {
    triangles.add({.color_spec = ColorSpec{{{1, 0, 0}, {0, 1, 0}}},
                   .points = std::array<Vec3, 3>{Vec3{0, 0}, Vec3{50, 0}, Vec3{0, 50}}});
  }
  EXPECT_GT(triangles.build_vertex_array().size(), 3u);
  triangles.clear();
  triangles.add({.points = std::array<Vec3, 3>{Vec3{0, 0}, Vec3{5, 0}, Vec3{0, 5}}});
  // A plain triangle is exactly three vertices; a higher count would mean that part of the faded
  // build was still showing.
  EXPECT_EQ(triangles.build_vertex_array().size(), 3u);
  EXPECT_EQ(triangles.vertex_count(), 3u);
}

}  // namespace
}  // namespace morlo::engine
