// shell/glfw_window.cpp — see glfw_window.h.
#include "shell/glfw_window.h"

#include <GLFW/glfw3.h>

#include <algorithm>

#if defined(_WIN32)
#define GLFW_EXPOSE_NATIVE_WIN32
#include <GLFW/glfw3native.h>
#else
// The two X11 calls of GLFW's native interface, declared without pulling Xlib's macros in.
struct _XDisplay;
extern "C" _XDisplay* glfwGetX11Display(void);
extern "C" unsigned long glfwGetX11Window(GLFWwindow* window);
#endif

namespace morlo::shell {

// A null window returns the struct with its defaults, before any GLFW call is made on it.
platform::NativeWindow native_window(GLFWwindow* window) {
  platform::NativeWindow native;
  if (!window) return native;
#if defined(_WIN32)
  native.hwnd = glfwGetWin32Window(window);
#else
  {
    native.x11_display = glfwGetX11Display();
    native.x11_window = glfwGetX11Window(window);
  }
#endif
  return native;
}

namespace {
// Null until attach() stores the loop, and again once main clears the pointer during shutdown, so
// each callback tests the result before using it.
ClientLoop* loop_of(GLFWwindow* window) { return static_cast<ClientLoop*>(glfwGetWindowUserPointer(window)); }
}  // namespace

// GLFW takes plain function pointers, so the lambdas capture nothing and find the loop through the
// window's user pointer. That pointer is not owned: the loop must stay alive for as long as the
// pointer is set and events can arrive.
void GlfwLoopWindow::attach(ClientLoop& loop) {
  glfwSetWindowUserPointer(window_, &loop);
  glfwSetKeyCallback(window_, [](GLFWwindow* w, int key, int, int action, int mods) {
    // The inner lambda captures this callback's parameters by reference, so it is valid only until
    // the callback returns.
    if (auto* l = loop_of(w)) l->deliver([&] { l->on_key(key, action, mods); });
  });
  glfwSetCharCallback(window_, [](GLFWwindow* w, unsigned int cp) {
    if (auto* l = loop_of(w)) l->deliver([&] { l->on_char(cp); });
  });
  glfwSetScrollCallback(window_, [](GLFWwindow* w, double x, double y) {
    if (auto* l = loop_of(w)) l->deliver([&] { l->on_scroll(x, y); });
  });
  // An uncovered or re-mapped window has lost its pixels: the unchanged frame must be shown again.
  glfwSetWindowRefreshCallback(window_, [](GLFWwindow* w) {
    if (auto* l = loop_of(w)) l->on_refresh();
  });
}

std::pair<int, int> GlfwLoopWindow::position() {
  int x = 0, y = 0;
  glfwGetWindowPos(window_, &x, &y);
  return {x, y};
}

std::pair<int, int> GlfwLoopWindow::size() {
  int w = 0, h = 0;
  glfwGetWindowSize(window_, &w, &h);
  return {w, h};
}

std::optional<runtime::ClientWindow::VideoMode> GlfwLoopWindow::primary_video_mode() {
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  if (!monitor) return std::nullopt;
  const GLFWvidmode* mode = glfwGetVideoMode(monitor);
  if (!mode) return std::nullopt;
  return VideoMode{mode->width, mode->height, mode->refreshRate};
}

// GLFW reports a monitor only for a window in its own full-screen mode; an ordinary window that
// merely covers the screen still gives null.
bool GlfwLoopWindow::attached_full_screen() { return glfwGetWindowMonitor(window_) != nullptr; }

void GlfwLoopWindow::enter_full_screen(const VideoMode& mode) {
  glfwSetWindowMonitor(window_, glfwGetPrimaryMonitor(), 0, 0, mode.width, mode.height, mode.refresh_rate);
}

// A null monitor means windowed mode. GLFW does not bring back the earlier placement by itself, so
// the caller must have kept the position and size from before enter_full_screen().
void GlfwLoopWindow::leave_full_screen(int x, int y, int w, int h) {
  glfwSetWindowMonitor(window_, nullptr, x, y, w, h, GLFW_DONT_CARE);
}

void GlfwLoopWindow::poll_events() { glfwPollEvents(); }
// Sleeps until an event arrives or the time runs out: 0.25 waits at most a quarter second. Zero or
// a negative value, which GLFW rejects as a timeout, becomes a plain poll.
void GlfwLoopWindow::wait_events(double timeout_seconds) {
  if (timeout_seconds > 0) glfwWaitEventsTimeout(timeout_seconds);
  else glfwPollEvents();
}

// Measured from the top-left of the window's content area, so values can be fractional, or
// negative when the pointer is outside.
std::pair<double, double> GlfwLoopWindow::cursor() {
  double x = 0, y = 0;
  glfwGetCursorPos(window_, &x, &y);
  return {x, y};
}

bool GlfwLoopWindow::left_button_down() { return glfwGetMouseButton(window_, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS; }
void GlfwLoopWindow::set_position(int x, int y) { glfwSetWindowPos(window_, x, y); }
void GlfwLoopWindow::set_size(int w, int h) { glfwSetWindowSize(window_, w, h); }
// Only raises the flag that close_requested() reads; the window is not destroyed here.
void GlfwLoopWindow::request_close() { glfwSetWindowShouldClose(window_, GLFW_TRUE); }
bool GlfwLoopWindow::close_requested() { return glfwWindowShouldClose(window_) != 0; }
void GlfwLoopWindow::iconify() { glfwIconifyWindow(window_); }
bool GlfwLoopWindow::maximized() { return glfwGetWindowAttrib(window_, GLFW_MAXIMIZED) != 0; }
void GlfwLoopWindow::maximize() { glfwMaximizeWindow(window_); }
void GlfwLoopWindow::restore() { glfwRestoreWindow(window_); }

bool GlfwLoopWindow::apply_shape(int w, int h, int radius) {
  return platform::set_rounded_window_shape(native_window(window_), w, h, radius);
}

void RendererFrame::resize(int w, int h) {
  // The renderer and its engine hold separate sizes, and size() reports the renderer's. Both are
  // set together, before the swapchain is rebuilt.
  renderer_.width = w;
  renderer_.height = h;
  renderer_.engine().width = w;
  renderer_.engine().height = h;
  try {
    renderer_.engine().recreate_swapchain();
  } catch (...) {
  }
}

void RendererFrame::set_view_camera(const runtime::ViewCrop& view) {
  // An empty view still gets a camera at least 1 unit wide and high, so its extent is never zero
  // or negative.
  renderer_.set_pixel_camera({.enabled = true,
                              .width = std::max(1.0, view.w),
                              .height = std::max(1.0, view.h),
                              .origin_x = view.x0,
                              .origin_y = view.y0});
}

}  // namespace morlo::shell
