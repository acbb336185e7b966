// shared_engine/vk_resources.cpp — buffers, images, formats and textures.
#include "shared_engine/vk_resources.h"

#include <cstring>
#include <memory>
#include <utility>

#include <fmt/format.h>
#include <stb_image.h>

#include "shared_engine/vk_commands.h"
#include "shared_engine/vk_diagnostics.h"
#include "shared_engine/vk_error.h"
#include "shared_engine/vk_live_objects.h"

namespace morlo::engine {

// Makes the buffer handle first, because its memory requirements can only be asked of an existing
// buffer, then allocates and binds the memory. The caller owns the result and gives it back with
// destroy_buffer.
Buffer create_buffer(const BufferInput& input) {
  VkBufferCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
  info.size = input.size;
  info.usage = input.usage;
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  Buffer buffer;
  vk_check(vkCreateBuffer(input.logical_device, &info, nullptr, &buffer.buffer), "vkCreateBuffer");
  note_made(VkObjectType::Buffer);
  try {
    allocate_buffer_memory(buffer, input);
  } catch (...) {
    // The buffer may already hold its memory when the bind is what failed, so releasing the whole
    // struct covers every stage that allocate_buffer_memory can stop at.
    destroy_buffer(input.logical_device, buffer);
    throw;
  }
  return buffer;
}

// Fills buffer.buffer_memory in the caller's struct. It frees nothing on failure: a handle stored
// before the throw is released by create_buffer.
void allocate_buffer_memory(Buffer& buffer, const BufferInput& input) {
  VkMemoryRequirements requirements{};
  vkGetBufferMemoryRequirements(input.logical_device, buffer.buffer, &requirements);
  VkMemoryAllocateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
  // The driver's size, not input.size, is what must be allocated; it can be larger because of
  // alignment or padding.
  info.allocationSize = requirements.size;
  info.memoryTypeIndex =
      find_memory_type_index(input.physical_device, requirements.memoryTypeBits, input.memory_properties);
  vk_check(vkAllocateMemory(input.logical_device, &info, nullptr, &buffer.buffer_memory), "vkAllocateMemory");
  note_made(VkObjectType::Memory);
  vk_check(vkBindBufferMemory(input.logical_device, buffer.buffer, buffer.buffer_memory, 0), "vkBindBufferMemory");
}

// The GPU must have finished with the buffer before this runs. The handle goes before the memory
// it is bound to, and the struct is reset so that it keeps no handle to a freed object.
void destroy_buffer(VkDevice device, Buffer& buffer) {
  release_object(device, buffer.buffer, vkDestroyBuffer, VkObjectType::Buffer);
  release_object(device, buffer.buffer_memory, vkFreeMemory, VkObjectType::Memory);
  buffer = {};
}

// Maps the whole allocation from offset 0. The memory must have been allocated with a host-visible
// type, and the caller unmaps it, as Texture::upload does.
void* map_buffer(VkDevice device, const Buffer& buffer) {
  void* address = nullptr;
  vk_check(vkMapMemory(device, buffer.buffer_memory, 0, VK_WHOLE_SIZE, 0, &address), "vkMapMemory");
  return address;
}

// Bit i of supported_memory_indices says whether type i is allowed. The first allowed type that
// has all the requested properties wins, and extra properties do no harm. With mask 0b0110 and
// host visible plus coherent wanted (0x2 | 0x4 = 0x6), type 0 is passed over by the mask, type 1
// with flags 0x1 fails the property test, and type 2 with flags 0x7 is returned.
uint32_t find_memory_type_index(const VkPhysicalDeviceMemoryProperties& memory, uint32_t supported_memory_indices,
                                VkMemoryPropertyFlags requested_properties) {
  for (uint32_t i = 0; i < memory.memoryTypeCount; ++i) {
    const bool allowed = (supported_memory_indices & (1U << i)) != 0;
    const bool fits = (memory.memoryTypes[i].propertyFlags & requested_properties) == requested_properties;
    if (allowed && fits) return i;
  }
  throw EngineError(fmt::format("No GPU memory type fits: allowed types {:#x}, wanted properties {:#x}",
                                supported_memory_indices, requested_properties));
}

// Queries the device's memory table on each call and leaves the choice to the overload above,
// which needs no device.
uint32_t find_memory_type_index(VkPhysicalDevice physical_device, uint32_t supported_memory_indices,
                                VkMemoryPropertyFlags requested_properties) {
  VkPhysicalDeviceMemoryProperties memory{};
  vkGetPhysicalDeviceMemoryProperties(physical_device, &memory);
  return find_memory_type_index(memory, supported_memory_indices, requested_properties);
}

// Copies size bytes from the start of one buffer to the start of the other, since both offsets
// stay zero. The source needs transfer-source usage, the destination transfer-destination usage,
// and both must hold at least size bytes.
void copy_buffer(const Buffer& src_buffer, const Buffer& dst_buffer, VkDeviceSize size, VkQueue queue,
                 VkCommandBuffer command_buffer) {
  start_job(command_buffer);
  VkBufferCopy region{};
  region.size = size;
  vkCmdCopyBuffer(command_buffer, src_buffer.buffer, dst_buffer.buffer, 1, &region);
  end_job(command_buffer, queue);
}

// Returns an image with one mip level, one layer and no memory behind it. make_image_memory has to
// follow before a view is made or anything is copied in.
VkImage make_image(const ImageCreationChunk& chunk) {
  VkImageCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
  info.imageType = VK_IMAGE_TYPE_2D;
  info.extent = {chunk.width, chunk.height, 1};
  info.mipLevels = 1;
  info.arrayLayers = 1;
  info.format = chunk.format;
  info.tiling = chunk.tiling;
  // An undefined initial layout means the image has no usable contents yet, so a layout transition
  // must come before its first use.
  info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  info.usage = chunk.usage;
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  info.samples = VK_SAMPLE_COUNT_1_BIT;
  VkImage image = VK_NULL_HANDLE;
  vk_check(vkCreateImage(chunk.logicalDevice, &info, nullptr, &image), "vkCreateImage");
  note_made(VkObjectType::Image);
  return image;
}

// Allocates device memory for the image and binds it at offset 0. The caller owns the returned
// memory, while the image stays the caller's on failure too.
VkDeviceMemory make_image_memory(const ImageCreationChunk& chunk, VkImage image) {
  VkMemoryRequirements requirements{};
  vkGetImageMemoryRequirements(chunk.logicalDevice, image, &requirements);
  VkMemoryAllocateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
  info.allocationSize = requirements.size;
  info.memoryTypeIndex =
      find_memory_type_index(chunk.physicalDevice, requirements.memoryTypeBits, chunk.memoryProperties);
  VkDeviceMemory memory = VK_NULL_HANDLE;
  vk_check(vkAllocateMemory(chunk.logicalDevice, &info, nullptr, &memory), "vkAllocateMemory");
  const VkResult bound = vkBindImageMemory(chunk.logicalDevice, image, memory, 0);
  if (bound != VK_SUCCESS) {
    // The caller has not received this handle yet, so nobody else could free it. The allocation is
    // counted by note_made only after the bind succeeds, which is why this path frees it directly
    // and leaves the count alone.
    vkFreeMemory(chunk.logicalDevice, memory, nullptr);
    vk_check(bound, "vkBindImageMemory");
  }
  note_made(VkObjectType::Memory);
  return memory;
}

// Works from the dependent object down: the view refers to the image, and the image is bound to
// the memory.
void destroy_image_parts(VkDevice device, VkImageView& view, VkImage& image, VkDeviceMemory& memory) {
  release_object(device, view, vkDestroyImageView, VkObjectType::ImageView);
  release_object(device, image, vkDestroyImage, VkObjectType::Image);
  release_object(device, memory, vkFreeMemory, VkObjectType::Memory);
}

// The aspect comes from the caller because it must suit the format: colour for textures, depth for
// a depth image. The view covers mip level 0 and layer 0, all that make_image creates.
VkImageView make_image_view(VkDevice logical_device, VkImage image, VkFormat format, VkImageAspectFlags aspect) {
  VkImageViewCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
  info.image = image;
  info.viewType = VK_IMAGE_VIEW_TYPE_2D;
  info.format = format;
  info.components = {VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY,
                     VK_COMPONENT_SWIZZLE_IDENTITY};
  info.subresourceRange = {aspect, 0, 1, 0, 1};
  VkImageView view = VK_NULL_HANDLE;
  const VkResult result = vkCreateImageView(logical_device, &info, nullptr, &view);
  if (result != VK_SUCCESS) {
    const auto failure = vk_failure_text("vkCreateImageView", result);
    logger().print("Failed to create image view: " + failure);
    throw VulkanError(result, failure);
  }
  note_made(VkObjectType::ImageView);
  return view;
}

// Records one barrier that changes the layout of a colour image and hands it to the queue as a job
// of its own. Two cases are told apart: undefined to transfer destination, and everything else,
// which is treated as transfer destination to shader read.
void transition_image_layout(const ImageLayoutTransitionJob& job) {
  start_job(job.commandBuffer);
  VkImageMemoryBarrier barrier{};
  barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
  barrier.oldLayout = job.oldLayout;
  barrier.newLayout = job.newLayout;
  barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.image = job.image;
  barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  VkPipelineStageFlags source_stage = 0;
  VkPipelineStageFlags destination_stage = 0;
  if (job.oldLayout == VK_IMAGE_LAYOUT_UNDEFINED && job.newLayout == VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL) {
    // Nothing written earlier has to be kept or waited for, so the source side is empty and only
    // the coming transfer write is held back until the layout has changed.
    barrier.srcAccessMask = 0;
    barrier.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    source_stage = VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT;
    destination_stage = VK_PIPELINE_STAGE_TRANSFER_BIT;
  } else {
    // The copy's writes must be finished and visible before a fragment shader samples the image.
    // Reads in other shader stages are not covered by this barrier.
    barrier.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_SHADER_READ_BIT;
    source_stage = VK_PIPELINE_STAGE_TRANSFER_BIT;
    destination_stage = VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT;
  }
  vkCmdPipelineBarrier(job.commandBuffer, source_stage, destination_stage, 0, 0, nullptr, 0, nullptr, 1, &barrier);
  end_job(job.commandBuffer, job.queue);
}

// The image must already be in the transfer destination layout, so this runs between the two
// transitions in Texture::upload.
void copy_buffer_to_image(const ImageCopyJob& job) {
  start_job(job.commandBuffer);
  VkBufferImageCopy region{};
  region.bufferOffset = 0;
  // Zero for row length and image height means tightly packed rows. For a 3 x 2 RGBA image the
  // second row therefore starts at byte 12.
  region.bufferRowLength = 0;
  region.bufferImageHeight = 0;
  region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
  region.imageOffset = {0, 0, 0};
  region.imageExtent = {job.width, job.height, 1};
  vkCmdCopyBufferToImage(job.commandBuffer, job.srcBuffer, job.dstImage, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1,
                         &region);
  end_job(job.commandBuffer, job.queue);
}

// Returns the first candidate that offers all the wanted features for the given tiling, so the
// order of the list is the order of preference. An empty list ends in the same error as one with
// no match.
VkFormat find_supported_format(VkPhysicalDevice physical_device, const std::vector<VkFormat>& candidates,
                               VkImageTiling tiling, VkFormatFeatureFlags features) {
  for (VkFormat format : candidates) {
    VkFormatProperties properties{};
    vkGetPhysicalDeviceFormatProperties(physical_device, format, &properties);
    const VkFormatFeatureFlags offered =
        tiling == VK_IMAGE_TILING_LINEAR ? properties.linearTilingFeatures : properties.optimalTilingFeatures;
    if ((offered & features) == features) return format;
  }
  throw EngineError("Failed to find supported format!");
}

// Prefers 32-bit float depth without stencil. Later entries may carry a stencil part, which
// format_has_stencil reports.
VkFormat choose_depth_format(VkPhysicalDevice physical_device) {
  return find_supported_format(
      physical_device, {VK_FORMAT_D32_SFLOAT, VK_FORMAT_D32_SFLOAT_S8_UINT, VK_FORMAT_D24_UNORM_S8_UINT,
                        VK_FORMAT_X8_D24_UNORM_PACK32, VK_FORMAT_D16_UNORM},
      VK_IMAGE_TILING_OPTIMAL, VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT);
}

bool format_has_stencil(VkFormat format) {
  return format == VK_FORMAT_D32_SFLOAT_S8_UINT || format == VK_FORMAT_D24_UNORM_S8_UINT ||
         format == VK_FORMAT_D16_UNORM_S8_UINT || format == VK_FORMAT_S8_UINT;
}

// ---- Texture -----------------------------------------------------------------------------------

namespace {

// Pixels from stb_image must go back through stbi_image_free, so the unique_ptr in the Texture
// constructor uses this as its deleter.
struct StbPixels {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

// Takes pixels from rgba_bytes when there are any and otherwise decodes the file, then builds
// image, memory, contents, view, sampler and descriptor set in that order, each step using the
// ones before. No Vulkan object exists until the pixels are known to be good, so errors in the
// first half need no cleanup.
Texture::Texture(const TextureInputChunk& input)
    : filename(input.filename),
      logicalDevice(input.logicalDevice),
      physicalDevice(input.physicalDevice),
      descriptorSetLayout(input.descriptorSetLayout),
      descriptorPool(input.descriptorPool),
      commandBuffer(input.commandBuffer),
      queue(input.queue) {
  std::unique_ptr<stbi_uc, StbPixels> decoded;
  std::span<const uint8_t> pixels;
  if (!input.rgba_bytes.empty()) {
    width = input.rgba_width;
    height = input.rgba_height;
    // Widening before the multiplication matters: 65536 x 65536 x 4 would wrap to 0 in 32 bits and
    // let any buffer pass the size test.
    const size_t needed = size_t{width} * height * 4;
    // A short buffer would have the upload read past its end.
    if (width == 0 || height == 0 || input.rgba_bytes.size() < needed) {
      throw EngineError(fmt::format("Texture bytes do not match its size: {} x {} needs {} bytes, got {}", width,
                                    height, needed, input.rgba_bytes.size()));
    }
    // Surplus bytes are ignored: a 2 x 2 texture given 20 bytes uploads the first 16.
    pixels = input.rgba_bytes.first(needed);
  } else {
    int w = 0;
    int h = 0;
    int channels = 0;
    // Asking for four channels makes stb_image expand every file to RGBA, so the size below is
    // width x height x 4 even when the file itself has three channels. The channels variable
    // receives the file's own count and does not affect the upload.
    decoded.reset(stbi_load(input.filename.c_str(), &w, &h, &channels, STBI_rgb_alpha));
    if (!decoded) {
      const char* reason = stbi_failure_reason();
      throw EngineError(fmt::format("Could not read image {}: {}", input.filename, reason ? reason : "unknown error"));
    }
    width = static_cast<uint32_t>(w);
    height = static_cast<uint32_t>(h);
    pixels = {decoded.get(), size_t{width} * height * 4};
  }

  try {
    const ImageCreationChunk chunk{.width = width,
                                   .height = height,
                                   .logicalDevice = logicalDevice,
                                   .physicalDevice = physicalDevice,
                                   .tiling = VK_IMAGE_TILING_OPTIMAL,
                                   .usage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT,
                                   .memoryProperties = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT,
                                   .format = VK_FORMAT_R8G8B8A8_UNORM};
    image = make_image(chunk);
    imageMemory = make_image_memory(chunk, image);
    upload(pixels);
    // The decoded pixels are in the image by now, so the CPU copy can go early. The pixels span
    // may point into it and must not be read after this.
    decoded.reset();
    imageView = make_image_view(logicalDevice, image, VK_FORMAT_R8G8B8A8_UNORM, VK_IMAGE_ASPECT_COLOR_BIT);
    make_sampler();
    make_descriptor_set();
  } catch (...) {
    // A constructor that throws never has its destructor run, so the parts made so far are
    // released here.
    destroy();
    throw;
  }
}

// Device-local memory is generally not writable by the CPU, so the pixels go through a temporary
// host-visible buffer. The three jobs share one command buffer and run in a fixed order: make the
// image writable, copy, make it readable by shaders.
void Texture::upload(std::span<const uint8_t> pixels) {
  const BufferInput staging_input{.size = pixels.size(),
                                  .usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
                                  .logical_device = logicalDevice,
                                  .physical_device = physicalDevice,
                                  .memory_properties = HOST_VISIBLE_COHERENT};
  Buffer staging = create_buffer(staging_input);
  try {
    void* address = map_buffer(logicalDevice, staging);
    // No flush follows the write, so it depends on the staging memory being host coherent.
    std::memcpy(address, pixels.data(), pixels.size());
    vkUnmapMemory(logicalDevice, staging.buffer_memory);
    transition_image_layout({.commandBuffer = commandBuffer,
                             .queue = queue,
                             .image = image,
                             .oldLayout = VK_IMAGE_LAYOUT_UNDEFINED,
                             .newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL});
    copy_buffer_to_image({.commandBuffer = commandBuffer,
                          .queue = queue,
                          .srcBuffer = staging.buffer,
                          .dstImage = image,
                          .width = width,
                          .height = height});
    transition_image_layout({.commandBuffer = commandBuffer,
                             .queue = queue,
                             .image = image,
                             .oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                             .newLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL});
  } catch (...) {
    destroy_buffer(logicalDevice, staging);
    throw;
  }
  // The copy must be complete on the GPU before its source is freed, so this relies on end_job
  // returning only when the submitted work is done.
  destroy_buffer(logicalDevice, staging);
}

// Magnified texels are blended, minified ones take the nearest, and coordinates outside 0 to 1
// repeat the texture.
void Texture::make_sampler() {
  VkSamplerCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
  info.magFilter = VK_FILTER_LINEAR;
  info.minFilter = VK_FILTER_NEAREST;
  info.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
  info.addressModeU = VK_SAMPLER_ADDRESS_MODE_REPEAT;
  info.addressModeV = VK_SAMPLER_ADDRESS_MODE_REPEAT;
  info.addressModeW = VK_SAMPLER_ADDRESS_MODE_REPEAT;
  info.mipLodBias = 0.0F;
  info.anisotropyEnable = VK_FALSE;
  info.maxAnisotropy = 1.0F;
  info.compareEnable = VK_FALSE;
  info.compareOp = VK_COMPARE_OP_ALWAYS;
  info.minLod = 0.0F;
  // The image has a single mip level, so the level of detail is held at 0.
  info.maxLod = 0.0F;
  info.borderColor = VK_BORDER_COLOR_INT_OPAQUE_BLACK;
  info.unnormalizedCoordinates = VK_FALSE;
  vk_check(vkCreateSampler(logicalDevice, &info, nullptr, &sampler), "vkCreateSampler");
  note_made(VkObjectType::Sampler);
}

// Needs the view and the sampler, so it runs last. The set layout must declare a combined image
// sampler at binding 0.
void Texture::make_descriptor_set() {
  descriptorSet = allocate_descriptor_set(logicalDevice, descriptorPool, descriptorSetLayout);
  VkDescriptorImageInfo image_info{};
  // This has to match the layout in which upload leaves the image.
  image_info.imageLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
  image_info.imageView = imageView;
  image_info.sampler = sampler;
  VkWriteDescriptorSet write{};
  write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
  write.dstSet = descriptorSet;
  write.dstBinding = 0;
  write.dstArrayElement = 0;
  write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
  write.descriptorCount = 1;
  write.pImageInfo = &image_info;
  vkUpdateDescriptorSets(logicalDevice, 1, &write, 0, nullptr);
}

// Binds at set index 1 and leaves set 0 as it was. The pipeline layout passed in must have a
// compatible set layout at index 1.
void Texture::use(VkCommandBuffer command_buffer, VkPipelineLayout pipeline_layout) const {
  vkCmdBindDescriptorSets(command_buffer, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline_layout, 1, 1, &descriptorSet, 0,
                          nullptr);
}

// Also serves a half-built texture, from the constructor's catch block, and one that was moved
// from. The GPU must no longer be using the texture.
void Texture::destroy() {
  if (!logicalDevice) return;
  if (descriptorSet && descriptorPool) {
    // Freeing a single set requires a pool created with the free-descriptor-set flag. The pool
    // must still exist, so it has to outlive the textures drawn from it.
    vkFreeDescriptorSets(logicalDevice, descriptorPool, 1, &descriptorSet);
    note_sets_freed(descriptorPool);
  }
  descriptorSet = VK_NULL_HANDLE;
  release_object(logicalDevice, sampler, vkDestroySampler, VkObjectType::Sampler);
  destroy_image_parts(logicalDevice, imageView, image, imageMemory);
}

// Copies the borrowed handles, such as device, pool and queue, and moves the owned ones out,
// leaving null behind so that the other texture's destructor does not release them a second time.
// What this texture held before is overwritten, so it must already have been released.
void Texture::take(Texture& other) noexcept {
  width = other.width;
  height = other.height;
  filename = std::move(other.filename);
  logicalDevice = other.logicalDevice;
  physicalDevice = other.physicalDevice;
  descriptorSetLayout = other.descriptorSetLayout;
  descriptorPool = other.descriptorPool;
  commandBuffer = other.commandBuffer;
  queue = other.queue;
  image = std::exchange(other.image, VK_NULL_HANDLE);
  imageMemory = std::exchange(other.imageMemory, VK_NULL_HANDLE);
  imageView = std::exchange(other.imageView, VK_NULL_HANDLE);
  sampler = std::exchange(other.sampler, VK_NULL_HANDLE);
  descriptorSet = std::exchange(other.descriptorSet, VK_NULL_HANDLE);
}

Texture::Texture(Texture&& other) noexcept { take(other); }

Texture& Texture::operator=(Texture&& other) noexcept {
  // Without this test, assigning a texture to itself would destroy the very objects it is meant to
  // keep.
  if (this != &other) {
    destroy();
    take(other);
  }
  return *this;
}

Texture::~Texture() { destroy(); }

}  // namespace morlo::engine
