// shared_engine/tests/line_batch_test.cpp — segment ends, colours and the line batch's limits.
#include "shared_engine/line_batch.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "shared_engine/tests/batch_test_util.h"

namespace morlo::engine {
namespace {

using testing::FakeMapped;

// Each component is compared on its own, so a failure names the axis. The tolerance absorbs
// rounding in the centre form, where cos(pi / 2) comes out near 6e-17 rather than 0.
void expect_vec(const Vec3& got, const Vec3& want) {
  EXPECT_NEAR(got.x, want.x, 1e-9);
  EXPECT_NEAR(got.y, want.y, 1e-9);
  EXPECT_NEAR(got.z, want.z, 1e-9);
}

TEST(LineInstanceTest, EndPointsWinOverTheCentreForm) {
  // Both forms are filled in. The centre form would put the ends 25 either side of (100, 100), so
  // the expected values can only come from p0 and p1.
  LineInstance line{.p0 = Vec3{1, 2}, .p1 = Vec3{3, 4, 5}, .center = Vec3{100, 100}, .length = 50.0};
  const auto ends = line.endpoints();
  expect_vec(ends[0], {1, 2, 0});
  expect_vec(ends[1], {3, 4, 5});
}

TEST(LineInstanceTest, CentreAndLengthDefaultToTheXAxis) {
  LineInstance line{.center = Vec3{0, 0, 0}, .length = 10.0};
  // Half of the length goes to each side of the centre, 10 / 2 = 5, along x because the rotation
  // stays at zero.
  const auto ends = line.endpoints();
  expect_vec(ends[0], {-5, 0, 0});
  expect_vec(ends[1], {5, 0, 0});
}

TEST(LineInstanceTest, RotationTurnsTheCentreForm) {
  // A quarter turn makes the line run along (0, 1), so the half length of 2 moves y only, to 10 -
  // 2 and 10 + 2.
  LineInstance line{.center = Vec3{10, 10}, .length = 4.0, .rotation_z = std::numbers::pi / 2};
  const auto ends = line.endpoints();
  expect_vec(ends[0], {10, 8, 0});
  expect_vec(ends[1], {10, 12, 0});
}

TEST(LineInstanceTest, DirectionWinsOverRotation) {
  // The direction is normalised before use: half of 4 along the unit vector (0, 0, 1) gives z = -2
  // and 2, where the raw vector would give -4 and 4.
  LineInstance line{.center = Vec3{1, 1, 0}, .length = 4.0, .rotation_z = 1.0, .direction = Vec3{0, 0, 2}};
  const auto ends = line.endpoints();
  expect_vec(ends[0], {1, 1, -2});
  expect_vec(ends[1], {1, 1, 2});
}

TEST(LineInstanceTest, ZeroDirectionIsRefused) {
  // A direction that is set but zero is an error. It does not fall back to the x axis, as an unset
  // one does.
  LineInstance line{.center = Vec3{}, .length = 4.0, .direction = Vec3{0, 0, 0}};
  try {
    line.endpoints();
    FAIL() << "a zero direction was accepted";
  } catch (const BatchError& e) {
    EXPECT_STREQ(e.what(), "Line direction is zero-length");
  }
}

TEST(LineInstanceTest, NoEndsAndNoCentreFormIsRefused) {
  // Each record holds only half of a form: an end without its partner, and a centre without a
  // length.
  LineInstance only_p0{.p0 = Vec3{1, 1}};
  LineInstance no_length{.center = Vec3{1, 1}};
  for (const auto& line : {only_p0, no_length}) {
    try {
      line.endpoints();
      FAIL() << "an incomplete line was accepted";
    } catch (const BatchError& e) {
      EXPECT_STREQ(e.what(), "Line needs (p0, p1) or (center, length, rotation_z|direction)");
    }
  }
}

TEST(LineInstanceTest, AlphaIsColourAlphaTimesTransparency) {
  LineInstance rgba{.color = {1, 0, 0, 0.5}, .transparency = 0.5};
  EXPECT_FLOAT_EQ(rgba.rgba().a, 0.25f);
  // A colour of three channels counts as opaque, so the transparency alone decides the alpha: 1 x
  // 0.4.
  LineInstance rgb{.color = {0, 1, 0}, .transparency = 0.4};
  EXPECT_FLOAT_EQ(rgb.rgba().a, 0.4f);
  EXPECT_FLOAT_EQ(rgb.rgba().g, 1.0f);
}

TEST(LineBatchTest, EachSegmentIsTwoVerticesInQueueOrder) {
  LineBatch batch;
  batch.add({.color = {1, 0, 0}, .p0 = Vec3{0, 0}, .p1 = Vec3{10, 0}});
  batch.add_segment({5, 5, 1}, {6, 7, 2}, {0, 0, 1, 0.5}, {.width = 5.0, .transparency = 0.5});
  const auto v = batch.build_vertex_array();
  // ASSERT stops the test here, because the indexing below would read past the end of a shorter
  // array.
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(batch.vertex_count(), 4u);
  EXPECT_EQ(v[0].x, 0.0f);
  EXPECT_EQ(v[1].x, 10.0f);
  EXPECT_EQ(testing::color_of(v[0]).r, 1.0f);
  EXPECT_EQ(v[2].x, 5.0f);
  EXPECT_EQ(v[3].y, 7.0f);
  EXPECT_EQ(v[3].z, 2.0f);
  EXPECT_NEAR(testing::color_of(v[2]).a, 0.25, testing::CHANNEL_STEP);
  EXPECT_NEAR(testing::color_of(v[3]).a, 0.25, testing::CHANNEL_STEP);
  // The width travels with the record only.
  EXPECT_EQ(batch.lines()[1].width, 5.0);
}

// A frame's own lines are read where they lie: they come first, outline segments and later lines
// keep their places after them, a second list joins by copy, and the lines limit counts them all.
TEST(LineBatchTest, LinesReadInPlaceKeepTheirPlaceAndCount) {
  // Taken in queue order, the x values of all segments run from 0 to 9, so a vertex's x must equal
  // its index. This list has to outlive the builds that read it in place.
  const std::vector<LineInstance> own = {{.color = {1, 0, 0}, .p0 = Vec3{0, 0}, .p1 = Vec3{1, 0}},
                                         {.color = {1, 0, 0}, .p0 = Vec3{2, 0}, .p1 = Vec3{3, 0}}};
  const std::vector<LineInstance> more = {{.color = {0, 0, 1}, .p0 = Vec3{8, 0}, .p1 = Vec3{9, 0}}};
  LineBatch batch;
  batch.add_all(own);
  batch.add_outline({4, 0, 0}, {5, 0, 0}, VertexColor{0, 1, 0, 1});
  batch.add({.color = {1, 1, 1}, .p0 = Vec3{6, 0}, .p1 = Vec3{7, 0}});
  batch.add_all(more);
  const auto v = batch.build_vertex_array();
  ASSERT_EQ(v.size(), 10u);
  for (size_t i = 0; i < v.size(); ++i) EXPECT_EQ(v[i].x, static_cast<float>(i)) << i;
  EXPECT_EQ(batch.lines().size(), 2u) << "only the records the batch copied are its own";

  batch.clear();
  const std::vector<LineInstance> too_many(LineBatch::MAX_LINE_SEGMENTS, own[0]);
  batch.add_all(too_many);
  EXPECT_NO_THROW(batch.build_vertex_array());
  // One copied record on top of 8192 read in place makes 8193, so the limit has to be checked on
  // the sum of both.
  batch.add(own[1]);
  EXPECT_THROW(batch.build_vertex_array(), BatchError);
  batch.clear();
  // The long list is still alive here, so an empty result means the batch dropped its reference to
  // it.
  EXPECT_TRUE(batch.build_vertex_array().empty()) << "clearing forgets the list read in place";
}

TEST(LineBatchTest, UploadCopiesToTheStartOfTheMappedBuffer) {
  LineBatch batch;
  batch.add_segment({1, 2}, {3, 4}, {1, 1, 1});
  // There is room for eight vertices and only two are built. The buffer's filler value of -7 must
  // survive from index 2 on.
  FakeMapped mapped(8);
  batch.upload(mapped.span());
  EXPECT_EQ(batch.vertex_count(), 2u);
  EXPECT_EQ(mapped.data[0].x, 1.0f);
  EXPECT_EQ(mapped.data[1].y, 4.0f);
  EXPECT_EQ(mapped.data[2].x, -7.0f);  // nothing past the built vertices
}

TEST(LineBatchTest, EmptyQueueWritesNothing) {
  LineBatch batch;
  FakeMapped mapped(4);
  batch.upload(mapped.span());
  EXPECT_EQ(batch.vertex_count(), 0u);
  EXPECT_TRUE(mapped.untouched());
}

TEST(LineBatchTest, UploadWithoutBufferIsRefused) {
  LineBatch batch;
  batch.add_segment({1, 2}, {3, 4}, {1, 1, 1});
  try {
    batch.upload({});
    FAIL();
  } catch (const BatchError& e) {
    EXPECT_STREQ(e.what(), "LineBatch.create_buffer() was not called");
  }
}

TEST(LineBatchTest, FullCapacityIsDrawnOneMoreIsRefusedBeforeWriting) {
  LineBatch batch;
  for (size_t i = 0; i < LineBatch::MAX_LINE_SEGMENTS; ++i) batch.add_segment({0, 0}, {1, 1}, {1, 1, 1});
  FakeMapped mapped(LineBatch::MAX_VERTICES);
  batch.upload(mapped.span());
  EXPECT_EQ(batch.vertex_count(), 16384u);

  // The first buffer already holds vertices, so only a new one can show that the refused upload
  // wrote nothing.
  FakeMapped fresh(LineBatch::MAX_VERTICES);
  // Uploading leaves the queue as it was, so this is segment 8193.
  batch.add_segment({0, 0}, {1, 1}, {1, 1, 1});
  try {
    batch.upload(fresh.span());
    FAIL() << "an overfull batch was uploaded";
  } catch (const BatchError& e) {
    EXPECT_STREQ(e.what(), "Too many lines (8193); max is 8192");
  }
  // The earlier upload had set the count to 16384. A refused one resets it, so no stale count is
  // left to draw with.
  EXPECT_EQ(batch.vertex_count(), 0u);
  EXPECT_TRUE(fresh.untouched());
}

// Segments a shape batch derived from its thin borders have room of their own: however many there
// are, the lines queued beside them keep their full limit, and the error counts only those.
struct LimitCase {
  const char* name;
  size_t lines;
  size_t outlines;
  const char* error;  // null: the frame draws
};

class LineLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(LineLimitTest, QueuedLinesAndOutlineSegmentsHaveTheirOwnLimits) {
  const LimitCase& c = GetParam();
  LineBatch batch;
  // Outline segments end at x = 2 and plain lines at x = 1, which lets a single vertex tell the
  // two kinds apart.
  LineInstance outline{.color = {1, 0, 0}, .p0 = Vec3{0, 0}, .p1 = Vec3{2, 0}};
  // Interleaved, as a frame queues them: lines, then borders, then more lines.
  for (size_t i = 0; i < c.lines / 2; ++i) batch.add_segment({0, 0}, {1, 1}, {1, 1, 1});
  for (size_t i = 0; i < c.outlines; ++i) batch.add_outline(outline);
  for (size_t i = c.lines / 2; i < c.lines; ++i) batch.add_segment({0, 0}, {1, 1}, {1, 1, 1});
  EXPECT_EQ(batch.outline_count(), c.outlines);
  if (c.error == nullptr) {
    const auto vertices = batch.build_vertex_array();
    ASSERT_EQ(vertices.size(), 2 * (c.lines + c.outlines));
    EXPECT_EQ(batch.vertex_count(), vertices.size());
    if (c.outlines > 0) {
      // With 8192 lines, 4096 come first and fill vertices 0 to 8191, so index 8193 is the second
      // end of the first outline segment.
      EXPECT_FLOAT_EQ(vertices[2 * (c.lines / 2) + 1].x, 2.0F) << "drawn in queue order";
    }
    return;
  }
  try {
    batch.build_vertex_array();
    FAIL() << "an overfull batch was built";
  } catch (const BatchError& e) {
    EXPECT_STREQ(e.what(), c.error);
  }
  EXPECT_EQ(batch.vertex_count(), 0u);
}

// The error for 8193 lines beside 144000 outlines names 8193, not the sum. The last two cases sit
// on either side of the outline bound: 262144 is drawn, 262145 is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineLimitTest,
    ::testing::Values(LimitCase{"full_lines_and_many_outlines", 8192, 144000, nullptr},
                    LimitCase{"outlines_alone_past_the_line_limit", 0, 8640, nullptr},
                    LimitCase{"one_line_too_many_beside_outlines", 8193, 144000, "Too many lines (8193); max is 8192"},
                    LimitCase{"outlines_at_their_bound", 0, LineBatch::MAX_OUTLINE_SEGMENTS, nullptr},
                    LimitCase{"one_outline_too_many", 0, LineBatch::MAX_OUTLINE_SEGMENTS + 1,
                              "Too many outline segments (262145); max is 262144"}),
    [](const auto& info) { return std::string(info.param.name); });

// A ring queued at once is the same vertices, order and count as its segments queued one by one,
// between the same lines and at the outline bound too.
TEST(LineBatchTest, OutlineRingQueuesWhatItsSegmentsWould) {
  const std::vector<Vec3> ring = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
  const VertexColor c{0.2F, 0.4F, 0.6F, 0.5F};
  // The second pass starts two short of the outline bound, so the four ring segments end two past
  // it, at 262146.
  for (const size_t before : {size_t{0}, LineBatch::MAX_OUTLINE_SEGMENTS - 2}) {
    LineBatch one_by_one, at_once;
    for (LineBatch* b : {&one_by_one, &at_once}) {
      for (size_t i = 0; i < before; ++i) b->add_outline(Vec3{}, Vec3{1, 0}, c);
      b->add_segment({0, 9}, {9, 9}, {1, 1, 1});
    }
    // The modulo adds the closing edge, from the last point back to the first.
    for (size_t i = 0; i < ring.size(); ++i) one_by_one.add_outline(ring[i], ring[(i + 1) % ring.size()], c);
    at_once.add_outline_ring(ring, c);
    for (LineBatch* b : {&one_by_one, &at_once}) b->add_segment({0, 7}, {9, 7}, {1, 1, 1});
    // Queueing does not refuse anything, so the counts agree even past the bound. Only the build
    // throws.
    EXPECT_EQ(at_once.outline_count(), one_by_one.outline_count());
    if (before > 0) {
      EXPECT_THROW(at_once.build_vertex_array(), BatchError) << "past the bound the frame is refused";
      continue;
    }
    const auto want = one_by_one.build_vertex_array();
    const auto got = at_once.build_vertex_array();
    ASSERT_EQ(got.size(), 2 + 2 * ring.size() + 2);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].x, want[i].x) << i;
      EXPECT_EQ(got[i].y, want[i].y) << i;
      EXPECT_EQ(got[i].rgba, want[i].rgba) << i;
    }
  }
}

TEST(LineBatchTest, ClearForgetsTheOutlineSegments) {
  LineBatch batch;
  // One segment past the bound: if clearing kept the outline count, the build below would throw.
  for (size_t i = 0; i < LineBatch::MAX_OUTLINE_SEGMENTS + 1; ++i) batch.add_outline({.p0 = Vec3{}, .p1 = Vec3{1, 0}});
  batch.clear();
  EXPECT_EQ(batch.outline_count(), 0u);
  for (size_t i = 0; i < LineBatch::MAX_LINE_SEGMENTS; ++i) batch.add_segment({0, 0}, {1, 1}, {1, 1, 1});
  EXPECT_EQ(batch.build_vertex_array().size(), 2 * LineBatch::MAX_LINE_SEGMENTS);
}

TEST(LineBatchTest, RecordErrorLeavesTheBufferUntouched) {
  LineBatch batch;
  batch.add_segment({1, 2}, {3, 4}, {1, 1, 1});
  // The bad record, a centre without a length, comes second. An upload that wrote while it walked
  // the queue would already have stored the good line.
  batch.add({.center = Vec3{1, 1}});
  FakeMapped mapped(8);
  EXPECT_THROW(batch.upload(mapped.span()), BatchError);
  EXPECT_TRUE(mapped.untouched());
  EXPECT_EQ(batch.vertex_count(), 0u);
}

TEST(LineBatchTest, ClearEmptiesTheQueue) {
  LineBatch batch;
  batch.add_segment({1, 2}, {3, 4}, {1, 1, 1});
  // Building first raises the count to 2, so the zero below comes from clear itself and not from a
  // batch that was never built.
  batch.build_vertex_array();
  batch.clear();
  EXPECT_EQ(batch.vertex_count(), 0u);
  EXPECT_TRUE(batch.build_vertex_array().empty());
}

}  // namespace
}  // namespace morlo::engine
