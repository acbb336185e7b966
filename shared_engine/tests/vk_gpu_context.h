// shared_engine/tests/vk_gpu_context.h — a real Vulkan set-up for the display tests: a GLFW window,
// instance with the validation layer, device and queues, command pool, set layouts, and one
// swapchain generation with its frames, pipelines and slots; plus frame read-back, both from the
// swapchain image and from the X server.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <span>
#include <vector>

#include <vulkan/vulkan.h>

#include "shared_engine/vk_pipelines.h"
#include "shared_engine/vk_resources.h"
#include "shared_engine/vk_swapchain.h"

struct GLFWwindow;

namespace morlo::engine::testing {

// Validation errors reported while a context lives; a test fails when any remain.
struct ValidationLog {
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
};

class GpuContext {
 public:
  // Reports go to `log`, which must outlive the context (errors at teardown count too).
  explicit GpuContext(ValidationLog& log, int width = 320, int height = 240);
  ~GpuContext();
  GpuContext(const GpuContext&) = delete;
  GpuContext& operator=(const GpuContext&) = delete;

  GLFWwindow* window = nullptr;
  VkInstance instance = VK_NULL_HANDLE;
  VkDebugReportCallbackEXT messenger = VK_NULL_HANDLE;
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
  VkDevice device = VK_NULL_HANDLE;
  VkQueue graphicsQueue = VK_NULL_HANDLE;
  VkQueue presentQueue = VK_NULL_HANDLE;
  VkCommandPool commandPool = VK_NULL_HANDLE;
  VkCommandBuffer mainCommandbuffer = VK_NULL_HANDLE;
  VkDescriptorSetLayout frameDescriptorSetLayout = VK_NULL_HANDLE;
  VkDescriptorSetLayout materialDescriptorSetLayout = VK_NULL_HANDLE;
  VkDescriptorPool materialDescriptorPool = VK_NULL_HANDLE;

  // The window's drawable size in pixels.
  std::pair<uint32_t, uint32_t> framebuffer_size() const;

 private:
  void release();
};

// RGBA8 pixels, rows top-down.
struct Picture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba{};
  std::array<int, 4> at(uint32_t x, uint32_t y) const;
};

// One swapchain generation built the way the engine builds it: swapchain (with transfer-source
// usage added so the tests can copy its images), frame resources, pipelines, framebuffers, slots.
class SwapchainGeneration {
 public:
  SwapchainGeneration(GpuContext& context, uint32_t width, uint32_t height);
  ~SwapchainGeneration();
  SwapchainGeneration(const SwapchainGeneration&) = delete;
  SwapchainGeneration& operator=(const SwapchainGeneration&) = delete;
  void release();

  using DrawFn = std::function<void(VkCommandBuffer, const SwapChainFrame&, const OuputBundle&)>;
  // One frame: wait for slot 0, acquire, write a pixel camera (origin top-left, y down, in
  // swapchain pixels), clear to the colour, run `draw`, copy the image back, present. Returns
  // the copied image.
  Picture present_frame(std::array<float, 3> clear, const DrawFn& draw = {});

  GpuContext& context;
  SwapChainBundle bundle{};
  VkDescriptorPool framePool = VK_NULL_HANDLE;
  OuputBundle pipelines{};
  std::vector<FrameSlot> slots{};
};

// A host-visible vertex buffer filled with the given floats (for test draws).
Buffer make_vertex_buffer(GpuContext& context, std::span<const std::byte> bytes);
template <class Vertex>
Buffer make_vertex_buffer(GpuContext& context, const std::vector<Vertex>& vertices) {
  return make_vertex_buffer(context, std::as_bytes(std::span(vertices)));
}

using PictureCheck = std::function<bool(const Picture&)>;

// What the X server shows of the window: XGetImage of the GLFW window, read again until `ready`
// holds or the wait is over, since presentation reaches the server a little after the present.
// The wait is a number of reads 20 ms apart (wait_ms / 20), not a time, so a loaded machine gets as
// many reads as an idle one.
Picture read_window(GLFWwindow* window, uint32_t width, uint32_t height, const PictureCheck& ready,
                    int wait_ms = 2000);

// Presents the frame again and again, as a frame loop would, until the X server shows what
// `ready` looks for (at most about five seconds): another test's window passing over this one, or
// a loaded machine, can cost a single present its pixels on screen.
Picture present_until_shown(SwapchainGeneration& generation, std::array<float, 3> clear, const PictureCheck& ready);

// glfwInit with a few spaced retries: the test X server turns away a connection now and then
// when connections come and go quickly. Throws when GLFW still cannot start.
void start_glfw_for_test();

// The path of a built shader.
std::string shader_path(const char* name);

}  // namespace morlo::engine::testing
