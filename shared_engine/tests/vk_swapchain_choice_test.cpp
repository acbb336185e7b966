// shared_engine/tests/vk_swapchain_choice_test.cpp — the swapchain's format, present mode, extent,
// image count and sharing choices, on made-up surface capabilities.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared_engine/vk_error.h"
#include "shared_engine/vk_swapchain.h"

namespace morlo::engine {
namespace {

// Tests the pure decisions behind creating a swapchain, each fed hand-made surface data so that
// one rule is visible at a time. Format and present mode follow a preference with a fallback,
// while image count and extent are clamped to the surface's limits. Queue sharing depends on
// whether the graphics and present families differ. The last test checks the default contents of
// the camera record that is sent to shaders.
TEST(SurfaceFormatTest, PrefersUnormWithSrgbColourSpace) {
  // The preferred format is listed second, so simply taking the first entry would fail.
  const std::vector<VkSurfaceFormatKHR> formats = {{VK_FORMAT_B8G8R8A8_SRGB, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR},
                                                   {VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR}};
  EXPECT_EQ(choose_swapchain_surface_format(formats).format, VK_FORMAT_B8G8R8A8_UNORM);
}

TEST(SurfaceFormatTest, FallsBackToTheFirstListed) {
  // Each entry meets half of the preference: the first has the wrong format, the second the wrong
  // colour space. Both must match, so the first listed wins.
  const std::vector<VkSurfaceFormatKHR> formats = {{VK_FORMAT_R8G8B8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR},
                                                   {VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_DISPLAY_P3_NONLINEAR_EXT}};
  EXPECT_EQ(choose_swapchain_surface_format(formats).format, VK_FORMAT_R8G8B8A8_UNORM);
  EXPECT_THROW(choose_swapchain_surface_format({}), EngineError);
}

TEST(PresentModeTest, MailboxWhenOfferedElseFifoNeverImmediate) {
  EXPECT_EQ(choose_swapchain_present_mode({VK_PRESENT_MODE_IMMEDIATE_KHR, VK_PRESENT_MODE_FIFO_KHR}),
            VK_PRESENT_MODE_FIFO_KHR);
  EXPECT_EQ(choose_swapchain_present_mode({VK_PRESENT_MODE_FIFO_KHR, VK_PRESENT_MODE_MAILBOX_KHR}),
            VK_PRESENT_MODE_MAILBOX_KHR);
  // FIFO is returned even though the list lacks it; Vulkan requires every surface that can present
  // to support it.
  EXPECT_EQ(choose_swapchain_present_mode({VK_PRESENT_MODE_IMMEDIATE_KHR}), VK_PRESENT_MODE_FIFO_KHR);
}

struct CountCase {
  uint32_t min;
  uint32_t max;
  uint32_t expected;
};

class ImageCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(ImageCountTest, OneMoreThanTheMinimumWithinTheMaximum) {
  VkSurfaceCapabilitiesKHR caps{};
  caps.minImageCount = GetParam().min;
  caps.maxImageCount = GetParam().max;
  EXPECT_EQ(choose_swapchain_image_count(caps), GetParam().expected);
}

// A maximum of 0 means no upper limit in Vulkan, so 2 becomes 3 instead of being clamped to 0.
// With a maximum of 2, the wanted 3 is cut back to 2.
INSTANTIATE_TEST_SUITE_P(Limits, ImageCountTest,
                         ::testing::Values(CountCase{2, 0, 3}, CountCase{2, 2, 2}, CountCase{3, 8, 4},
                                           CountCase{1, 3, 2}));

TEST(ExtentTest, RequestIsClampedIntoTheSurfaceLimits) {
  VkSurfaceCapabilitiesKHR caps{};
  caps.currentExtent = {800, 600};
  caps.minImageExtent = {100, 50};
  caps.maxImageExtent = {1920, 1080};
  // Width and height are clamped separately: 2000 drops to the maximum of 1920 while 700 is
  // already in range.
  EXPECT_EQ(choose_swapchain_extent(2000, 700, caps).width, 1920U);
  EXPECT_EQ(choose_swapchain_extent(2000, 700, caps).height, 700U);
  EXPECT_EQ(choose_swapchain_extent(10, 10, caps).width, 100U);
  EXPECT_EQ(choose_swapchain_extent(10, 10, caps).height, 50U);
  EXPECT_EQ(choose_swapchain_extent(640, 480, caps).width, 640U);  // the current extent plays no part
}

TEST(SharingTest, DistinctFamiliesShareConcurrentlyGraphicsFirst) {
  // The graphics family has the higher number here, which shows that the list keeps role order and
  // is not sorted.
  const auto sharing = swapchain_sharing({.graphicsFamily = 1, .presentFamily = 0});
  EXPECT_EQ(sharing.mode, VK_SHARING_MODE_CONCURRENT);
  EXPECT_THAT(sharing.families, ::testing::ElementsAre(1U, 0U));
}

TEST(SharingTest, OneFamilyIsExclusive) {
  // With a single family the list stays empty, because Vulkan reads family indices only in
  // concurrent mode.
  const auto sharing = swapchain_sharing({.graphicsFamily = 0, .presentFamily = 0});
  EXPECT_EQ(sharing.mode, VK_SHARING_MODE_EXCLUSIVE);
  EXPECT_TRUE(sharing.families.empty());
}

TEST(CameraRecordTest, StartsAsThreeIdentityMatrices) {
  const UBO ubo;
  // Walks 48 floats from the first matrix, which relies on the three matrices lying back to back
  // without padding. In a 4 by 4 matrix the diagonal is at 0, 5, 10 and 15, hence the test for
  // multiples of five.
  const float* f = &ubo.view[0][0];
  for (int m = 0; m < 3; ++m) {
    for (int i = 0; i < 16; ++i) EXPECT_EQ(f[m * 16 + i], (i % 5 == 0) ? 1.0F : 0.0F) << m << ":" << i;
  }
}

}  // namespace
}  // namespace morlo::engine
