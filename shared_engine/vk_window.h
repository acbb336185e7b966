// shared_engine/vk_window.h — the GLFW window the engine draws into and its Vulkan surface, with
// clear errors when the window system or the window cannot be had.
#pragma once

#include <string>

#include <vulkan/vulkan.h>

struct GLFWwindow;

namespace morlo::engine {

struct WindowOptions {
  int width = 1000;
  int height = 1000;
  std::string title = "Vulkan Scene";
  bool resizable = true;
  bool decorated = true;
};

// glfwInit, then a window without a client API (Vulkan draws it). Throws EngineError naming
// GLFW's own description when GLFW cannot start or the window cannot be made.
GLFWwindow* open_vulkan_window(const WindowOptions& options);

// glfwCreateWindowSurface for the window. A failure is a VulkanError
// "Surface creation failed! Error code: <result number>".
VkSurfaceKHR create_window_surface(VkInstance instance, GLFWwindow* window);

}  // namespace morlo::engine
