// shared_engine/tests/vk_gpu_context.cpp — the display tests' Vulkan set-up and frame read-back.
#include "shared_engine/tests/vk_gpu_context.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <tuple>
#include <thread>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// GLFW's native-access functions, declared here because glfw3native.h pulls in the XRandR
// headers, which this machine does not carry.
extern "C" {
// Gives the display tests a window with a Vulkan device behind it, draws frames into it and reads
// their pixels back. GpuContext holds what survives a resize, and SwapchainGeneration holds what
// is tied to one window size, so a generation must be destroyed before its context. present_frame
// takes a frame from acquiring an image to presenting it and returns a copy of that image.
// read_window instead asks the X server what the window shows, and present_until_shown repeats the
// two until a condition holds. Both classes free their objects through release(), from the
// destructor or from a constructor that fails.
Display* glfwGetX11Display(void);
Window glfwGetX11Window(GLFWwindow* window);
}

#include <glm/mat4x4.hpp>

#include "shared_engine/vk_commands.h"
#include "shared_engine/vk_device.h"
#include "shared_engine/vk_diagnostics.h"
#include "shared_engine/vk_error.h"
#include "shared_engine/vk_window.h"

namespace morlo::engine::testing {

namespace {

// Tests run side by side on one X server, so windows overlap. With backing store the server keeps
// what was presented into the covered parts of a window, and XGetImage returns that.
void keep_window_contents(GLFWwindow* window) {
  Display* display = glfwGetX11Display();
  XSetWindowAttributes attributes{};
  attributes.backing_store = WhenMapped;
  XChangeWindowAttributes(display, glfwGetX11Window(window), CWBackingStore, &attributes);
  // Waits until the server has handled the request, so backing store is requested before the first
  // frame is presented.
  XSync(display, False);
}

GLFWwindow* open_test_window(int width, int height) {
  // GLFW must be running before a window can be made.
  start_glfw_for_test();
  return open_vulkan_window({.width = width, .height = height, .title = "Morlo engine test"});
}

}  // namespace

// Builds the objects in order of dependence. The validation log must outlive this object, because
// the sink keeps a pointer to it until release() takes the sink away.
GpuContext::GpuContext(ValidationLog& validation_log, int width, int height) {
  auto& log = logger();
  // The validation layer comes with debug mode; its console lines stay quiet unless asked for.
  log.set_debug_mode(true);
  // Static because the logger keeps the pointer after this constructor returns. The next line
  // empties it, so text does not pile up from one context to the next.
  static std::ostringstream quiet;
  quiet.str("");
  // The variable counts as set whatever its value, even an empty one.
  if (!std::getenv("MORLO_VK_VERBOSE")) log.set_output(&quiet);
  ValidationLog* sink = &validation_log;
  log.set_validation_sink([sink](VkDebugReportFlagsEXT flags, std::string_view prefix, std::string_view message) {
    std::string text = std::string(prefix) + " " + std::string(message);
    // Anything without the error bit, such as performance hints, is filed as a warning, and the
    // frame tests fail on errors alone.
    if (flags & VK_DEBUG_REPORT_ERROR_BIT_EXT) {
      sink->errors.push_back(text);
    } else {
      sink->warnings.push_back(text);
    }
  });
  try {
    window = open_test_window(width, height);
    keep_window_contents(window);
    instance = make_instance("Orvane 12");
    // Made straight after the instance so that reports about the steps below already reach the
    // log.
    messenger = make_debug_messenger(instance);
    // The surface comes before the device because the device and its queues are chosen with it.
    surface = create_window_surface(instance, window);
    physicalDevice = require_physical_device(instance);
    device = create_logical_device(physicalDevice, instance, surface);
    std::tie(graphicsQueue, presentQueue) = get_queues(physicalDevice, device, instance, surface);
    commandPool = make_command_pool(
        {.device = device, .physicalDevice = physicalDevice, .surface = surface, .instance = instance});
    mainCommandbuffer = make_command_buffer({.device = device, .commandPool = commandPool});
    // These layouts live here and not in a generation, since they do not depend on the window size
    // and the pipelines of successive generations are built from them.
    frameDescriptorSetLayout = make_descriptor_set_layout(device, frame_set_layout_data());
    materialDescriptorSetLayout = make_descriptor_set_layout(device, material_set_layout_data());
    materialDescriptorPool = make_descriptor_pool(device, MATERIAL_POOL_SIZE, material_set_layout_data());
  } catch (...) {
    // C++ does not run the destructor of an object whose constructor threw, so whatever was made
    // so far is freed here.
    release();
    throw;
  }
}

GpuContext::~GpuContext() { release(); }

// Frees in reverse order of creation, children before parents. The null checks let it work on a
// context whose construction stopped halfway.
void GpuContext::release() {
  // Vulkan forbids destroying objects that submitted work still uses.
  if (device) vkDeviceWaitIdle(device);
  if (materialDescriptorPool) vkDestroyDescriptorPool(device, materialDescriptorPool, nullptr);
  if (materialDescriptorSetLayout) vkDestroyDescriptorSetLayout(device, materialDescriptorSetLayout, nullptr);
  if (frameDescriptorSetLayout) vkDestroyDescriptorSetLayout(device, frameDescriptorSetLayout, nullptr);
  // Takes the main command buffer with it, which is why that one has no call of its own.
  if (commandPool) vkDestroyCommandPool(device, commandPool, nullptr);
  if (device) vkDestroyDevice(device, nullptr);
  if (surface) {
    // An extension function, looked up through the instance, so this must come before the instance
    // is destroyed.
    auto destroy_surface =
        reinterpret_cast<PFN_vkDestroySurfaceKHR>(vkGetInstanceProcAddr(instance, "vkDestroySurfaceKHR"));
    destroy_surface(instance, surface, nullptr);
  }
  // Kept until after the device is gone, because the layer reports leaked objects during
  // vkDestroyDevice and those reports must still reach the log.
  destroy_debug_messenger(instance, messenger);
  if (instance) vkDestroyInstance(instance, nullptr);
  if (window) glfwDestroyWindow(window);
  // Must follow everything that needs the window or GLFW's X connection, as it closes both.
  glfwTerminate();
  materialDescriptorPool = VK_NULL_HANDLE;
  materialDescriptorSetLayout = VK_NULL_HANDLE;
  frameDescriptorSetLayout = VK_NULL_HANDLE;
  commandPool = VK_NULL_HANDLE;
  device = VK_NULL_HANDLE;
  surface = VK_NULL_HANDLE;
  messenger = VK_NULL_HANDLE;
  instance = VK_NULL_HANDLE;
  window = nullptr;
  // The logger outlives this context, so it must drop the sink, whose pointer to the validation
  // log may soon dangle.
  logger().set_validation_sink({});
  logger().set_debug_mode(false);
  logger().set_output(nullptr);
}

// Gives the size in pixels, which is what a swapchain needs; the window size in screen units can
// differ.
std::pair<uint32_t, uint32_t> GpuContext::framebuffer_size() const {
  int w = 0;
  int h = 0;
  glfwGetFramebufferSize(window, &w, &h);
  return {static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
}

std::array<int, 4> Picture::at(uint32_t x, uint32_t y) const {
  // Rows are stored one after another with four bytes a pixel: in a picture 320 wide, (10, 2)
  // starts at (2 * 320 + 10) * 4 = 2600. Nothing checks the range, and an x past the width reads
  // from the next row.
  const size_t i = (size_t{y} * width + x) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

void start_glfw_for_test() {
  // Tries five times with a pause of 50 ms between tries, then throws, so a briefly busy server
  // does not fail a test.
  for (int attempt = 1; glfwInit() != GLFW_TRUE; ++attempt) {
    if (attempt == 5) throw EngineError("The test X server refused every connection");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::string shader_path(const char* name) { return (default_shader_dir() / name).string(); }

// Keeps a reference to the context, not a copy, so the context must outlive the generation. As
// there, a failure halfway frees what was already made.
SwapchainGeneration::SwapchainGeneration(GpuContext& c, uint32_t width, uint32_t height) : context(c) {
  try {
    bundle = create_swapchain(c.instance, c.device, c.physicalDevice, c.surface, width, height,
                              {.extra_usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT});
    framePool = make_frame_resources(c.device, c.physicalDevice, c.frameDescriptorSetLayout, bundle.frames);
    // The render pass must name the same depth format as the depth images, so it is read from the
    // frames once their resources exist.
    const VkFormat depth =
        bundle.frames.empty() ? VK_FORMAT_D32_SFLOAT : bundle.frames.front().depthFormat;
    pipelines = create_graphics_pipeline({
        .device = c.device,
        .swapchainImageFormat = bundle.format,
        .swapchainExtent = bundle.extent,
        .vertexFilepath = shader_path("vert.spv"),
        .fragmentFilepath = shader_path("frag.spv"),
        .descriptorSetLayouts = {c.frameDescriptorSetLayout, c.materialDescriptorSetLayout},
        .depthFormat = depth,
        .lineVertexFilepath = shader_path("line_vert.spv"),
        .lineFragmentFilepath = shader_path("line_frag.spv"),
        .lineDescriptorSetLayouts = std::vector<VkDescriptorSetLayout>{c.frameDescriptorSetLayout},
        .textVertexFilepath = shader_path("text_vert.spv"),
        .textFragmentFilepath = shader_path("text_frag.spv"),
    });
    // A framebuffer is made against a render pass, so this has to wait for the pipelines.
    make_framebuffers({.device = c.device, .renderpass = pipelines.renderPass, .swapchainExtent = bundle.extent},
                      bundle.frames);
    slots = make_frame_slots(c.device, c.commandPool, bundle.frames.size());
  } catch (...) {
    release();
    throw;
  }
}

SwapchainGeneration::~SwapchainGeneration() { release(); }

void SwapchainGeneration::release() {
  if (!context.device) return;
  // A frame may still be in flight, and its command buffer, fence and images must not be destroyed
  // under it.
  vkDeviceWaitIdle(context.device);
  for (auto& slot : slots) slot.destroy(context.device);
  slots.clear();
  destroy_pipelines(context.device, pipelines);
  destroy_swapchain_bundle(context.device, bundle, framePool);
}

Buffer make_vertex_buffer(GpuContext& c, std::span<const std::byte> bytes) {
  // The caller owns the result and frees it with destroy_buffer. The bytes must not be empty,
  // since Vulkan does not allow a buffer of size 0.
  Buffer buffer = create_buffer({.size = bytes.size(),
                                 .usage = VK_BUFFER_USAGE_VERTEX_BUFFER_BIT,
                                 .logical_device = c.device,
                                 .physical_device = c.physicalDevice,
                                 .memory_properties = HOST_VISIBLE_COHERENT});
  void* address = map_buffer(c.device, buffer);
  // The memory is host-coherent, so the GPU sees the copy without a flush.
  std::memcpy(address, bytes.data(), bytes.size());
  vkUnmapMemory(c.device, buffer.buffer_memory);
  return buffer;
}

namespace {

// The pixel camera: design pixel (0, 0) at the top-left corner, (w, h) at the bottom-right.
UBO pixel_camera(uint32_t width, uint32_t height) {
  UBO ubo;
  glm::mat4 p(0.0F);
  // Maps x to 2x / width - 1: at width 320, pixel 0 gives -1, 160 gives 0 and 320 gives 1. y works
  // alike and needs no flip, since Vulkan's clip space also has y pointing down.
  p[0][0] = 2.0F / static_cast<float>(width);
  p[1][1] = 2.0F / static_cast<float>(height);
  p[3][0] = -1.0F;
  p[3][1] = -1.0F;
  // The z column stays zero, so everything lands at depth 0.5 whatever z a vertex has.
  p[3][2] = 0.5F;
  p[3][3] = 1.0F;
  ubo.projection = p;
  ubo.view_projection = p;
  return ubo;
}

void image_barrier(VkCommandBuffer cmd, VkImage image, VkImageLayout from, VkImageLayout to, VkPipelineStageFlags src,
                   VkAccessFlags src_access, VkPipelineStageFlags dst, VkAccessFlags dst_access) {
  VkImageMemoryBarrier barrier{};
  barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
  barrier.oldLayout = from;
  barrier.newLayout = to;
  barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.image = image;
  // Covers one mip level and one layer of the colour aspect.
  barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  barrier.srcAccessMask = src_access;
  barrier.dstAccessMask = dst_access;
  vkCmdPipelineBarrier(cmd, src, dst, 0, 0, nullptr, 0, nullptr, 1, &barrier);
}

}  // namespace

// Always uses slot 0 and returns after the GPU has finished, so calls never overlap and the caller
// may free its vertex buffers straight away.
Picture SwapchainGeneration::present_frame(std::array<float, 3> clear, const DrawFn& draw) {
  auto& c = context;
  auto& slot = slots.at(0);
  const uint64_t second = 1'000'000'000ULL;
  // The reset below is allowed just when no submitted work still uses the fence. The wait is
  // limited to one second so that a stuck GPU cannot hang the tests.
  vk_check(vkWaitForFences(c.device, 1, &slot.inFlight, VK_TRUE, second), "vkWaitForFences");
  vk_check(vkResetFences(c.device, 1, &slot.inFlight), "vkResetFences");

  auto acquire = reinterpret_cast<PFN_vkAcquireNextImageKHR>(vkGetDeviceProcAddr(c.device, "vkAcquireNextImageKHR"));
  auto present = reinterpret_cast<PFN_vkQueuePresentKHR>(vkGetDeviceProcAddr(c.device, "vkQueuePresentKHR"));
  uint32_t image_index = 0;
  vk_check(acquire(c.device, bundle.swapchain, second, slot.imageAvailable, VK_NULL_HANDLE, &image_index),
           "vkAcquireNextImageKHR");
  // The presentation engine picks the image, so the frame data follows the returned index and not
  // a counter.
  auto& frame = bundle.frames.at(image_index);

  frame.cameraData = pixel_camera(bundle.extent.width, bundle.extent.height);
  std::memcpy(frame.uniformBufferWriteLocation, &frame.cameraData, sizeof(UBO));
  // Done before recording, because updating a descriptor set after it is bound can invalidate the
  // command buffer.
  frame.write_descriptor_set(c.device);

  const uint32_t w = bundle.extent.width;
  const uint32_t h = bundle.extent.height;
  // Four bytes a pixel; widening w first keeps the product from overflowing 32 bits.
  Buffer readback = create_buffer({.size = VkDeviceSize{w} * h * 4,
                                   .usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                                   .logical_device = c.device,
                                   .physical_device = c.physicalDevice,
                                   .memory_properties = HOST_VISIBLE_COHERENT});

  VkCommandBuffer cmd = slot.commandbuffer;
  vk_check(vkResetCommandBuffer(cmd, 0), "vkResetCommandBuffer");
  VkCommandBufferBeginInfo begin{};
  begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
  vk_check(vkBeginCommandBuffer(cmd, &begin), "vkBeginCommandBuffer");
  VkClearValue clears[2]{};
  // The order follows the render pass attachments, colour and then depth. A depth of 1.0 is the
  // farthest value, so the first thing drawn can pass the depth test.
  clears[0].color = {{clear[0], clear[1], clear[2], 1.0F}};
  clears[1].depthStencil = {1.0F, 0};
  VkRenderPassBeginInfo pass{};
  pass.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
  pass.renderPass = pipelines.renderPass;
  pass.framebuffer = frame.framebuffer;
  pass.renderArea = {{0, 0}, bundle.extent};
  pass.clearValueCount = 2;
  pass.pClearValues = clears;
  vkCmdBeginRenderPass(cmd, &pass, VK_SUBPASS_CONTENTS_INLINE);
  vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipelines.pipelineLayout, 0, 1, &frame.descriptorSet,
                          0, nullptr);
  // Without a callback the frame holds just the clear colour.
  if (draw) draw(cmd, frame, pipelines);
  vkCmdEndRenderPass(cmd);

  // The old layout named here must be the one the render pass leaves the image in. The barrier
  // also makes the colour writes visible to the copy, which could otherwise read stale pixels.
  image_barrier(cmd, frame.image, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_READ_BIT);
  VkBufferImageCopy region{};
  // The buffer row length stays zero, which means tightly packed rows of w * 4 bytes, as
  // Picture::at expects.
  region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
  region.imageExtent = {w, h, 1};
  vkCmdCopyImageToBuffer(cmd, frame.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, readback.buffer, 1, &region);
  // An image must be in the present layout when it is handed over. No access masks are needed, as
  // the semaphore takes care of visibility to the presentation engine.
  image_barrier(cmd, frame.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR,
                VK_PIPELINE_STAGE_TRANSFER_BIT, 0, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0);
  vk_check(vkEndCommandBuffer(cmd), "vkEndCommandBuffer");

  // Earlier stages may start at once; just the writing of colour has to wait until the image is
  // free.
  const VkPipelineStageFlags wait_stage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
  VkSubmitInfo submit{};
  submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
  submit.waitSemaphoreCount = 1;
  submit.pWaitSemaphores = &slot.imageAvailable;
  submit.pWaitDstStageMask = &wait_stage;
  submit.commandBufferCount = 1;
  submit.pCommandBuffers = &cmd;
  submit.signalSemaphoreCount = 1;
  // This semaphore belongs to the image and not to the slot, because presentation may still hold
  // it until that image is acquired again.
  submit.pSignalSemaphores = &frame.renderFinished;
  vk_check(vkQueueSubmit(c.graphicsQueue, 1, &submit, slot.inFlight), "vkQueueSubmit");

  VkPresentInfoKHR info{};
  info.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
  info.waitSemaphoreCount = 1;
  info.pWaitSemaphores = &frame.renderFinished;
  info.swapchainCount = 1;
  info.pSwapchains = &bundle.swapchain;
  info.pImageIndices = &image_index;
  vk_check(present(c.presentQueue, &info), "vkQueuePresentKHR");

  // The copy into the readback buffer is complete once the fence signals. The fence stays
  // signalled, so the next call gets past its first wait.
  vk_check(vkWaitForFences(c.device, 1, &slot.inFlight, VK_TRUE, second), "vkWaitForFences");
  Picture picture{.width = w, .height = h, .rgba = std::vector<uint8_t>(size_t{w} * h * 4)};
  const auto* bytes = static_cast<const uint8_t*>(map_buffer(c.device, readback));
  // Picture is in RGBA order, so red and blue trade places for the BGRA formats: bytes 153, 102,
  // 51, 255 become 51, 102, 153, 255. Any other format is taken to be in RGBA order already.
  const bool bgra = bundle.format == VK_FORMAT_B8G8R8A8_UNORM || bundle.format == VK_FORMAT_B8G8R8A8_SRGB;
  for (size_t i = 0; i < picture.rgba.size(); i += 4) {
    picture.rgba[i + 0] = bytes[i + (bgra ? 2 : 0)];
    picture.rgba[i + 1] = bytes[i + 1];
    picture.rgba[i + 2] = bytes[i + (bgra ? 0 : 2)];
    picture.rgba[i + 3] = bytes[i + 3];
  }
  vkUnmapMemory(c.device, readback.buffer_memory);
  destroy_buffer(c.device, readback);
  return picture;
}

// Reads until ready accepts the picture or the time is up, and returns the last picture in both
// cases, so the caller must check it. If no read succeeds, the picture stays zero throughout.
Picture read_window(GLFWwindow* window, uint32_t width, uint32_t height, const PictureCheck& ready,
                    int wait_ms) {
  Display* display = glfwGetX11Display();
  const Window xwindow = glfwGetX11Window(window);
  Picture picture{.width = width, .height = height, .rgba = std::vector<uint8_t>(size_t{width} * height * 4)};
  // One read every 20 ms, so 200 ms gives ten; waits under 20 ms still give one.
  const int reads = std::max(1, wait_ms / 20);
  for (int read = 0; read < reads; ++read) {
    XSync(display, False);
    XImage* image = XGetImage(display, xwindow, 0, 0, width, height, AllPlanes, ZPixmap);
    if (image) {
      for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
          const unsigned long pixel = XGetPixel(image, static_cast<int>(x), static_cast<int>(y));
          const size_t i = (size_t{y} * width + x) * 4;
          // The fixed shifts expect red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7:
          // 0x336699 becomes 51, 102, 153.
          picture.rgba[i + 0] = static_cast<uint8_t>((pixel & image->red_mask) >> 16);
          picture.rgba[i + 1] = static_cast<uint8_t>((pixel & image->green_mask) >> 8);
          picture.rgba[i + 2] = static_cast<uint8_t>(pixel & image->blue_mask);
          // The window's fourth byte is not used, so the pixel counts as opaque.
          picture.rgba[i + 3] = 255;
        }
      }
      XDestroyImage(image);
      if (ready(picture)) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return picture;
}

Picture present_until_shown(SwapchainGeneration& generation, std::array<float, 3> clear, const PictureCheck& ready) {
  const auto extent = generation.bundle.extent;
  Picture screen;
  // Up to 25 presents, each followed by 200 ms of reading, so a frame that never shows costs about
  // five seconds and the last picture is returned for the caller to judge.
  for (int attempt = 0; attempt < 25; ++attempt) {
    generation.present_frame(clear);
    glfwPollEvents();
    screen = read_window(generation.context.window, extent.width, extent.height, ready, 200);
    if (ready(screen)) break;
  }
  return screen;
}

}  // namespace morlo::engine::testing
