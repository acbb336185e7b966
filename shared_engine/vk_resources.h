// shared_engine/vk_resources.h — GPU memory for the engine: buffers and their memory, copies
// between buffers, images with their memory and views, layout transitions, buffer-to-image
// copies, the supported-format query, and the RGBA texture with its sampler and descriptor set.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <vulkan/vulkan.h>

namespace morlo::engine {

struct BufferInput {
  VkDeviceSize size = 0;
  VkBufferUsageFlags usage = 0;
  VkDevice logical_device = VK_NULL_HANDLE;
  VkPhysicalDevice physical_device = VK_NULL_HANDLE;
  VkMemoryPropertyFlags memory_properties = 0;
};

// A buffer and the memory bound to it. Whoever makes one owns it and releases it with
// destroy_buffer (unmapping first when it kept it mapped).
struct Buffer {
  VkBuffer buffer = VK_NULL_HANDLE;
  VkDeviceMemory buffer_memory = VK_NULL_HANDLE;
};

inline constexpr VkMemoryPropertyFlags HOST_VISIBLE_COHERENT =
    VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;

// A buffer of `size` bytes, exclusive to one queue family, with memory bound; not mapped.
Buffer create_buffer(const BufferInput& input);
void allocate_buffer_memory(Buffer& buffer, const BufferInput& input);
// Destroys the buffer and frees its memory (each when present) and clears the handles.
void destroy_buffer(VkDevice device, Buffer& buffer);
// Maps the whole buffer memory; host-coherent memory then needs no flush.
void* map_buffer(VkDevice device, const Buffer& buffer);

// The first memory type allowed by the type bits that has every requested property. No type
// that fits is an EngineError: falling back to some other type would hand out memory the caller
// cannot map or the device cannot read.
uint32_t find_memory_type_index(const VkPhysicalDeviceMemoryProperties& memory, uint32_t supported_memory_indices,
                                VkMemoryPropertyFlags requested_properties);
uint32_t find_memory_type_index(VkPhysicalDevice physical_device, uint32_t supported_memory_indices,
                                VkMemoryPropertyFlags requested_properties);

// Copies `size` bytes from offset 0 to offset 0 as a one-shot job; returns once the queue is idle.
void copy_buffer(const Buffer& src_buffer, const Buffer& dst_buffer, VkDeviceSize size, VkQueue queue,
                 VkCommandBuffer command_buffer);

struct ImageCreationChunk {
  uint32_t width = 0;
  uint32_t height = 0;
  VkDevice logicalDevice = VK_NULL_HANDLE;
  VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
  VkImageTiling tiling = VK_IMAGE_TILING_OPTIMAL;
  VkImageUsageFlags usage = 0;
  VkMemoryPropertyFlags memoryProperties = 0;
  VkFormat format = VK_FORMAT_R8G8B8A8_UNORM;
};

VkImage make_image(const ImageCreationChunk& chunk);
VkDeviceMemory make_image_memory(const ImageCreationChunk& chunk, VkImage image);
VkImageView make_image_view(VkDevice logical_device, VkImage image, VkFormat format,
                            VkImageAspectFlags aspect = VK_IMAGE_ASPECT_COLOR_BIT);
// Releases a view, its image and the image's memory (each when present) and clears the handles.
void destroy_image_parts(VkDevice device, VkImageView& view, VkImage& image, VkDeviceMemory& memory);

struct ImageLayoutTransitionJob {
  VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
  VkQueue queue = VK_NULL_HANDLE;
  VkImage image = VK_NULL_HANDLE;
  VkImageLayout oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  VkImageLayout newLayout = VK_IMAGE_LAYOUT_UNDEFINED;
};
// Records one barrier over the colour aspect and runs it as a one-shot job. Undefined to
// transfer-destination waits for nothing; any other pair waits for transfer writes and makes
// them visible to fragment-shader reads.
void transition_image_layout(const ImageLayoutTransitionJob& job);

struct ImageCopyJob {
  VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
  VkQueue queue = VK_NULL_HANDLE;
  VkBuffer srcBuffer = VK_NULL_HANDLE;
  VkImage dstImage = VK_NULL_HANDLE;
  uint32_t width = 0;
  uint32_t height = 0;
};
// Copies tightly packed rows into an image in transfer-destination layout, as a one-shot job.
void copy_buffer_to_image(const ImageCopyJob& job);

// The first candidate whose features for the tiling include every wanted one; none is an
// EngineError "Failed to find supported format!".
VkFormat find_supported_format(VkPhysicalDevice physical_device, const std::vector<VkFormat>& candidates,
                               VkImageTiling tiling, VkFormatFeatureFlags features);

// The depth attachment format: VK_FORMAT_D32_SFLOAT when the device can use it (it almost
// always can), else the first other depth format it supports.
VkFormat choose_depth_format(VkPhysicalDevice physical_device);
bool format_has_stencil(VkFormat format);

struct TextureInputChunk {
  VkDevice logicalDevice = VK_NULL_HANDLE;
  VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
  VkDescriptorSetLayout descriptorSetLayout = VK_NULL_HANDLE;
  VkDescriptorPool descriptorPool = VK_NULL_HANDLE;
  std::string filename{};  // read when no bytes are given
  VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
  VkQueue queue = VK_NULL_HANDLE;
  std::span<const uint8_t> rgba_bytes{};  // RGBA8, rows top-down, read during construction only
  uint32_t rgba_width = 0;
  uint32_t rgba_height = 0;
};

// An RGBA8 texture in device-local memory with its sampler (magnified linear, minified nearest,
// repeating) and its own set-1 descriptor set. Move-only; released by destroy() or when it goes.
// Release it only when no submitted work still samples it.
class Texture {
 public:
  explicit Texture(const TextureInputChunk& input);
  Texture(Texture&& other) noexcept;
  Texture& operator=(Texture&& other) noexcept;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture();

  // Binds the texture's set as set 1 for the graphics bind point.
  void use(VkCommandBuffer command_buffer, VkPipelineLayout pipeline_layout) const;
  // Gives the set back to its pool and releases the sampler, view, image and memory. Safe to
  // call twice.
  void destroy();

  uint32_t width = 0;
  uint32_t height = 0;
  std::string filename{};
  VkDevice logicalDevice = VK_NULL_HANDLE;
  VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
  VkDescriptorSetLayout descriptorSetLayout = VK_NULL_HANDLE;
  VkDescriptorPool descriptorPool = VK_NULL_HANDLE;
  VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
  VkQueue queue = VK_NULL_HANDLE;
  VkImage image = VK_NULL_HANDLE;
  VkDeviceMemory imageMemory = VK_NULL_HANDLE;
  VkImageView imageView = VK_NULL_HANDLE;
  VkSampler sampler = VK_NULL_HANDLE;
  VkDescriptorSet descriptorSet = VK_NULL_HANDLE;

 private:
  void upload(std::span<const uint8_t> pixels);
  void make_sampler();
  void make_descriptor_set();
  void take(Texture& other) noexcept;
};

}  // namespace morlo::engine
