// The part of the scene a window of another shape than the view shows, and the cursor mapped through it.
#include <gtest/gtest.h>

#include "shell/view_fit.h"

namespace morlo::shell {
namespace {

constexpr runtime::ViewCrop VIEW{.x0 = 50, .y0 = 60, .w = 1400, .h = 1000};

struct FitCase {
  int win_w, win_h;
  runtime::ViewCrop want;
};
class FittedView : public ::testing::TestWithParam<FitCase> {};
TEST_P(FittedView, KeepsTheSceneProportions) {
  const FitCase c = GetParam();
  const runtime::ViewCrop got = fitted_view(VIEW, c.win_w, c.win_h);
  EXPECT_DOUBLE_EQ(got.x0, c.want.x0);
  EXPECT_DOUBLE_EQ(got.y0, c.want.y0);
  EXPECT_DOUBLE_EQ(got.w, c.want.w);
  EXPECT_DOUBLE_EQ(got.h, c.want.h);
}
INSTANTIATE_TEST_SUITE_P(
    Screens, FittedView,
    ::testing::Values(FitCase{1920, 1080, {.x0 = 50 - 1700.0 / 9, .y0 = 60, .w = 16000.0 / 9, .h = 1000}},  // wider
                      FitCase{1400, 1400, {.x0 = 50, .y0 = 60 - 200, .w = 1400, .h = 1400}},  // taller
                      FitCase{1540, 1100, VIEW},  // a window at the view's ratio shows the view
                      FitCase{481, 344, VIEW}));  // rounded to a whole pixel of it, too

TEST(FittedView, CursorLandsOnWhatIsDrawn) {
  const runtime::ViewCrop shown = fitted_view(VIEW, 1920, 1080);
  // The scene is drawn 1.08 times its size, 1512 pixels wide: its left edge sits 204 pixels in.
  const auto [lx, ly] = window_to_shown(shown, 204, 0, 1920, 1080);
  EXPECT_NEAR(lx, 50, 1e-9);
  EXPECT_NEAR(ly, 60, 1e-9);
  const auto [cx, cy] = window_to_shown(shown, 960, 540, 1920, 1080);
  EXPECT_NEAR(cx, 750, 1e-9);
  EXPECT_NEAR(cy, 560, 1e-9);
}

}  // namespace
}  // namespace morlo::shell
