// shared_engine/tests/frame_camera_test.cpp — the two cameras, pixel conversions, and the window's
// aspect lock (ratio, minimum size, largest fitting size, the 2-pixel tolerance).
#include <gtest/gtest.h>

#include <glm/vec4.hpp>

#include "shared_engine/camera.h"
#include "shared_engine/renderer.h"

namespace morlo::engine {
namespace {

// Returns clip coordinates without dividing by w. The checks read them as normalised device
// coordinates, which holds as long as the camera leaves w at 1.
glm::vec4 project(const UBO& ubo, double x, double y, double z) {
  return ubo.view_projection * glm::vec4(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 1.0F);
}

// The rectangle runs from the origin (100, 50) to origin plus size, (1100, 550), with its centre
// at (600, 300). Both window widths give the same corners, so the design is stretched to the
// window without keeping its proportions.
TEST(CameraTest, PixelCameraMapsItsDesignRectangleOntoTheWholeWindow) {
  const CameraSettings camera{.use_pixel_camera = true, .pixel_width = 1000, .pixel_height = 500,
                              .pixel_origin_x = 100, .pixel_origin_y = 50};
  for (int window_width : {640, 1920}) {
    const UBO ubo = camera_matrices(camera, window_width, 333);
    const auto top_left = project(ubo, 100, 50, 7);
    const auto bottom_right = project(ubo, 1100, 550, -3);
    const auto centre = project(ubo, 600, 300, 0);
    EXPECT_FLOAT_EQ(top_left.x, -1);
    EXPECT_FLOAT_EQ(top_left.y, -1);
    EXPECT_FLOAT_EQ(bottom_right.x, 1);
    EXPECT_FLOAT_EQ(bottom_right.y, 1);
    // Compared with a fixed tolerance because EXPECT_FLOAT_EQ allows a few representable steps,
    // which are vanishingly small around zero.
    EXPECT_NEAR(centre.x, 0, 1e-6);
    EXPECT_NEAR(centre.y, 0, 1e-6);
    EXPECT_FLOAT_EQ(top_left.z, 0.5F) << "every point at depth 0.5 whatever its z";
    EXPECT_FLOAT_EQ(bottom_right.z, 0.5F);
  }
}

// With no design size, the window's 400 by 200 takes its place, so the point (400, 200) lands on
// the bottom right corner.
TEST(CameraTest, UnsetPixelSizeIsTheWindowSize) {
  const UBO ubo = camera_matrices({.use_pixel_camera = true}, 400, 200);
  const auto p = project(ubo, 400, 200, 0);
  EXPECT_FLOAT_EQ(p.x, 1);
  EXPECT_FLOAT_EQ(p.y, 1);
}

// Clip y is -1 at the top of the window, so world y = 1 has to come out negated. Depth falls from
// 1 at z = -100 to 0 at z = 100, which puts a larger z in front.
TEST(CameraTest, WorldCameraPutsPlusYAtTheTopAndNearerZInFront) {
  const UBO ubo = camera_matrices({}, 640, 480);
  const auto top = project(ubo, 0, 1, 0);
  EXPECT_FLOAT_EQ(top.x, 0);
  EXPECT_FLOAT_EQ(top.y, -1);
  EXPECT_FLOAT_EQ(project(ubo, 0, 0, -100).z, 1.0F);
  EXPECT_FLOAT_EQ(project(ubo, 0, 0, 100).z, 0.0F);
  EXPECT_LT(project(ubo, 0, 0, 1).z, project(ubo, 0, 0, 0).z);
}

TEST(CameraTest, NdcAndPixelsConvertBothWays) {
  EXPECT_EQ(ndc_to_pixel(-1, -1, 640, 480), (PixelPoint{0, 0}));
  // The far edge would be 640 by 480, one past the last pixel, so it is held at (639, 479).
  EXPECT_EQ(ndc_to_pixel(1, 1, 640, 480), (PixelPoint{639, 479}));
  EXPECT_EQ(ndc_to_pixel(0, 0, 640, 480), (PixelPoint{320, 240}));
  const auto ndc = pixel_to_ndc(0, 0, 640, 480);
  EXPECT_DOUBLE_EQ(ndc[0], -1);
  EXPECT_DOUBLE_EQ(ndc[1], -1);
  const UBO ubo = camera_matrices({}, 640, 480);
  // World (0, 1, 0) projects to (0, -1), which is the middle column of the top row.
  EXPECT_EQ(world_to_pixel(ubo.view_projection, {0, 1, 0}, 640, 480), (PixelPoint{320, 0}));
}

TEST(CameraTest, PixelToWorldIsTheDesignPointUnderThePixel) {
  const CameraSettings pixel{.use_pixel_camera = true, .pixel_width = 1000, .pixel_height = 500,
                             .pixel_origin_x = 100, .pixel_origin_y = 50};
  // Pixel 320 of 640 is half way, so x = 100 + 0.5 * 1000 = 600, and likewise y = 50 + 0.5 * 500 =
  // 300. The z argument is handed through unchanged.
  const Vec3 p = pixel_to_world(pixel, 320, 240, 3, 640, 480);
  EXPECT_DOUBLE_EQ(p.x, 600);
  EXPECT_DOUBLE_EQ(p.y, 300);
  EXPECT_DOUBLE_EQ(p.z, 3);
  const Vec3 w = pixel_to_world({}, 320, 0, 0, 640, 480);
  EXPECT_DOUBLE_EQ(w.x, 0);
  EXPECT_DOUBLE_EQ(w.y, 1);
}

// The first two numbers are the input size; the other four are the expected ratio and minimum
// size.
struct AspectCase {
  int width, height, numer, denom, min_w, min_h;
};

class AspectLockTest : public testing::TestWithParam<AspectCase> {};

// The minimum keeps the exact ratio: 1920 by 1080 reduces to 16:9 and its minimum 480 by 270 is 30
// times that, while 7:5 gives 350 by 250, 50 times the ratio.
TEST_P(AspectLockTest, RatioInLowestTermsAndMinimumSize) {
  const auto& c = GetParam();
  const AspectLock lock = make_aspect_lock(c.width, c.height);
  EXPECT_EQ(lock.numer, c.numer);
  EXPECT_EQ(lock.denom, c.denom);
  EXPECT_EQ(lock.min_width, c.min_w);
  EXPECT_EQ(lock.min_height, c.min_h);
}

INSTANTIATE_TEST_SUITE_P(Sizes, AspectLockTest,
                         testing::Values(AspectCase{1000, 1000, 1, 1, 320, 320}, AspectCase{1920, 1080, 16, 9, 480, 270},
                                         AspectCase{800, 600, 4, 3, 320, 240}, AspectCase{1400, 1000, 7, 5, 350, 250}));

// For 7:5 in 1000 by 500 the height decides: 500 / 5 = 100 units, so 700 by 500. In 700 by 1000
// the width decides and gives the same. The minimum wins over the space offered, so 300 by 200
// yields a larger size.
TEST(AspectLockTest, FitsTheLargestSizeOfTheRatioWithoutCropping) {
  const AspectLock lock = make_aspect_lock(1400, 1000);
  EXPECT_EQ(fit_size(lock, 1000, 500), (std::pair{700, 500}));
  EXPECT_EQ(fit_size(lock, 700, 1000), (std::pair{700, 500}));
  EXPECT_EQ(fit_size(lock, 300, 200), (std::pair{350, 250})) << "never below the minimum";
}

TEST(AspectLockTest, TwoPixelsOffStillCountsAsOnRatio) {
  const AspectLock lock = make_aspect_lock(1000, 1000);
  EXPECT_TRUE(on_ratio(lock, 1002, 1000));
  EXPECT_FALSE(on_ratio(lock, 1003, 1000));
  EXPECT_EQ(fit_size(lock, 1003, 1000), (std::pair{1000, 1000}));
}

}  // namespace
}  // namespace morlo::engine
