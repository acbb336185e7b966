// shared_engine/vk_window.cpp — opening the GLFW window and its Vulkan surface.
#include "shared_engine/vk_window.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <fmt/format.h>

#include "shared_engine/vk_diagnostics.h"
#include "shared_engine/vk_error.h"

namespace morlo::engine {

namespace {

// Opens the GLFW window that Vulkan draws into and makes its surface, turning GLFW and Vulkan
// failures into exceptions. The window has to exist first, because the surface is made from it and
// from a live instance. The helper words the detail from GLFW's last error; glfwGetError also
// clears that error, so it can be read only once per failure.
std::string glfw_error_text() {
  const char* description = nullptr;
  const int code = glfwGetError(&description);
  if (code == GLFW_NO_ERROR) return "no further detail";
  return description ? description : fmt::format("GLFW error {}", code);
}

}  // namespace

GLFWwindow* open_vulkan_window(const WindowOptions& options) {
  if (glfwInit() != GLFW_TRUE) {
    throw EngineError(fmt::format("Could not start the window system (GLFW): {}", glfw_error_text()));
  }
  // Hints affect only windows created after them, and glfwInit resets them to their defaults, so
  // they are set between the two calls.
  glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
  glfwWindowHint(GLFW_RESIZABLE, options.resizable ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_DECORATED, options.decorated ? GLFW_TRUE : GLFW_FALSE);
  GLFWwindow* window = glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
  if (!window) {
    throw EngineError(fmt::format("Could not open the window ({} x {}): {}", options.width, options.height,
                                  glfw_error_text()));
  }
  return window;
}

VkSurfaceKHR create_window_surface(VkInstance instance, GLFWwindow* window) {
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  const VkResult result = glfwCreateWindowSurface(instance, window, nullptr, &surface);
  if (result != VK_SUCCESS) {
    logger().print("Failed to create window surface!");
    throw VulkanError(result, fmt::format("Surface creation failed! Error code: {}", static_cast<int>(result)));
  }
  logger().print("Successfully created Vulkan surface");
  return surface;
}

}  // namespace morlo::engine
