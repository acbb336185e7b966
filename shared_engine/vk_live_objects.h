// shared_engine/vk_live_objects.h — the engine's own count of the Vulkan objects it has made and not
// yet released, by type. Every place in the engine that makes or releases a device object notes it
// here, so a test can show exactly that recreating the swapchain, or a long session, gives back all
// it took, without leaning on resident memory, which moves with the driver and the allocator.
// Descriptor sets and command buffers also go back implicitly with their pool; the count follows
// each pool's own sets and buffers for that.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include <vulkan/vulkan.h>

namespace morlo::engine {

enum class VkObjectType : std::size_t {
  Buffer,
  Memory,
  Image,
  ImageView,
  Sampler,
  Framebuffer,
  RenderPass,
  PipelineLayout,
  Pipeline,
  ShaderModule,
  DescriptorSetLayout,
  DescriptorPool,
  DescriptorSet,
  CommandPool,
  CommandBuffer,
  Semaphore,
  Fence,
  Swapchain,
};
inline constexpr std::size_t VK_OBJECT_TYPE_COUNT = static_cast<std::size_t>(VkObjectType::Swapchain) + 1;

// A snapshot of the live objects of this process's engines.
struct LiveVkObjects {
  std::array<std::int64_t, VK_OBJECT_TYPE_COUNT> counts{};

  std::int64_t operator[](VkObjectType type) const { return counts[static_cast<std::size_t>(type)]; }
  std::int64_t total() const;
  bool operator==(const LiveVkObjects&) const = default;
  // "buffers 12, memory 14, ..." for the types with a live object; "none" when there is none.
  std::string describe() const;
};

LiveVkObjects live_vk_objects();

void note_made(VkObjectType type, std::uint32_t count = 1);
void note_released(VkObjectType type, std::uint32_t count = 1);

// Releases the object through its vkDestroy* function when it is there, notes it and clears the
// handle.
template <typename Handle, typename Destroy>
void release_object(VkDevice device, Handle& handle, Destroy destroy, VkObjectType type) {
  if (handle == VK_NULL_HANDLE) return;
  destroy(device, handle, nullptr);
  note_released(type);
  handle = VK_NULL_HANDLE;
}

// Sets taken from and given back to a pool one by one, and the pool going with all it still holds.
void note_sets_allocated(VkDescriptorPool pool, std::uint32_t count = 1);
void note_sets_freed(VkDescriptorPool pool, std::uint32_t count = 1);
void note_descriptor_pool_made(VkDescriptorPool pool);
void note_descriptor_pool_destroyed(VkDescriptorPool pool);

// The same for command buffers and their pool.
void note_command_buffers_allocated(VkCommandPool pool, std::uint32_t count = 1);
void note_command_buffers_freed(VkCommandPool pool, std::uint32_t count = 1);
void note_command_pool_made(VkCommandPool pool);
void note_command_pool_destroyed(VkCommandPool pool);

}  // namespace morlo::engine
