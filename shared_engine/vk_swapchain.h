// shared_engine/vk_swapchain.h — the swapchain and everything that exists once per swapchain image
// (colour view, depth image, framebuffer, camera and instance buffers, descriptor set), kept apart
// from what exists once per frame in flight (command buffer, fence, image-available semaphore).
#pragma once

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <vulkan/vulkan.h>

#include "shared_engine/vk_device.h"
#include "shared_engine/vk_resources.h"

namespace morlo::engine {

// Capacity of the per-image model-transform and alpha buffers.
inline constexpr uint32_t MAX_MODELS = 4096;

struct SwapChainSupportDetails {
  VkSurfaceCapabilitiesKHR capabilities{};
  std::vector<VkSurfaceFormatKHR> formats{};
  std::vector<VkPresentModeKHR> presentModes{};
};

// The camera record of set 0, binding 0: three column-major matrices, 192 bytes.
struct UBO {
  glm::mat4 view{1.0F};
  glm::mat4 projection{1.0F};
  glm::mat4 view_projection{1.0F};
};
static_assert(sizeof(UBO) == 192);

// Everything of one swapchain image. The frame loop picks it by the acquired image index.
// Not copyable or movable: its handles have exactly one owner, and destroy() releases them.
struct SwapChainFrame {
  SwapChainFrame() = default;
  SwapChainFrame(const SwapChainFrame&) = delete;
  SwapChainFrame& operator=(const SwapChainFrame&) = delete;

  VkImage image = VK_NULL_HANDLE;  // owned by the swapchain
  VkImageView image_view = VK_NULL_HANDLE;
  uint32_t width = 0;
  uint32_t height = 0;
  VkFramebuffer framebuffer = VK_NULL_HANDLE;
  // Signalled by the submit that draws this image and waited on by its present. Kept per image,
  // not per slot: the image is only handed out again once its present has consumed the signal.
  VkSemaphore renderFinished = VK_NULL_HANDLE;
  // The in-flight fence of the slot that last drew this image (not owned). An image can be
  // acquired again while that slot's work is still running, so the frame loop waits on this fence
  // before it rewrites the image's buffers or descriptor set.
  VkFence imageInFlight = VK_NULL_HANDLE;

  UBO cameraData{};
  Buffer uniformBuffer{};
  void* uniformBufferWriteLocation = nullptr;
  std::vector<glm::mat4> modelTransforms{};
  Buffer modelBuffer{};
  void* modelBufferWriteLocation = nullptr;
  std::vector<float> objectData{};
  Buffer objectDataBuffer{};
  void* objectDataBufferWriteLocation = nullptr;
  VkDescriptorBufferInfo uniformBufferDescriptor{};
  VkDescriptorBufferInfo modelBufferDescriptor{};
  VkDescriptorBufferInfo objectDataDescriptor{};
  VkDescriptorSet descriptorSet = VK_NULL_HANDLE;  // from the frame pool; freed with it

  VkImage depthBuffer = VK_NULL_HANDLE;
  VkDeviceMemory depthBufferMemory = VK_NULL_HANDLE;
  VkImageView depthBufferView = VK_NULL_HANDLE;
  VkFormat depthFormat = VK_FORMAT_UNDEFINED;

  VkDevice logicalDevice = VK_NULL_HANDLE;
  VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;

  // The camera (192 bytes), model-transform (4096 x 64) and alpha (4096 x 4) buffers, host-visible
  // and coherent, each mapped for its whole life.
  void make_descriptor_resources(VkDevice logical_device, VkPhysicalDevice physical_device);
  // Points the descriptor set at the three buffers.
  void write_descriptor_set(VkDevice device) const;
  // A depth image of the extent in the device's depth format (D32_SFLOAT where it can be used).
  void make_depth_resources(VkDevice logical_device, VkPhysicalDevice physical_device, uint32_t width,
                            uint32_t height);
  void destroy_depth_resources();
  // Releases everything the frame holds (depth resources, colour view, framebuffer, semaphore,
  // the three buffers, unmapped first); the descriptor set goes with its pool, the image with the
  // swapchain. Safe to call on a half-made frame and twice.
  void destroy();
};

// What exists once per frame in flight. The frame loop picks it by its frame slot.
struct FrameSlot {
  VkCommandBuffer commandbuffer = VK_NULL_HANDLE;
  VkFence inFlight = VK_NULL_HANDLE;  // made signalled
  VkSemaphore imageAvailable = VK_NULL_HANDLE;
  VkCommandPool commandPool = VK_NULL_HANDLE;  // where the command buffer goes back to

  // Destroys the fence and semaphore and gives the command buffer back to its pool.
  void destroy(VkDevice device);
};

struct SwapChainBundle {
  VkSwapchainKHR swapchain = VK_NULL_HANDLE;
  std::vector<SwapChainFrame> frames{};
  VkFormat format = VK_FORMAT_UNDEFINED;
  VkExtent2D extent{};
};

struct SwapchainOptions {
  // Usage beyond the colour attachment the engine draws into, for example TRANSFER_SRC to read
  // frames back in tests. Refused when the surface does not offer it.
  VkImageUsageFlags extra_usage = 0;
};

SwapChainSupportDetails query_swapchain_support(VkInstance instance, VkPhysicalDevice physical_device,
                                                VkSurfaceKHR surface);

// B8G8R8A8_UNORM with SRGB_NONLINEAR when offered, else the first listed.
VkSurfaceFormatKHR choose_swapchain_surface_format(const std::vector<VkSurfaceFormatKHR>& available_formats);
// MAILBOX when offered, else FIFO; never IMMEDIATE.
VkPresentModeKHR choose_swapchain_present_mode(const std::vector<VkPresentModeKHR>& present_modes);
// The requested size clamped into the surface's limits (the current extent is not consulted).
VkExtent2D choose_swapchain_extent(uint32_t width, uint32_t height, const VkSurfaceCapabilitiesKHR& capabilities);
// One more than the minimum, within the maximum when there is one.
uint32_t choose_swapchain_image_count(const VkSurfaceCapabilitiesKHR& capabilities);

struct SwapchainSharing {
  VkSharingMode mode = VK_SHARING_MODE_EXCLUSIVE;
  std::vector<uint32_t> families{};  // graphics then present, only when concurrent
};
SwapchainSharing swapchain_sharing(const QueueFamilyIndices& indices);

// The swapchain at the window size and one frame per image with its colour view and depth
// resources. A size the surface clamps to zero (a minimised window) is a VulkanError with
// VK_ERROR_OUT_OF_DATE_KHR: no swapchain can have it, and the frame loop retries later.
SwapChainBundle create_swapchain(VkInstance instance, VkDevice logical_device, VkPhysicalDevice physical_device,
                                 VkSurfaceKHR surface, uint32_t width, uint32_t height,
                                 const SwapchainOptions& options = {});
void destroy_swapchain(VkDevice device, VkSwapchainKHR swapchain);

// Releases every frame (as SwapChainFrame::destroy), then the pool that holds their sets, then
// the swapchain, and clears the bundle. Wait for the device to be idle first.
void destroy_swapchain_bundle(VkDevice device, SwapChainBundle& bundle, VkDescriptorPool& frame_pool);

struct FramebufferInput {
  VkDevice device = VK_NULL_HANDLE;
  VkRenderPass renderpass = VK_NULL_HANDLE;
  VkExtent2D swapchainExtent{};
};
// Each frame's framebuffer: colour view as attachment 0, depth view as attachment 1.
void make_framebuffers(const FramebufferInput& input, std::vector<SwapChainFrame>& frames);

VkSemaphore make_semaphore(VkDevice device);
VkFence make_fence(VkDevice device);  // signalled, so the first wait returns at once
// Each releases the object when it is there and clears the handle.
void destroy_semaphore(VkDevice device, VkSemaphore& semaphore);
void destroy_fence(VkDevice device, VkFence& fence);
void destroy_framebuffer(VkDevice device, VkFramebuffer& framebuffer);

// The frame pool sized for the frames, then for each frame its render-finished semaphore, its
// three mapped buffers and its descriptor set (pointed at the buffers).
VkDescriptorPool make_frame_resources(VkDevice device, VkPhysicalDevice physical_device,
                                      VkDescriptorSetLayout frame_layout, std::vector<SwapChainFrame>& frames);
// `count` slots, each with a command buffer from the pool, a signalled fence and a semaphore.
std::vector<FrameSlot> make_frame_slots(VkDevice device, VkCommandPool command_pool, size_t count);

}  // namespace morlo::engine
