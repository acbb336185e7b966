// shared_engine/vk_swapchain.cpp — swapchain choices and creation, per-image frames, framebuffers,
// per-slot sync objects.
#include "shared_engine/vk_swapchain.h"

#include <algorithm>

#include <fmt/format.h>

#include "shared_engine/vk_commands.h"
#include "shared_engine/vk_diagnostics.h"
#include "shared_engine/vk_error.h"
#include "shared_engine/vk_live_objects.h"

namespace morlo::engine {

namespace {

// Resolves an instance-level entry point by name and casts it to Fn. Nothing checks that the two
// agree, so each caller must pair the name with its own PFN type. A null lookup becomes a
// VulkanError that names the function, so the returned pointer can be called without a test.
template <typename Fn>
Fn instance_function(VkInstance instance, const char* name) {
  auto fn = reinterpret_cast<Fn>(vkGetInstanceProcAddr(instance, name));
  if (!fn) throw VulkanError(VK_ERROR_EXTENSION_NOT_PRESENT, vk_failure_text(name, VK_ERROR_EXTENSION_NOT_PRESENT));
  return fn;
}

// Works like instance_function but asks the device, so the pointer it returns is meant for that
// device and must not be used with another one.
template <typename Fn>
Fn device_function(VkDevice device, const char* name) {
  auto fn = reinterpret_cast<Fn>(vkGetDeviceProcAddr(device, name));
  if (!fn) throw VulkanError(VK_ERROR_EXTENSION_NOT_PRESENT, vk_failure_text(name, VK_ERROR_EXTENSION_NOT_PRESENT));
  return fn;
}

// Creates a host-visible, coherent buffer and leaves it mapped, so later CPU writes through
// `address` need neither a new mapping nor a flush. The descriptor covers the whole range from
// offset 0 to `size`. The caller ends up owning both buffer and mapping, and gives them back
// through release_mapped_buffer.
Buffer make_mapped_buffer(VkDevice device, VkPhysicalDevice physical_device, VkDeviceSize size,
                          VkBufferUsageFlags usage, void*& address, VkDescriptorBufferInfo& descriptor) {
  Buffer buffer = create_buffer({.size = size,
                                 .usage = usage,
                                 .logical_device = device,
                                 .physical_device = physical_device,
                                 .memory_properties = HOST_VISIBLE_COHERENT});
  // If mapping throws, the caller never receives the handle, so the buffer has to be destroyed
  // here before the error travels on.
  try {
    address = map_buffer(device, buffer);
  } catch (...) {
    destroy_buffer(device, buffer);
    throw;
  }
  descriptor = {buffer.buffer, 0, size};
  return buffer;
}

// A non-null `address` is the record that the memory is mapped, so it decides whether to unmap and
// is then cleared. Unmapping comes first because destroy_buffer frees the memory behind the
// mapping.
void release_mapped_buffer(VkDevice device, Buffer& buffer, void*& address) {
  if (address) vkUnmapMemory(device, buffer.buffer_memory);
  address = nullptr;
  destroy_buffer(device, buffer);
}

}  // namespace

// ---- Choices -----------------------------------------------------------------------------------

SwapChainSupportDetails query_swapchain_support(VkInstance instance, VkPhysicalDevice physical_device,
                                                VkSurfaceKHR surface) {
  auto capabilities = instance_function<PFN_vkGetPhysicalDeviceSurfaceCapabilitiesKHR>(
      instance, "vkGetPhysicalDeviceSurfaceCapabilitiesKHR");
  auto formats =
      instance_function<PFN_vkGetPhysicalDeviceSurfaceFormatsKHR>(instance, "vkGetPhysicalDeviceSurfaceFormatsKHR");
  auto modes = instance_function<PFN_vkGetPhysicalDeviceSurfacePresentModesKHR>(
      instance, "vkGetPhysicalDeviceSurfacePresentModesKHR");

  SwapChainSupportDetails support;
  vk_check(capabilities(physical_device, surface, &support.capabilities), "vkGetPhysicalDeviceSurfaceCapabilitiesKHR");
  // Both lists use Vulkan's two-call pattern: the first call with a null array only reports the
  // count, the second fills the array and writes back how many entries it stored. The resize after
  // the second call trims the rest: with 5 announced and 4 stored, the fifth would otherwise stay
  // as a zeroed entry that looks like a real choice.
  uint32_t count = 0;
  vk_check(formats(physical_device, surface, &count, nullptr), "vkGetPhysicalDeviceSurfaceFormatsKHR");
  support.formats.resize(count);
  vk_check(formats(physical_device, surface, &count, support.formats.data()), "vkGetPhysicalDeviceSurfaceFormatsKHR");
  support.formats.resize(count);
  count = 0;
  vk_check(modes(physical_device, surface, &count, nullptr), "vkGetPhysicalDeviceSurfacePresentModesKHR");
  support.presentModes.resize(count);
  vk_check(modes(physical_device, surface, &count, support.presentModes.data()),
           "vkGetPhysicalDeviceSurfacePresentModesKHR");
  support.presentModes.resize(count);

  auto& log = logger();
  log.log_surface_capabilities(support.capabilities);
  for (const auto& format : support.formats) log.log_surface_format(format);
  // Present modes are logged as their enum numbers, for example 1 for MAILBOX and 2 for FIFO.
  std::vector<std::string> mode_numbers;
  for (VkPresentModeKHR mode : support.presentModes) mode_numbers.push_back(std::to_string(static_cast<int>(mode)));
  log.log_list(mode_numbers);
  return support;
}

// Format and colour space must match within the same entry, since the surface offers them only as
// pairs. An empty list skips the loop and reaches the check below it, which must stay ahead of
// front() because front() on an empty vector is undefined.
VkSurfaceFormatKHR choose_swapchain_surface_format(const std::vector<VkSurfaceFormatKHR>& available_formats) {
  for (const auto& format : available_formats) {
    if (format.format == VK_FORMAT_B8G8R8A8_UNORM && format.colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR) {
      return format;
    }
  }
  if (available_formats.empty()) throw EngineError("The window surface offers no image format.");
  return available_formats.front();
}

// FIFO is returned without searching for it, because Vulkan requires it to be available for every
// surface that can be presented to. An empty list therefore also gives FIFO.
VkPresentModeKHR choose_swapchain_present_mode(const std::vector<VkPresentModeKHR>& present_modes) {
  const bool mailbox =
      std::find(present_modes.begin(), present_modes.end(), VK_PRESENT_MODE_MAILBOX_KHR) != present_modes.end();
  return mailbox ? VK_PRESENT_MODE_MAILBOX_KHR : VK_PRESENT_MODE_FIFO_KHR;
}

// Each axis is raised to the minimum and then cut to the maximum. With limits of 1 to 4096, a
// width of 5000 becomes 4096 and a width of 0 becomes 1. With both limits at 0 any request becomes
// 0, which create_swapchain refuses.
VkExtent2D choose_swapchain_extent(uint32_t width, uint32_t height, const VkSurfaceCapabilitiesKHR& capabilities) {
  const auto& lo = capabilities.minImageExtent;
  const auto& hi = capabilities.maxImageExtent;
  return {std::min(std::max(width, lo.width), hi.width), std::min(std::max(height, lo.height), hi.height)};
}

// A maxImageCount of 0 means that the surface sets no upper limit, so it must not be used as a
// cap. A minimum of 2 gives 3 with a maximum of 0 or 8, but 2 with a maximum of 2.
uint32_t choose_swapchain_image_count(const VkSurfaceCapabilitiesKHR& capabilities) {
  uint32_t count = capabilities.minImageCount + 1;
  if (capabilities.maxImageCount > 0 && capabilities.maxImageCount < count) count = capabilities.maxImageCount;
  return count;
}

// Concurrent sharing needs at least two different families, so the list is filled only then.
// Families 0 and 2 give concurrent with both listed; one family for graphics and present gives
// exclusive with an empty list.
SwapchainSharing swapchain_sharing(const QueueFamilyIndices& indices) {
  const auto families = distinct_queue_families(indices);
  if (families.size() > 1) return {VK_SHARING_MODE_CONCURRENT, families};
  return {VK_SHARING_MODE_EXCLUSIVE, {}};
}

// ---- Swapchain ---------------------------------------------------------------------------------

SwapChainBundle create_swapchain(VkInstance instance, VkDevice logical_device, VkPhysicalDevice physical_device,
                                 VkSurfaceKHR surface, uint32_t width, uint32_t height,
                                 const SwapchainOptions& options) {
  const auto support = query_swapchain_support(instance, physical_device, surface);
  const auto format = choose_swapchain_surface_format(support.formats);
  const auto present_mode = choose_swapchain_present_mode(support.presentModes);
  const auto extent = choose_swapchain_extent(width, height, support.capabilities);
  // This check runs before anything is created, so the throw leaves nothing to release. Vulkan
  // does not accept a swapchain extent with a zero side.
  if (extent.width == 0 || extent.height == 0) {
    throw VulkanError(VK_ERROR_OUT_OF_DATE_KHR,
                      fmt::format("The window has no area to draw into ({} x {}); no swapchain can be made",
                                  extent.width, extent.height));
  }
  // Every requested bit must be offered, not just one of them. Colour attachment (0x10) plus
  // TRANSFER_SRC (0x1) makes 0x11; a surface that supports only 0x10 leaves 0x10 after the mask,
  // which differs from 0x11 and is refused.
  const VkImageUsageFlags usage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | options.extra_usage;
  if ((support.capabilities.supportedUsageFlags & usage) != usage) {
    throw EngineError(fmt::format("The window surface does not offer the image usage {:#x}", usage));
  }
  const uint32_t image_count = choose_swapchain_image_count(support.capabilities);
  const auto sharing = swapchain_sharing(find_queue_families(physical_device, instance, surface));

  VkSwapchainCreateInfoKHR info{};
  info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
  info.surface = surface;
  // This is a lower bound: the driver may create more images, which is why the real count is read
  // back after creation and sizes the frames.
  info.minImageCount = image_count;
  info.imageFormat = format.format;
  info.imageColorSpace = format.colorSpace;
  info.imageExtent = extent;
  info.imageArrayLayers = 1;
  info.imageUsage = usage;
  info.imageSharingMode = sharing.mode;
  info.queueFamilyIndexCount = static_cast<uint32_t>(sharing.families.size());
  // The pointer refers to storage inside `sharing`, which must stay alive until the create call
  // has returned.
  info.pQueueFamilyIndices = sharing.families.empty() ? nullptr : sharing.families.data();
  info.preTransform = support.capabilities.currentTransform;
  info.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
  info.presentMode = present_mode;
  info.clipped = VK_TRUE;
  // With no old swapchain named, the surface must not still belong to another one, so a previous
  // bundle on this surface has to be destroyed before this call.
  info.oldSwapchain = VK_NULL_HANDLE;

  // Both entry points are resolved before the swapchain exists, so a failed lookup here cannot
  // leave one behind.
  auto create = device_function<PFN_vkCreateSwapchainKHR>(logical_device, "vkCreateSwapchainKHR");
  auto get_images = device_function<PFN_vkGetSwapchainImagesKHR>(logical_device, "vkGetSwapchainImagesKHR");

  SwapChainBundle bundle;
  vk_check(create(logical_device, &info, nullptr, &bundle.swapchain), "vkCreateSwapchainKHR");
  note_made(VkObjectType::Swapchain);
  bundle.format = format.format;
  bundle.extent = extent;
  // The frame pool is made later, by make_frame_resources. The cleanup below takes the pool by
  // reference, so it needs a null variable to stand in its place.
  VkDescriptorPool no_pool = VK_NULL_HANDLE;
  try {
    uint32_t count = 0;
    vk_check(get_images(logical_device, bundle.swapchain, &count, nullptr), "vkGetSwapchainImagesKHR");
    std::vector<VkImage> images(count);
    vk_check(get_images(logical_device, bundle.swapchain, &count, images.data()), "vkGetSwapchainImagesKHR");
    // SwapChainFrame can be neither copied nor moved, which rules out resize. A new vector of the
    // right length is built and its storage is taken over as a whole, so no single frame is moved.
    bundle.frames = std::vector<SwapChainFrame>(count);
    for (uint32_t i = 0; i < count; ++i) {
      auto& frame = bundle.frames[i];
      // The device is stored before the frame gets any handle, because SwapChainFrame::destroy
      // returns at once without it. If a later step throws, the catch block then releases what
      // this frame already holds and passes over the frames not reached yet.
      frame.logicalDevice = logical_device;
      frame.physicalDevice = physical_device;
      frame.image = images[i];
      frame.image_view = make_image_view(logical_device, images[i], format.format);
      frame.width = extent.width;
      frame.height = extent.height;
      frame.make_depth_resources(logical_device, physical_device, extent.width, extent.height);
    }
  } catch (...) {
    destroy_swapchain_bundle(logical_device, bundle, no_pool);
    throw;
  }
  logger().print(fmt::format("Swapchain created with {} images", bundle.frames.size()));
  return bundle;
}

// The handle arrives by value, so the caller must clear its own copy, as destroy_swapchain_bundle
// does. A null handle returns before the entry point is looked up.
void destroy_swapchain(VkDevice device, VkSwapchainKHR swapchain) {
  if (!swapchain) return;
  auto destroy = device_function<PFN_vkDestroySwapchainKHR>(device, "vkDestroySwapchainKHR");
  destroy(device, swapchain, nullptr);
  note_released(VkObjectType::Swapchain);
}

void destroy_swapchain_bundle(VkDevice device, SwapChainBundle& bundle, VkDescriptorPool& frame_pool) {
  // The frames go first because their views and framebuffers refer to images that belong to the
  // swapchain. Clearing the list and the handle afterwards leaves nothing for a second call to
  // release twice.
  for (auto& frame : bundle.frames) frame.destroy();
  bundle.frames.clear();
  destroy_descriptor_pool(device, frame_pool);
  destroy_swapchain(device, bundle.swapchain);
  bundle.swapchain = VK_NULL_HANDLE;
}

// ---- Frames ------------------------------------------------------------------------------------

void SwapChainFrame::make_descriptor_resources(VkDevice logical_device, VkPhysicalDevice physical_device) {
  logicalDevice = logical_device;
  physicalDevice = physical_device;
  // Each buffer goes straight into its member, so if a later one fails, destroy() can still
  // release the earlier ones. The old handles are overwritten without being released, so the frame
  // must not hold buffers when this is called.
  uniformBuffer = make_mapped_buffer(logical_device, physical_device, sizeof(UBO), VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT,
                                     uniformBufferWriteLocation, uniformBufferDescriptor);
  // The CPU-side arrays start as 4096 identity matrices and, further down, 4096 zero alphas.
  // Nothing is copied into the mapped buffers here, so they must be written before a draw reads
  // them.
  modelTransforms.assign(MAX_MODELS, glm::mat4(1.0F));
  modelBuffer = make_mapped_buffer(logical_device, physical_device, MAX_MODELS * sizeof(glm::mat4),
                                   VK_BUFFER_USAGE_STORAGE_BUFFER_BIT, modelBufferWriteLocation,
                                   modelBufferDescriptor);
  objectData.assign(MAX_MODELS, 0.0F);
  objectDataBuffer = make_mapped_buffer(logical_device, physical_device, MAX_MODELS * sizeof(float),
                                        VK_BUFFER_USAGE_STORAGE_BUFFER_BIT, objectDataBufferWriteLocation,
                                        objectDataDescriptor);
}

void SwapChainFrame::write_descriptor_set(VkDevice device) const {
  VkWriteDescriptorSet writes[3]{};
  // The position in these two arrays is the binding number: 0 is the camera uniform buffer, 1 the
  // model transforms and 2 the alphas, both storage buffers. Reordering one array means reordering
  // the other and the set layout with it.
  const VkDescriptorBufferInfo* infos[3] = {&uniformBufferDescriptor, &modelBufferDescriptor, &objectDataDescriptor};
  const VkDescriptorType types[3] = {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER,
                                     VK_DESCRIPTOR_TYPE_STORAGE_BUFFER};
  for (uint32_t i = 0; i < 3; ++i) {
    writes[i].sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    writes[i].dstSet = descriptorSet;
    writes[i].dstBinding = i;
    writes[i].dstArrayElement = 0;
    writes[i].descriptorType = types[i];
    writes[i].descriptorCount = 1;
    writes[i].pBufferInfo = infos[i];
  }
  // Vulkan reads the writes during this call, so the local arrays may go afterwards. The buffer
  // descriptors must already be filled by make_descriptor_resources, and no pending GPU work may
  // be using the set.
  vkUpdateDescriptorSets(device, 3, writes, 0, nullptr);
}

void SwapChainFrame::make_depth_resources(VkDevice logical_device, VkPhysicalDevice physical_device, uint32_t w,
                                          uint32_t h) {
  logicalDevice = logical_device;
  physicalDevice = physical_device;
  depthFormat = choose_depth_format(physical_device);
  const ImageCreationChunk chunk{.width = w,
                                 .height = h,
                                 .logicalDevice = logical_device,
                                 .physicalDevice = physical_device,
                                 .tiling = VK_IMAGE_TILING_OPTIMAL,
                                 .usage = VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT,
                                 .memoryProperties = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT,
                                 .format = depthFormat};
  // Image, memory and view are stored one by one as they are made, so a failure part-way leaves
  // the finished ones where destroy_depth_resources finds them.
  depthBuffer = make_image(chunk);
  depthBufferMemory = make_image_memory(chunk, depthBuffer);
  // A depth-only format such as D32_SFLOAT gets the depth aspect alone; a combined format gets
  // both aspects in its view.
  VkImageAspectFlags aspect = VK_IMAGE_ASPECT_DEPTH_BIT;
  if (format_has_stencil(depthFormat)) aspect |= VK_IMAGE_ASPECT_STENCIL_BIT;
  depthBufferView = make_image_view(logical_device, depthBuffer, depthFormat, aspect);
}

void SwapChainFrame::destroy_depth_resources() {
  if (!logicalDevice) return;
  destroy_image_parts(logicalDevice, depthBufferView, depthBuffer, depthBufferMemory);
}

void SwapChainFrame::destroy() {
  // A null device means that nothing was ever made for this frame. The device is kept after the
  // release, so a second call runs through the steps again and relies on the cleared handles to do
  // nothing.
  if (!logicalDevice) return;
  destroy_depth_resources();
  release_object(logicalDevice, image_view, vkDestroyImageView, VkObjectType::ImageView);
  destroy_framebuffer(logicalDevice, framebuffer);
  destroy_semaphore(logicalDevice, renderFinished);
  release_mapped_buffer(logicalDevice, uniformBuffer, uniformBufferWriteLocation);
  release_mapped_buffer(logicalDevice, modelBuffer, modelBufferWriteLocation);
  release_mapped_buffer(logicalDevice, objectDataBuffer, objectDataBufferWriteLocation);
  descriptorSet = VK_NULL_HANDLE;
  // The fence belongs to a FrameSlot, so it is only forgotten here, not destroyed.
  imageInFlight = VK_NULL_HANDLE;
  image = VK_NULL_HANDLE;
}

void FrameSlot::destroy(VkDevice device) {
  destroy_fence(device, inFlight);
  destroy_semaphore(device, imageAvailable);
  // The command buffer can only be freed into the pool it came from, so both handles are needed
  // and that pool must still exist. A slot that never received a buffer skips this step. The GPU
  // must have finished with the slot's work.
  if (commandbuffer && commandPool) {
    vkFreeCommandBuffers(device, commandPool, 1, &commandbuffer);
    note_command_buffers_freed(commandPool);
  }
  commandbuffer = VK_NULL_HANDLE;
}

// ---- Framebuffers and sync objects ------------------------------------------------------------

void make_framebuffers(const FramebufferInput& input, std::vector<SwapChainFrame>& frames) {
  for (size_t i = 0; i < frames.size(); ++i) {
    auto& frame = frames[i];
    // The order must match the render pass's attachment numbering.
    const VkImageView attachments[2] = {frame.image_view, frame.depthBufferView};
    VkFramebufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
    info.renderPass = input.renderpass;
    info.attachmentCount = 2;
    info.pAttachments = attachments;
    info.width = input.swapchainExtent.width;
    info.height = input.swapchainExtent.height;
    info.layers = 1;
    // The new framebuffer is made in a local variable first. If creation fails, this frame keeps
    // its old one, while the frames before it already have their new ones.
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    const VkResult result = vkCreateFramebuffer(input.device, &info, nullptr, &framebuffer);
    if (result != VK_SUCCESS) {
      const auto failure = vk_failure_text("vkCreateFramebuffer", result);
      logger().print(fmt::format("Failed to make framebuffer for frame {}: {}", i, failure));
      throw VulkanError(result, failure);
    }
    note_made(VkObjectType::Framebuffer);
    // Only now is the previous framebuffer released, which lets this function run again on frames
    // that already have one. No submitted work may still be using it.
    destroy_framebuffer(input.device, frame.framebuffer);
    frame.framebuffer = framebuffer;
    logger().print(fmt::format("Made framebuffer for frame {}", i));
  }
}

VkSemaphore make_semaphore(VkDevice device) {
  VkSemaphoreCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
  VkSemaphore semaphore = VK_NULL_HANDLE;
  const VkResult result = vkCreateSemaphore(device, &info, nullptr, &semaphore);
  if (result != VK_SUCCESS) {
    logger().print("Failed to create semaphore");
    throw VulkanError(result, vk_failure_text("vkCreateSemaphore", result));
  }
  note_made(VkObjectType::Semaphore);
  return semaphore;
}

VkFence make_fence(VkDevice device) {
  VkFenceCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
  // Without this flag, a wait on a slot that has never been submitted would have nothing to signal
  // it.
  info.flags = VK_FENCE_CREATE_SIGNALED_BIT;
  VkFence fence = VK_NULL_HANDLE;
  const VkResult result = vkCreateFence(device, &info, nullptr, &fence);
  if (result != VK_SUCCESS) {
    logger().print("Failed to create fence");
    throw VulkanError(result, vk_failure_text("vkCreateFence", result));
  }
  note_made(VkObjectType::Fence);
  return fence;
}

void destroy_semaphore(VkDevice device, VkSemaphore& semaphore) {
  release_object(device, semaphore, vkDestroySemaphore, VkObjectType::Semaphore);
}

void destroy_fence(VkDevice device, VkFence& fence) { release_object(device, fence, vkDestroyFence, VkObjectType::Fence); }

void destroy_framebuffer(VkDevice device, VkFramebuffer& framebuffer) {
  release_object(device, framebuffer, vkDestroyFramebuffer, VkObjectType::Framebuffer);
}

VkDescriptorPool make_frame_resources(VkDevice device, VkPhysicalDevice physical_device,
                                      VkDescriptorSetLayout frame_layout, std::vector<SwapChainFrame>& frames) {
  // The pool is sized for one set per frame, so three swapchain images give room for three sets.
  VkDescriptorPool pool =
      make_descriptor_pool(device, static_cast<uint32_t>(frames.size()), frame_set_layout_data());
  try {
    for (auto& frame : frames) {
      frame.logicalDevice = device;
      frame.physicalDevice = physical_device;
      frame.renderFinished = make_semaphore(device);
      // The buffers must come before write_descriptor_set, which reads the buffer descriptors that
      // this call fills in.
      frame.make_descriptor_resources(device, physical_device);
      frame.descriptorSet = allocate_descriptor_set(device, pool, frame_layout);
      frame.write_descriptor_set(device);
    }
  } catch (...) {
    // Destroying the pool frees every set allocated from it, so the loop clears handles that would
    // otherwise dangle. Semaphores and buffers already made stay with their frames and are
    // released by SwapChainFrame::destroy.
    destroy_descriptor_pool(device, pool);
    for (auto& frame : frames) frame.descriptorSet = VK_NULL_HANDLE;
    throw;
  }
  return pool;
}

std::vector<FrameSlot> make_frame_slots(VkDevice device, VkCommandPool command_pool, size_t count) {
  std::vector<FrameSlot> slots(count);
  try {
    const auto buffers = make_frame_command_buffers({.device = device, .commandPool = command_pool}, count);
    // All command buffers are handed to their slots before any fence or semaphore is made. If one
    // of those fails, each buffer already has an owner, and the catch block returns them all to
    // the pool through FrameSlot::destroy.
    for (size_t i = 0; i < count; ++i) {
      slots[i].commandPool = command_pool;
      slots[i].commandbuffer = buffers[i];
    }
    for (auto& slot : slots) {
      slot.inFlight = make_fence(device);
      slot.imageAvailable = make_semaphore(device);
    }
  } catch (...) {
    for (auto& slot : slots) slot.destroy(device);
    throw;
  }
  return slots;
}

}  // namespace morlo::engine
