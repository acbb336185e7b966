// shared_engine/tests/vk_device_test.cpp — queue family choice, the distinct families, and the
// instance's extension messages, without a device.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared_engine/vk_device.h"
#include "shared_engine/vk_diagnostics.h"
#include "shared_engine/vk_error.h"

namespace morlo::engine {
namespace {

using ::testing::ElementsAre;

// Exercises the decisions made before a device exists, using hand-made inputs in place of driver
// answers. pick_queue_families walks made-up family records and asks a callback about surface
// support, and the test records which indices were asked as well as the result. The other tests
// cover the reduction to distinct families and the lists and messages for extensions; the debug
// extension depends on the mode held by the shared logger.
VkQueueFamilyProperties family(VkQueueFlags flags) {
  VkQueueFamilyProperties p{};
  p.queueFlags = flags;
  p.queueCount = 1;
  return p;
}

struct FamilyCase {
  const char* name;
  // flags[i] and presents[i] describe the same family i, so both lists need the same length.
  std::vector<VkQueueFlags> flags;
  std::vector<bool> presents;
  std::optional<uint32_t> graphics;
  std::optional<uint32_t> present;
  std::vector<uint32_t> asked;  // the families whose surface support was asked
};

class QueueFamilyTest : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(QueueFamilyTest, LaterFamiliesReplaceEarlierUntilBothAreFound) {
  const auto& c = GetParam();
  std::vector<VkQueueFamilyProperties> families;
  for (auto f : c.flags) families.push_back(family(f));
  std::vector<uint32_t> asked;
  const auto indices = pick_queue_families(families, [&](uint32_t i) {
    asked.push_back(i);
    return bool(c.presents[i]);
  });
  EXPECT_EQ(indices.graphicsFamily, c.graphics);
  EXPECT_EQ(indices.presentFamily, c.present);
  EXPECT_EQ(asked, c.asked);
}

// In present_then_both, family 0 can present but has no graphics, so the walk goes on and family 1
// takes over both roles. When family 0 does both, family 1 is never asked. A role that no family
// fills stays empty.
INSTANTIATE_TEST_SUITE_P(
    Walks, QueueFamilyTest,
    ::testing::Values(
        FamilyCase{"graphics_then_present", {VK_QUEUE_GRAPHICS_BIT, VK_QUEUE_TRANSFER_BIT}, {false, true}, 0, 1, {0, 1}},
        FamilyCase{"present_then_both", {VK_QUEUE_TRANSFER_BIT, VK_QUEUE_GRAPHICS_BIT}, {true, true}, 1, 1, {0, 1}},
        FamilyCase{"both_first_stops_the_walk", {VK_QUEUE_GRAPHICS_BIT, VK_QUEUE_GRAPHICS_BIT}, {true, true}, 0, 0, {0}},
        FamilyCase{"no_present", {VK_QUEUE_GRAPHICS_BIT, VK_QUEUE_COMPUTE_BIT}, {false, false}, 0, std::nullopt, {0, 1}},
        FamilyCase{"no_families", {}, {}, std::nullopt, std::nullopt, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DistinctFamiliesTest, OneEntryPerDistinctFamilyGraphicsFirst) {
  EXPECT_THAT(distinct_queue_families({.graphicsFamily = 0, .presentFamily = 1}), ElementsAre(0U, 1U));
  // Vulkan wants each family named once among the queue requests when a device is created, so a
  // shared family must give a single entry.
  EXPECT_THAT(distinct_queue_families({.graphicsFamily = 2, .presentFamily = 2}), ElementsAre(2U));
}

TEST(DistinctFamiliesTest, IncompleteRecordIsAClearError) {
  try {
    distinct_queue_families({.graphicsFamily = 0, .presentFamily = std::nullopt});
    FAIL() << "an incomplete record was accepted";
  } catch (const EngineError& e) {
    EXPECT_THAT(e.what(), ::testing::EndsWith("Update your graphics driver, then try again."));
  }
}

TEST(InstanceExtensionsTest, MissingWindowExtensionsAreNamedInRequestOrder) {
  // The first list is what is wanted, the second what is available; the result keeps the order of
  // the first.
  const auto missing = missing_names({"VK_KHR_surface", "VK_KHR_win32_surface", "VK_EXT_debug_report"},
                                     {"VK_EXT_debug_report"});
  EXPECT_THAT(missing, ElementsAre("VK_KHR_surface", "VK_KHR_win32_surface"));
  EXPECT_EQ(missing_extensions_message(missing),
            "Vulkan window support is missing (VK_KHR_surface, VK_KHR_win32_surface). Update your graphics driver, "
            "then try again.");
}

TEST(InstanceExtensionsTest, DebugReportIsAskedForOnlyInDebugMode) {
  logger().set_debug_mode(false);
  EXPECT_THAT(requested_instance_extensions(), ::testing::Not(::testing::Contains(VK_EXT_DEBUG_REPORT_EXTENSION_NAME)));
  logger().set_debug_mode(true);
  const auto extensions = requested_instance_extensions();
  // Debug mode is shared with the other tests in the process, so it is switched off before the
  // assertion that could leave this test early.
  logger().set_debug_mode(false);
  ASSERT_FALSE(extensions.empty());
  EXPECT_EQ(extensions.back(), VK_EXT_DEBUG_REPORT_EXTENSION_NAME);
}

TEST(DeviceExtensionsTest, SwapchainIsTheOnlyOne) {
  // StrEq compares the text of the name, not its address.
  EXPECT_THAT(required_device_extensions(), ElementsAre(::testing::StrEq(VK_KHR_SWAPCHAIN_EXTENSION_NAME)));
}

}  // namespace
}  // namespace morlo::engine
