// shared_engine/vk_error.h — the engine's failures: a Vulkan call that did not succeed, and the
// start-up conditions (no window, no device) that end the engine before it can draw.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include <vulkan/vulkan.h>

namespace morlo::engine {

// A failure of the engine that has no Vulkan result of its own (a missing file, no device, a
// bad argument). Its message is shown to the user as it stands.
class EngineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A Vulkan call answered something other than VK_SUCCESS. VK_TIMEOUT, VK_NOT_READY and
// VK_SUBOPTIMAL_KHR count as failures too: the frame loop rebuilds the swapchain on them, so
// they must never pass silently.
class VulkanError : public EngineError {
 public:
  VulkanError(VkResult result, const std::string& message) : EngineError(message), result_(result) {}
  VkResult result() const { return result_; }

 private:
  VkResult result_;
};

// "VK_ERROR_OUT_OF_DATE_KHR" and so on; the number for results this table does not know.
std::string vk_result_name(VkResult result);

// "<what> failed: <result name> (<number>)".
std::string vk_failure_text(std::string_view what, VkResult result);

// Throws VulkanError unless the result is VK_SUCCESS.
inline void vk_check(VkResult result, std::string_view what) {
  if (result != VK_SUCCESS) throw VulkanError(result, vk_failure_text(what, result));
}

}  // namespace morlo::engine
