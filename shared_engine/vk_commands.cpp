// shared_engine/vk_commands.cpp — descriptors, command pool and buffers, one-shot jobs.
#include "shared_engine/vk_commands.h"

#include <fmt/format.h>

#include "shared_engine/vk_device.h"
#include "shared_engine/vk_diagnostics.h"
#include "shared_engine/vk_error.h"
#include "shared_engine/vk_live_objects.h"

namespace morlo::engine {

namespace {

// Logs the failure in debug mode and raises it: a creation that failed must never leave an
// empty handle for the frame loop to use.
void check_logged(VkResult result, const char* what, const std::string& log_text) {
  // Anything but VK_SUCCESS raises, including Vulkan's positive status codes. Callers can
  // therefore use the new handle right after this call without testing it.
  if (result == VK_SUCCESS) return;
  logger().print(log_text);
  throw VulkanError(result, vk_failure_text(what, result));
}

}  // namespace

// The lists run in parallel: entry i of each describes one binding, and `count` says how many
// entries are read. Bindings 0 to 2 are visible to the vertex stage only, so another stage that
// reads them needs its bit added here.
DescriptorSetLayoutData frame_set_layout_data() {
  return {.count = 3,
          .indices = {0, 1, 2},
          .types = {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER,
                    VK_DESCRIPTOR_TYPE_STORAGE_BUFFER},
          .counts = {1, 1, 1},
          .stages = {VK_SHADER_STAGE_VERTEX_BIT, VK_SHADER_STAGE_VERTEX_BIT, VK_SHADER_STAGE_VERTEX_BIT}};
}

DescriptorSetLayoutData material_set_layout_data() {
  return {.count = 1,
          .indices = {0},
          .types = {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER},
          .counts = {1},
          .stages = {VK_SHADER_STAGE_FRAGMENT_BIT}};
}

VkDescriptorSetLayout make_descriptor_set_layout(VkDevice device, const DescriptorSetLayoutData& bindings) {
  std::vector<VkDescriptorSetLayoutBinding> layout_bindings;
  for (uint32_t i = 0; i < bindings.count; ++i) {
    VkDescriptorSetLayoutBinding b{};
    // The checked access makes a `count` larger than one of the lists throw instead of reading
    // past its end.
    b.binding = bindings.indices.at(i);
    b.descriptorType = bindings.types.at(i);
    b.descriptorCount = bindings.counts.at(i);
    b.stageFlags = bindings.stages.at(i);
    layout_bindings.push_back(b);
  }
  VkDescriptorSetLayoutCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
  info.bindingCount = static_cast<uint32_t>(layout_bindings.size());
  // Vulkan reads the bindings through this pointer, so the vector has to stay alive and unchanged
  // until the create call returns.
  info.pBindings = layout_bindings.data();
  VkDescriptorSetLayout layout = VK_NULL_HANDLE;
  check_logged(vkCreateDescriptorSetLayout(device, &info, nullptr, &layout), "vkCreateDescriptorSetLayout",
               "Failed to create Descriptor Set Layout");
  note_made(VkObjectType::DescriptorSetLayout);
  return layout;
}

// Gives every listed type room for `size` descriptors, enough for `size` sets as long as each
// binding holds one descriptor, as in both layouts above. Repeated types are not merged, because
// Vulkan adds them up: for the frame layout and a size of 3 the entries are 3 uniform, 3 storage
// and 3 storage buffers, so 6 storage buffers in all.
std::vector<VkDescriptorPoolSize> descriptor_pool_sizes(uint32_t size, const DescriptorSetLayoutData& bindings) {
  std::vector<VkDescriptorPoolSize> sizes;
  for (VkDescriptorType type : bindings.types) sizes.push_back({type, size});
  return sizes;
}

VkDescriptorPool make_descriptor_pool(VkDevice device, uint32_t size, const DescriptorSetLayoutData& bindings) {
  const auto sizes = descriptor_pool_sizes(size, bindings);
  VkDescriptorPoolCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
  // This flag permits sets to be freed one at a time; without it they could only go back by
  // resetting or destroying the pool.
  info.flags = VK_DESCRIPTOR_POOL_CREATE_FREE_DESCRIPTOR_SET_BIT;
  info.maxSets = size;
  info.poolSizeCount = static_cast<uint32_t>(sizes.size());
  info.pPoolSizes = sizes.data();
  VkDescriptorPool pool = VK_NULL_HANDLE;
  check_logged(vkCreateDescriptorPool(device, &info, nullptr, &pool), "vkCreateDescriptorPool",
               "Failed to make descriptor pool");
  note_descriptor_pool_made(pool);
  return pool;
}

// Destroying the pool also frees every set allocated from it, so those handles end here, and the
// GPU must have finished with them. The pool is reported before the handle is cleared, while its
// value is still known. The cleared handle makes a second call do nothing.
void destroy_descriptor_pool(VkDevice device, VkDescriptorPool& pool) {
  if (!pool) return;
  vkDestroyDescriptorPool(device, pool, nullptr);
  note_descriptor_pool_destroyed(pool);
  pool = VK_NULL_HANDLE;
}

void destroy_descriptor_set_layout(VkDevice device, VkDescriptorSetLayout& layout) {
  release_object(device, layout, vkDestroyDescriptorSetLayout, VkObjectType::DescriptorSetLayout);
}

// Does not go through `check_logged`, so a failure reaches the caller only as the exception. The
// new set has no defined contents until its descriptors are written.
VkDescriptorSet allocate_descriptor_set(VkDevice device, VkDescriptorPool pool, VkDescriptorSetLayout layout) {
  VkDescriptorSetAllocateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
  info.descriptorPool = pool;
  info.descriptorSetCount = 1;
  info.pSetLayouts = &layout;
  VkDescriptorSet set = VK_NULL_HANDLE;
  const VkResult result = vkAllocateDescriptorSets(device, &info, &set);
  if (result != VK_SUCCESS) {
    throw VulkanError(result, fmt::format("Failed to allocate a descriptor set (pool exhausted?): {}",
                                          vk_failure_text("vkAllocateDescriptorSets", result)));
  }
  note_sets_allocated(pool);
  return set;
}

VkCommandPool make_command_pool(const CommandPoolInputChunk& input) {
  const auto families = find_queue_families(input.physicalDevice, input.instance, input.surface);
  // The result is not needed; the call has to come before `graphicsFamily` is dereferenced below.
  distinct_queue_families(families);  // an incomplete record fails clearly here
  VkCommandPoolCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
  // `start_job` resets single command buffers, which Vulkan allows only for pools made with this
  // flag.
  info.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
  info.queueFamilyIndex = *families.graphicsFamily;
  VkCommandPool pool = VK_NULL_HANDLE;
  const VkResult result = vkCreateCommandPool(input.device, &info, nullptr, &pool);
  check_logged(result, "vkCreateCommandPool",
               "Failed to create command pool: " + vk_failure_text("vkCreateCommandPool", result));
  note_command_pool_made(pool);
  logger().print("Created command pool");
  return pool;
}

// The pool's command buffers are freed with it, so none of them may still be executing, and their
// handles must not be used afterwards.
void destroy_command_pool(VkDevice device, VkCommandPool& pool) {
  if (!pool) return;
  vkDestroyCommandPool(device, pool, nullptr);
  note_command_pool_destroyed(pool);
  pool = VK_NULL_HANDLE;
}

namespace {

// Hands the result back instead of throwing, so that the per-frame loop can first release what it
// has already made. The buffer is reported against its pool only on success.
VkCommandBuffer allocate_primary(const CommandBufferInputChunk& input, VkResult& result) {
  VkCommandBufferAllocateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
  info.commandPool = input.commandPool;
  info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
  info.commandBufferCount = 1;
  VkCommandBuffer buffer = VK_NULL_HANDLE;
  result = vkAllocateCommandBuffers(input.device, &info, &buffer);
  if (result == VK_SUCCESS) note_command_buffers_allocated(input.commandPool);
  return buffer;
}

}  // namespace

// Returns one primary buffer per frame, or an empty list for a count of 0.
std::vector<VkCommandBuffer> make_frame_command_buffers(const CommandBufferInputChunk& input, size_t frame_count) {
  std::vector<VkCommandBuffer> buffers;
  buffers.reserve(frame_count);
  for (size_t i = 0; i < frame_count; ++i) {
    VkResult result = VK_SUCCESS;
    VkCommandBuffer buffer = allocate_primary(input, result);
    if (result != VK_SUCCESS) {
      // The ones made so far go back to the pool, so a failure leaves nothing half made.
      if (!buffers.empty()) {
        // Vulkan requires a count above zero here, hence the test for an empty list. If frame 2
        // fails, the buffers of frames 0 and 1 are freed and the message names frame 2.
        vkFreeCommandBuffers(input.device, input.commandPool, static_cast<uint32_t>(buffers.size()), buffers.data());
        note_command_buffers_freed(input.commandPool, static_cast<uint32_t>(buffers.size()));
      }
      // The result is known to be a failure here, so this call throws and the lines below run only
      // for a valid buffer.
      check_logged(result, "vkAllocateCommandBuffers", fmt::format("Failed to allocate command buffer for frame {}", i));
    }
    logger().print(fmt::format("Allocated command buffer for frame {}", i));
    buffers.push_back(buffer);
  }
  return buffers;
}

VkCommandBuffer make_command_buffer(const CommandBufferInputChunk& input) {
  VkResult result = VK_SUCCESS;
  VkCommandBuffer buffer = allocate_primary(input, result);
  check_logged(result, "vkAllocateCommandBuffers", "Failed to allocate main command buffer");
  logger().print("Allocated main command buffer");
  return buffer;
}

// Opens a one-shot job: the caller records its commands after this and then passes the same buffer
// to `end_job`. The buffer must not still be pending on a queue, since resetting it then is not
// allowed.
void start_job(VkCommandBuffer command_buffer) {
  vk_check(vkResetCommandBuffer(command_buffer, 0), "vkResetCommandBuffer");
  VkCommandBufferBeginInfo begin{};
  begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
  // The recording is submitted once, and the next job records anew.
  begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  vk_check(vkBeginCommandBuffer(command_buffer, &begin), "vkBeginCommandBuffer");
}

// Blocks until the job has run, so after a normal return the caller can release what the commands
// used, such as a staging buffer, or start another job with the same buffer.
void end_job(VkCommandBuffer command_buffer, VkQueue queue) {
  vk_check(vkEndCommandBuffer(command_buffer), "vkEndCommandBuffer");
  VkSubmitInfo submit{};
  submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
  submit.commandBufferCount = 1;
  submit.pCommandBuffers = &command_buffer;
  vk_check(vkQueueSubmit(queue, 1, &submit, VK_NULL_HANDLE), "vkQueueSubmit");
  // With no fence on the submission, completion is seen by draining the whole queue, so this also
  // waits for any other work submitted to it. That makes it costly inside a frame.
  vk_check(vkQueueWaitIdle(queue), "vkQueueWaitIdle");
}

}  // namespace morlo::engine
