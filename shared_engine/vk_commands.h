// shared_engine/vk_commands.h — descriptor set layouts, pools and sets; the command pool and its
// command buffers; and the one-shot jobs every upload runs through.
#pragma once

#include <cstdint>
#include <vector>

#include <vulkan/vulkan.h>

namespace morlo::engine {

// At most this many textures (font atlases, RGBA images, image files) are alive at once: each
// takes one set from the material pool.
inline constexpr uint32_t MATERIAL_POOL_SIZE = 8192;

// Bindings of a set layout as four parallel lists; only the first `count` entries make the layout.
struct DescriptorSetLayoutData {
  uint32_t count = 0;
  std::vector<uint32_t> indices{};
  std::vector<VkDescriptorType> types{};
  std::vector<uint32_t> counts{};
  std::vector<VkShaderStageFlags> stages{};
};

// Set 0: camera uniform buffer, model transforms and alphas (storage buffers), vertex stage.
DescriptorSetLayoutData frame_set_layout_data();
// Set 1: one combined image sampler, fragment stage.
DescriptorSetLayoutData material_set_layout_data();

VkDescriptorSetLayout make_descriptor_set_layout(VkDevice device, const DescriptorSetLayoutData& bindings);
// One pool-size entry of `size` descriptors for every entry of `types` (whatever `count` says),
// `size` sets, single sets freeable.
std::vector<VkDescriptorPoolSize> descriptor_pool_sizes(uint32_t size, const DescriptorSetLayoutData& bindings);
VkDescriptorPool make_descriptor_pool(VkDevice device, uint32_t size, const DescriptorSetLayoutData& bindings);
// Each releases the object (with every set of the pool) when it is there and clears the handle.
void destroy_descriptor_pool(VkDevice device, VkDescriptorPool& pool);
void destroy_descriptor_set_layout(VkDevice device, VkDescriptorSetLayout& layout);
// A failed allocation (usually an exhausted pool) is a VulkanError
// "Failed to allocate a descriptor set (pool exhausted?): <failure>".
VkDescriptorSet allocate_descriptor_set(VkDevice device, VkDescriptorPool pool, VkDescriptorSetLayout layout);

struct CommandPoolInputChunk {
  VkDevice device = VK_NULL_HANDLE;
  VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  VkInstance instance = VK_NULL_HANDLE;
};

struct CommandBufferInputChunk {
  VkDevice device = VK_NULL_HANDLE;
  VkCommandPool commandPool = VK_NULL_HANDLE;
};

// A pool on the graphics family whose buffers can be reset one by one.
VkCommandPool make_command_pool(const CommandPoolInputChunk& input);
// Releases the pool with every command buffer it still holds and clears the handle.
void destroy_command_pool(VkDevice device, VkCommandPool& pool);
// One primary command buffer per frame slot.
std::vector<VkCommandBuffer> make_frame_command_buffers(const CommandBufferInputChunk& input, size_t frame_count);
// The main command buffer that carries every upload.
VkCommandBuffer make_command_buffer(const CommandBufferInputChunk& input);

// Resets the buffer and begins it for one submission.
void start_job(VkCommandBuffer command_buffer);
// Ends the buffer, submits it alone and waits until the queue is idle.
void end_job(VkCommandBuffer command_buffer, VkQueue queue);

}  // namespace morlo::engine
