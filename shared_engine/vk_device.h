// shared_engine/vk_device.h — the Vulkan instance, the choice of physical device, the logical
// device and its graphics and present queues.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <vulkan/vulkan.h>

namespace morlo::engine {

inline constexpr const char* VALIDATION_LAYER = "VK_LAYER_KHRONOS_validation";
inline constexpr uint32_t ENGINE_API_VERSION = VK_MAKE_VERSION(1, 1, 0);

struct QueueFamilyIndices {
  std::optional<uint32_t> graphicsFamily;
  std::optional<uint32_t> presentFamily;
  bool is_complete() const { return graphicsFamily.has_value() && presentFamily.has_value(); }
};

// The device extensions the engine needs: VK_KHR_swapchain alone.
const std::vector<const char*>& required_device_extensions();

// Instance extensions asked for: GLFW's window-surface list, then VK_EXT_debug_report in debug mode.
std::vector<std::string> requested_instance_extensions();

// Creates the instance (API 1.1). Throws EngineError with one of three messages, each ending in
// "Update your graphics driver, then try again.": Vulkan not available, window extensions
// missing, or the creation itself failed (then a VulkanError carrying the result).
VkInstance make_instance(const std::string& application_name);

// The message for missing window extensions, naming them in request order.
std::string missing_extensions_message(const std::vector<std::string>& missing);
// The requested names that are not among the available ones, in request order.
std::vector<std::string> missing_names(const std::vector<std::string>& requested,
                                       const std::vector<std::string>& available);

// True when every named instance extension and layer is available (logs what it finds).
bool supported(const std::vector<std::string>& extensions, const std::vector<std::string>& layers);

// The first listed device that offers VK_KHR_swapchain; no ranking by type or size.
std::optional<VkPhysicalDevice> choose_physical_device(VkInstance instance);
// Same, but no suitable device is an EngineError that says so.
VkPhysicalDevice require_physical_device(VkInstance instance);
bool is_suitable(VkPhysicalDevice device);
bool check_device_extension_support(VkPhysicalDevice device, const std::vector<const char*>& requested);

// The family walk on its own: `presents(i)` answers whether family i can present to the surface.
// Later families replace earlier ones until both slots are filled.
QueueFamilyIndices pick_queue_families(const std::vector<VkQueueFamilyProperties>& families,
                                       const std::function<bool(uint32_t)>& presents);
QueueFamilyIndices find_queue_families(VkPhysicalDevice physical_device, VkInstance instance, VkSurfaceKHR surface);

// The distinct families to make queues on: graphics first, then present when it differs.
// Throws EngineError when either family is missing.
std::vector<uint32_t> distinct_queue_families(const QueueFamilyIndices& indices);

VkDevice create_logical_device(VkPhysicalDevice physical_device, VkInstance instance, VkSurfaceKHR surface);

// The graphics queue, then the present queue (the same queue when one family serves both).
std::pair<VkQueue, VkQueue> get_queues(VkPhysicalDevice physical_device, VkDevice device, VkInstance instance,
                                       VkSurfaceKHR surface);

}  // namespace morlo::engine
