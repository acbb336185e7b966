// The borderless hit test and the radius of the window's cut.
#include <gtest/gtest.h>

#include <numbers>
#include <vector>

#include "platform/window_shape.h"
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

// A 1400 x 1000 window cut with corners of 24 and a band of 8. Each point lies on the visible window,
// `depth` pixels in from the rounded outline of a corner's arc, at `angle` degrees from that corner's
// horizontal edge towards its vertical one.
enum Corner { TopLeft, TopRight, BottomLeft, BottomRight };
struct ArcCase {
  Corner corner;
  double depth, angle;
  bool resizes;  // from that corner; otherwise what lies beneath the band (the title band or the page)
};
class RoundedCornerHit : public ::testing::TestWithParam<ArcCase> {};
TEST_P(RoundedCornerHit, FollowsTheCut) {
  constexpr int W = 1400, H = 1000, R = 24;
  const ArcCase c = GetParam();
  const bool left = c.corner == TopLeft || c.corner == BottomLeft, top = c.corner == TopLeft || c.corner == TopRight;
  const double a = c.angle * std::numbers::pi / 180, reach = R - c.depth;
  const double mx = left ? R - reach * std::sin(a) : W - R + reach * std::sin(a);
  const double my = top ? R - reach * std::cos(a) : H - R + reach * std::cos(a);
  const auto rows = platform::rounded_rect_spans(W, H, R);
  const auto& row = rows.at(static_cast<std::size_t>(my));
  ASSERT_TRUE(mx >= row.x && mx < row.x + row.w) << "(" << mx << ", " << my << ") is not on the window";
  const WindowHit want = c.resizes ? WindowHit{HitAction::Resize, (left ? RESIZE_L : RESIZE_R) | (top ? RESIZE_T : RESIZE_B)}
                         : top     ? WindowHit{HitAction::Move, 0}
                                   : WindowHit{};
  EXPECT_EQ(hit_test_borderless(mx, my, W, H, 71.4, 8, 32, R), want) << "(" << mx << ", " << my << ")";
}
INSTANTIATE_TEST_SUITE_P(
    Arcs, RoundedCornerHit,
    ::testing::ValuesIn([] {
      std::vector<ArcCase> cases;
      for (Corner k : {TopLeft, TopRight, BottomLeft, BottomRight}) {
        cases.push_back({k, 3, 45, true});    // the diagonal, 3 in
        cases.push_back({k, 1, 8, true});     // where the arc meets the horizontal edge
        cases.push_back({k, 2, 85, true});    // where it meets the vertical edge
        cases.push_back({k, 7.5, 30, true});  // the band's inner rim
        cases.push_back({k, 10, 45, false});  // past the band
      }
      return cases;
    }()));

struct EdgeCase {
  double mx, my;
  WindowHit want;
};
class RoundedEdgeHit : public ::testing::TestWithParam<EdgeCase> {};
TEST_P(RoundedEdgeHit, StraightBandsStay) {
  const EdgeCase c = GetParam();
  EXPECT_EQ(hit_test_borderless(c.mx, c.my, 1400, 1000, 71.4, 8, 32, 24), c.want);
}
INSTANTIATE_TEST_SUITE_P(Edges, RoundedEdgeHit,
                         ::testing::Values(EdgeCase{3, 500, {HitAction::Resize, RESIZE_L}},
                                           EdgeCase{3, 26, {HitAction::Resize, RESIZE_L}},  // below the arc
                                           EdgeCase{1397, 974, {HitAction::Resize, RESIZE_R}},
                                           EdgeCase{700, 997, {HitAction::Resize, RESIZE_B}},
                                           EdgeCase{26, 997, {HitAction::Resize, RESIZE_B}},
                                           EdgeCase{30, 3, {HitAction::Move, 0}},  // the top edge moves
                                           EdgeCase{1370, 3, {HitAction::Move, 0}}));

TEST(BorderlessHit, EmptyWindowIsClient) { EXPECT_EQ(hit_test_borderless(0, 0, 0, 10, 0, 8, 32), WindowHit{}); }

TEST(ShapeRadius, FollowsTheViewScale) {
  const ClientFrame frame{.x0 = 50, .y0 = 60, .x1 = 1450, .y1 = 1060, .radius = 24};
  EXPECT_EQ(client_shape_radius(frame, 1400, 1000, 1400, 1000), 24);
  EXPECT_EQ(client_shape_radius(frame, 700, 500, 1400, 1000), 12);
  EXPECT_EQ(client_shape_radius(frame, 1400, 31, 1400, 1000), 0);  // too small to cut
  EXPECT_EQ(client_shape_radius({.radius = 0}, 1400, 1000, 1400, 1000), 10);
  EXPECT_EQ(client_shape_radius({.radius = 500}, 40, 40, 40, 40), 19);  // never past half the side
}

TEST(ResizeEdges, BandsOfTheGivenWidth) {
  EXPECT_EQ(resize_edges(4, 4, 1400, 1000, 8), RESIZE_L | RESIZE_T);
  EXPECT_EQ(resize_edges(700, 4, 1400, 1000, 8), RESIZE_T);  // unlike the hit test, the top middle resizes
  EXPECT_EQ(resize_edges(700, 500, 1400, 1000, 8), 0);
  EXPECT_EQ(resize_edges(1392, 992, 1400, 1000, 8), RESIZE_R | RESIZE_B);
  EXPECT_EQ(resize_edges(1391, 991, 1400, 1000, 8), 0);
  EXPECT_EQ(resize_edges(0, 0, 0, 1000, 8), 0);
}

struct AspectCase {
  double width, height, aw, ah;
  int min_w, min_h;
  std::pair<int, int> want;
};
class AspectSize : public ::testing::TestWithParam<AspectCase> {};
TEST_P(AspectSize, WidthLeads) {
  const AspectCase c = GetParam();
  EXPECT_EQ(apply_aspect_size(c.width, c.height, c.aw, c.ah, c.min_w, c.min_h), c.want);
}
INSTANTIATE_TEST_SUITE_P(
    Sizes, AspectSize,
    ::testing::Values(AspectCase{1920.9, 5, 7, 5, 400, 300, {1920, 1371}},  // width truncated, height ignored
                      AspectCase{1000, 9999, 16, 9, 400, 300, {1000, 562}},  // 562.5 rounds to even
                      AspectCase{100, 100, 7, 5, 400, 300, {400, 300}},     // both floors
                      AspectCase{500, 200, 4, 1, 400, 300, {500, 300}},      // the height floor alone
                      AspectCase{800, 600, 7, 0, 400, 300, {800, 600}},      // no ratio: the height stays
                      AspectCase{800, 600, 0, 5, 400, 300, {800, 600}}));

struct PixelFrameCase {
  ClientFrame frame;
  int win_w, win_h;
  double scene_w, scene_h;
  PixelFrame want;
};
class FrameToPixels : public ::testing::TestWithParam<PixelFrameCase> {};
TEST_P(FrameToPixels, ScaledCornersAndClampedRadius) {
  const PixelFrameCase c = GetParam();
  EXPECT_EQ(scene_frame_to_window_pixels(c.frame, c.win_w, c.win_h, c.scene_w, c.scene_h), c.want);
}
INSTANTIATE_TEST_SUITE_P(
    Frames, FrameToPixels,
    ::testing::Values(
        PixelFrameCase{{0, 0, 1400, 1000, 24}, 1400, 1000, 1400, 1000, {0, 0, 1400, 1000, 24}},
        PixelFrameCase{{0, 0, 1400, 1000, 24}, 700, 500, 1400, 1000, {0, 0, 700, 500, 12}},
        PixelFrameCase{{0, 0, 1400, 1000, 4}, 700, 500, 1400, 1000, {0, 0, 700, 500, 8}},       // the 8 floor
        PixelFrameCase{{0, 0, 1400, 1000, 0}, 1400, 1000, 1400, 1000, {0, 0, 1400, 1000, 12}},  // 10, raised to 1.2%
        PixelFrameCase{{0, 0, 1400, 1000, 4}, 2800, 2000, 1400, 1000, {0, 0, 2800, 2000, 24}},  // 1.2% of 2000
        PixelFrameCase{{0, 0, 500, 500, 0}, 1000, 1000, 500, 500, {0, 0, 1000, 1000, 20}},     // 0 reads as 10
        PixelFrameCase{{10, 10, 20, 20, 50}, 100, 100, 100, 100, {10, 10, 20, 20, 4}},          // half the side
        PixelFrameCase{{10, 10, 13, 13, 50}, 100, 100, 0, 0, {1000, 1000, 1300, 1300, 149}},    // scene 0 reads as 1
        PixelFrameCase{{0, 0, 2, 2, 50}, 2, 2, 2, 2, {0, 0, 2, 2, 2}}));                        // never under 2

}  // namespace
}  // namespace morlo::shell
