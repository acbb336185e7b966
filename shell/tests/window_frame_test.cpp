// The borderless hit test and the radius of the window's cut.
#include <gtest/gtest.h>

#include "shell/window_frame.h"

namespace morlo::shell {
namespace {

struct HitCase {
  double mx, my, title_h;
  WindowHit want;
};
class BorderlessHit : public ::testing::TestWithParam<HitCase> {};
TEST_P(BorderlessHit, OnA1400x1000Window) {
  const HitCase c = GetParam();
  EXPECT_EQ(hit_test_borderless(c.mx, c.my, 1400, 1000, c.title_h, 8, 32), c.want);
}
INSTANTIATE_TEST_SUITE_P(
    Points, BorderlessHit,
    ::testing::Values(HitCase{4, 4, 0, {HitAction::Resize, RESIZE_T | RESIZE_L}},
                      HitCase{700, 4, 0, {HitAction::Move, 0}},  // the top middle moves
                      HitCase{700, 500, 0, {HitAction::Client, 0}},
                      HitCase{1396, 500, 0, {HitAction::Resize, RESIZE_R}},
                      HitCase{700, 996, 0, {HitAction::Resize, RESIZE_B}},
                      HitCase{4, 996, 0, {HitAction::Resize, RESIZE_B | RESIZE_L}},
                      HitCase{1396, 4, 0, {HitAction::Resize, RESIZE_T | RESIZE_R}},
                      HitCase{700, 71, 71.4, {HitAction::Move, 0}},  // the title band widened
                      HitCase{700, 72, 71.4, {HitAction::Client, 0}},
                      HitCase{700, 40, 0, {HitAction::Client, 0}}));

TEST(BorderlessHit, EmptyWindowIsClient) { EXPECT_EQ(hit_test_borderless(0, 0, 0, 10, 0, 8, 32), WindowHit{}); }

TEST(ShapeRadius, FollowsTheViewScale) {
  const ClientFrame frame{.x0 = 50, .y0 = 60, .x1 = 1450, .y1 = 1060, .radius = 24};
  EXPECT_EQ(client_shape_radius(frame, 1400, 1000, 1400, 1000), 24);
  EXPECT_EQ(client_shape_radius(frame, 700, 500, 1400, 1000), 12);
  EXPECT_EQ(client_shape_radius(frame, 1400, 31, 1400, 1000), 0);  // too small to cut
  EXPECT_EQ(client_shape_radius({.radius = 0}, 1400, 1000, 1400, 1000), 10);
  EXPECT_EQ(client_shape_radius({.radius = 500}, 40, 40, 40, 40), 19);  // never past half the side
}

}  // namespace
}  // namespace morlo::shell
