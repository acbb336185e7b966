// shared_engine/tests/vk_device_gpu_test.cpp — the instance and device on the real loader and
// driver: quiet outside debug mode, the availability test, and stable queue families.
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "shared_engine/tests/vk_gpu_context.h"
#include "shared_engine/vk_device.h"
#include "shared_engine/vk_diagnostics.h"
#include "shared_engine/vk_window.h"

namespace morlo::engine {
namespace {

using ::testing::HasSubstr;

// Starts Vulkan for real and checks what the engine logs and picks. The fixture points the shared
// logger at a string stream with debug mode off, and the tests read that stream to prove silence
// outside debug mode and exact messages inside it. The start-up test creates the window, instance,
// surface and device in that order, since later steps take the earlier handles.
class VulkanStartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    logger().set_debug_mode(false);
    logger().set_output(&out);
  }
  void TearDown() override {
    logger().set_debug_mode(false);
    // The logger was given the address of out, which dies with the fixture, so the pointer is
    // withdrawn here.
    logger().set_output(nullptr);
  }
  std::ostringstream out;
};

TEST_F(VulkanStartUpTest, StartUpOutsideDebugModePrintsNothingAndAsksForNoLayer) {
  testing::start_glfw_for_test();
  GLFWwindow* window = open_vulkan_window({.width = 200, .height = 150});
  VkInstance instance = make_instance("Orvane 12");
  VkSurfaceKHR surface = create_window_surface(instance, window);
  VkPhysicalDevice physical = require_physical_device(instance);
  VkDevice device = create_logical_device(physical, instance, surface);
  const auto first = find_queue_families(physical, instance, surface);
  const auto second = find_queue_families(physical, instance, surface);
  EXPECT_TRUE(first.is_complete());
  EXPECT_EQ(first.graphicsFamily, second.graphicsFamily);
  EXPECT_EQ(first.presentFamily, second.presentFamily);
  const auto [graphics, present] = get_queues(physical, device, instance, surface);
  EXPECT_NE(graphics, VK_NULL_HANDLE);
  // The two families may differ from driver to driver; only a shared family must give the same
  // queue twice.
  if (first.graphicsFamily == first.presentFamily) {
    EXPECT_EQ(graphics, present);
  }

  // Vulkan wants child objects gone before their parent: the device and surface go before the
  // instance, and GLFW ends last.
  vkDestroyDevice(device, nullptr);
  auto destroy_surface =
      reinterpret_cast<PFN_vkDestroySurfaceKHR>(vkGetInstanceProcAddr(instance, "vkDestroySurfaceKHR"));
  destroy_surface(instance, surface, nullptr);
  vkDestroyInstance(instance, nullptr);
  glfwDestroyWindow(window);
  glfwTerminate();
  // Read after the teardown, so messages from destroying the objects count too.
  EXPECT_EQ(out.str(), "");
  EXPECT_THAT(requested_instance_extensions(), ::testing::Not(::testing::Contains(VK_EXT_DEBUG_REPORT_EXTENSION_NAME)));
}

TEST_F(VulkanStartUpTest, AvailabilityTestNamesTheFirstMissingExtension) {
  logger().set_debug_mode(true);
  EXPECT_TRUE(supported({"VK_KHR_surface"}, {}));
  EXPECT_THAT(out.str(), HasSubstr("Extension \"VK_KHR_surface\" is supported!\n"));
  EXPECT_FALSE(supported({"VK_KHR_surface", "VK_MORLO_made_up", "VK_MORLO_also_made_up"}, {}));
  EXPECT_THAT(out.str(), HasSubstr("Extension \"VK_MORLO_made_up\" is **NOT** supported!\n"));
  // The stream keeps the text of all calls so far; the second made-up name must be absent because
  // the check stops at the first missing one.
  EXPECT_THAT(out.str(), ::testing::Not(HasSubstr("VK_MORLO_also_made_up")));
  EXPECT_FALSE(supported({}, {"VK_LAYER_MORLO_made_up"}));
  EXPECT_THAT(out.str(), HasSubstr("Layer \"VK_LAYER_MORLO_made_up\" is **NOT** supported!\n"));
}

}  // namespace
}  // namespace morlo::engine
