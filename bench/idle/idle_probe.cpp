// bench/idle/idle_probe.cpp — the yardstick of the idle measurement: the least a GLFW + Vulkan
// window can do. It opens a 1400 x 1000 window, clears one swapchain image to a grey, presents it,
// and then sleeps in glfwWaitEvents until the window is closed. No engine code: only what any
// program on this window and graphics stack must pay.
#define GLFW_INCLUDE_VULKAN
#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Ends the process with status 1 and skips the teardown at the end of main, so the system reclaims
// whatever was created up to that point. Being noreturn, it lets the code after a failed test rely
// on the tested value.
[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "[probe] %s failed\n", what);
  std::exit(1);
}

// Accepts VK_SUCCESS alone: positive status codes such as VK_SUBOPTIMAL_KHR, which acquire and
// present may return, end the program just as errors do.
void check(VkResult r, const char* what) {
  if (r != VK_SUCCESS) fail(what);
}

}  // namespace

// Sets everything up in dependency order: window, instance, surface, device, swapchain, then the
// commands for one frame. As exactly one frame is drawn, one command buffer and one pair of
// semaphores are enough, and nothing is recorded or submitted again once the event loop starts.
int main() {
  if (!glfwInit()) fail("glfwInit");
  // GLFW would otherwise create an OpenGL context for the window, and glfwCreateWindowSurface
  // fails on a window that has one.
  glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
  glfwWindowHint(GLFW_DECORATED, GLFW_FALSE);
  // The idle measurement finds this window by its title, so the two strings must stay equal. The
  // size is repeated as the fallback extent of the swapchain.
  GLFWwindow* window = glfwCreateWindow(1400, 1000, "Morlo idle probe", nullptr, nullptr);
  if (!window) fail("glfwCreateWindow");

  uint32_t ext_count = 0;
  // The surface extensions this platform needs; without them the surface below could not be
  // created. The array belongs to GLFW and is not freed here.
  const char** exts = glfwGetRequiredInstanceExtensions(&ext_count);
  VkApplicationInfo app{};
  app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
  app.apiVersion = VK_API_VERSION_1_1;
  VkInstanceCreateInfo ici{};
  ici.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
  ici.pApplicationInfo = &app;
  ici.enabledExtensionCount = ext_count;
  ici.ppEnabledExtensionNames = exts;
  VkInstance instance = VK_NULL_HANDLE;
  check(vkCreateInstance(&ici, nullptr, &instance), "vkCreateInstance");
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  check(glfwCreateWindowSurface(instance, window, nullptr, &surface), "glfwCreateWindowSurface");

  // Room for one device, so the first one listed is used. On a machine with several, the call
  // returns VK_INCOMPLETE, which is positive; hence the test for negative codes here instead of
  // check().
  uint32_t gpu_count = 1;
  VkPhysicalDevice gpu = VK_NULL_HANDLE;
  if (vkEnumeratePhysicalDevices(instance, &gpu_count, &gpu) < 0 || !gpu) fail("vkEnumeratePhysicalDevices");
  uint32_t family_count = 0;
  vkGetPhysicalDeviceQueueFamilyProperties(gpu, &family_count, nullptr);
  std::vector<VkQueueFamilyProperties> families(family_count);
  vkGetPhysicalDeviceQueueFamilyProperties(gpu, &family_count, families.data());
  // UINT32_MAX marks "none found". The loop does not stop at a match, so the last suitable family
  // wins: if 0 and 2 both draw and present, 2 is taken. One family doing both means one queue and
  // no ownership transfer of the image.
  uint32_t family = UINT32_MAX;
  for (uint32_t i = 0; i < family_count; ++i) {
    VkBool32 present = VK_FALSE;
    vkGetPhysicalDeviceSurfaceSupportKHR(gpu, i, surface, &present);
    if (present && (families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT)) family = i;
  }
  if (family == UINT32_MAX) fail("queue family");
  const float priority = 1.0F;
  VkDeviceQueueCreateInfo qci{};
  qci.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
  qci.queueFamilyIndex = family;
  qci.queueCount = 1;
  qci.pQueuePriorities = &priority;
  const char* device_ext = VK_KHR_SWAPCHAIN_EXTENSION_NAME;
  VkDeviceCreateInfo dci{};
  dci.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
  dci.queueCreateInfoCount = 1;
  dci.pQueueCreateInfos = &qci;
  dci.enabledExtensionCount = 1;
  dci.ppEnabledExtensionNames = &device_ext;
  VkDevice device = VK_NULL_HANDLE;
  check(vkCreateDevice(gpu, &dci, nullptr, &device), "vkCreateDevice");
  VkQueue queue = VK_NULL_HANDLE;
  vkGetDeviceQueue(device, family, 0, &queue);

  VkSurfaceCapabilitiesKHR caps{};
  vkGetPhysicalDeviceSurfaceCapabilitiesKHR(gpu, surface, &caps);
  // As with the device, a count of 1 takes just the first format the surface offers.
  uint32_t format_count = 1;
  VkSurfaceFormatKHR format{};
  vkGetPhysicalDeviceSurfaceFormatsKHR(gpu, surface, &format_count, &format);
  VkSwapchainCreateInfoKHR sci{};
  sci.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
  sci.surface = surface;
  sci.minImageCount = caps.minImageCount;
  sci.imageFormat = format.format;
  sci.imageColorSpace = format.colorSpace;
  // A current width of UINT32_MAX means the surface leaves its size to the swapchain, and then the
  // window's requested size is used; otherwise the extent must follow the surface.
  sci.imageExtent = caps.currentExtent.width == UINT32_MAX ? VkExtent2D{1400, 1000} : caps.currentExtent;
  sci.imageArrayLayers = 1;
  // The transfer usage is what permits vkCmdClearColorImage on these images.
  sci.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
  sci.preTransform = caps.currentTransform;
  sci.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
  // FIFO is the one present mode Vulkan requires every surface to support, so no query is needed.
  sci.presentMode = VK_PRESENT_MODE_FIFO_KHR;
  sci.clipped = VK_TRUE;
  VkSwapchainKHR swapchain = VK_NULL_HANDLE;
  check(vkCreateSwapchainKHR(device, &sci, nullptr, &swapchain), "vkCreateSwapchainKHR");
  // minImageCount is a lower bound and the driver may create more images, so the real count is
  // read back before sizing the vector.
  uint32_t image_count = 0;
  vkGetSwapchainImagesKHR(device, swapchain, &image_count, nullptr);
  std::vector<VkImage> images(image_count);
  vkGetSwapchainImagesKHR(device, swapchain, &image_count, images.data());

  VkCommandPoolCreateInfo pci{};

  pci.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
  pci.queueFamilyIndex = family;
  VkCommandPool pool = VK_NULL_HANDLE;
  check(vkCreateCommandPool(device, &pci, nullptr, &pool), "vkCreateCommandPool");
  VkCommandBufferAllocateInfo cai{};
  cai.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
  cai.commandPool = pool;
  cai.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
  cai.commandBufferCount = 1;
  VkCommandBuffer cmd = VK_NULL_HANDLE;
  check(vkAllocateCommandBuffers(device, &cai, &cmd), "vkAllocateCommandBuffers");
  VkSemaphoreCreateInfo semi{};
  semi.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
  VkSemaphore acquired = VK_NULL_HANDLE, done = VK_NULL_HANDLE;
  check(vkCreateSemaphore(device, &semi, nullptr, &acquired), "vkCreateSemaphore");
  check(vkCreateSemaphore(device, &semi, nullptr, &done), "vkCreateSemaphore");

  uint32_t index = 0;
  // Waits without a time limit for an index, but the image itself may be used only once the
  // acquired semaphore signals.
  check(vkAcquireNextImageKHR(device, swapchain, UINT64_MAX, acquired, VK_NULL_HANDLE, &index), "acquire");
  VkCommandBufferBeginInfo begin{};
  begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
  vkBeginCommandBuffer(cmd, &begin);
  VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  VkImageMemoryBarrier to_clear{};
  to_clear.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
  to_clear.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
  // UNDEFINED lets the old contents be discarded, which costs nothing as the clear overwrites the
  // whole image.
  to_clear.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  to_clear.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
  to_clear.srcQueueFamilyIndex = to_clear.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  to_clear.image = images[index];
  to_clear.subresourceRange = range;
  vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0,
                       nullptr, 1, &to_clear);
  const VkClearColorValue grey{{0.2F, 0.2F, 0.22F, 1.0F}};
  vkCmdClearColorImage(cmd, images[index], VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &grey, 1, &range);
  // Copied to keep the same image, range and queue families; only the access masks and layouts
  // change. An image must be in PRESENT_SRC_KHR when it is presented.
  VkImageMemoryBarrier to_present = to_clear;
  to_present.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
  to_present.dstAccessMask = 0;
  to_present.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
  to_present.newLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
  vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0, 0, nullptr, 0,
                       nullptr, 1, &to_present);
  vkEndCommandBuffer(cmd);
  const VkPipelineStageFlags wait_stage = VK_PIPELINE_STAGE_TRANSFER_BIT;
  VkSubmitInfo submit{};
  submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
  submit.waitSemaphoreCount = 1;
  submit.pWaitSemaphores = &acquired;
  submit.pWaitDstStageMask = &wait_stage;
  submit.commandBufferCount = 1;
  submit.pCommandBuffers = &cmd;
  submit.signalSemaphoreCount = 1;
  submit.pSignalSemaphores = &done;
  // No fence is passed, as the CPU reuses nothing from this submission; vkDeviceWaitIdle covers it
  // at the end.
  check(vkQueueSubmit(queue, 1, &submit, VK_NULL_HANDLE), "vkQueueSubmit");
  VkPresentInfoKHR present{};
  present.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
  present.waitSemaphoreCount = 1;
  present.pWaitSemaphores = &done;
  present.swapchainCount = 1;
  present.pSwapchains = &swapchain;
  present.pImageIndices = &index;
  check(vkQueuePresentKHR(queue, &present), "vkQueuePresentKHR");
  std::printf("[probe] first frame\n");
  // Output to a file is buffered, and the process now sleeps, so without the flush the line would
  // stay unseen until exit.
  std::fflush(stdout);

  while (!glfwWindowShouldClose(window)) glfwWaitEvents();

  // The pool and semaphores must not be destroyed while submitted work uses them. After that,
  // children go before parents: swapchain before device and surface, both of these before the
  // instance. The command buffer goes with its pool and the images with the swapchain.
  vkDeviceWaitIdle(device);
  vkDestroySemaphore(device, acquired, nullptr);
  vkDestroySemaphore(device, done, nullptr);
  vkDestroyCommandPool(device, pool, nullptr);
  vkDestroySwapchainKHR(device, swapchain, nullptr);
  vkDestroyDevice(device, nullptr);
  vkDestroySurfaceKHR(instance, surface, nullptr);
  vkDestroyInstance(instance, nullptr);
  glfwDestroyWindow(window);
  glfwTerminate();
  return 0;
}
