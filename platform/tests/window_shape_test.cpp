// Rows of the rounded window shape on small sizes, and the no-handle answers.
#include <gtest/gtest.h>

#include "platform/window_shape.h"

namespace morlo::platform {
namespace {

TEST(RoundedRectSpans, SmallSizes) {
  EXPECT_TRUE(rounded_rect_spans(0, 5, 2).empty());
  EXPECT_TRUE(rounded_rect_spans(5, 0, 2).empty());
  // No radius: whole rows.
  EXPECT_EQ(rounded_rect_spans(3, 2, 0), (std::vector<ShapeRow>{{0, 0, 3}, {0, 1, 3}}));
  // Radius 2 on 6 x 6: the outer rows are cut by one pixel each side, the middle is whole, and the
  // shape is symmetric top to bottom.
  const auto rows = rounded_rect_spans(6, 6, 2);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0], (ShapeRow{1, 0, 4}));
  EXPECT_EQ(rows[1], (ShapeRow{0, 1, 6}));
  EXPECT_EQ(rows[2], (ShapeRow{0, 2, 6}));
  EXPECT_EQ(rows[5], (ShapeRow{1, 5, 4}));
  // A radius larger than half the side is clamped; every row stays inside the window.
  for (const auto& row : rounded_rect_spans(4, 10, 50)) {
    EXPECT_GE(row.x, 0);
    EXPECT_LE(row.x + row.w, 4);
  }
}

TEST(RoundedRectSpans, LargeRadiusCutsDeeperAtTheTop) {
  const auto rows = rounded_rect_spans(100, 80, 24);
  ASSERT_EQ(rows.size(), 80u);
  EXPECT_GT(rows[0].x, 10);
  EXPECT_EQ(rows[40].x, 0);
  EXPECT_EQ(rows[0].x + rows[0].w, 100 - rows[0].x);
  for (int y = 1; y < 24; ++y) EXPECT_LE(rows[y].x, rows[y - 1].x);
}

TEST(WindowShape, WithoutAHandleNothingIsCut) {
  EXPECT_FALSE(set_rounded_window_shape({}, 100, 100, 10));
  EXPECT_FALSE(enable_borderless_resize({}));
#ifndef _WIN32
  EXPECT_EQ(system_chrome_metrics(), (std::pair<int, int>{8, 32}));
#endif
}

}  // namespace
}  // namespace morlo::platform
