// shell/glfw_window.h — the client's window as the loop sees it, over the renderer's GLFW window:
// cursor, button, placement, the display-mode switch, the rounded cut, and the key, character and
// scroll callbacks handed to the loop (the shell owns the window's callbacks and user pointer).
#pragma once

#include "platform/window_shape.h"
#include "shared_engine/renderer.h"
#include "shell/client_loop.h"

namespace morlo::shell {

platform::NativeWindow native_window(GLFWwindow* window);

class GlfwLoopWindow : public LoopWindow {
 public:
  explicit GlfwLoopWindow(GLFWwindow* window) : window_(window) {}
  // Routes the window's key, character and scroll events to the loop.
  void attach(ClientLoop& loop);

  std::pair<int, int> position() override;
  std::pair<int, int> size() override;
  std::optional<VideoMode> primary_video_mode() override;
  bool attached_full_screen() override;
  void enter_full_screen(const VideoMode& mode) override;
  void leave_full_screen(int x, int y, int w, int h) override;

  void poll_events() override;
  void wait_events(double timeout_seconds) override;
  std::pair<double, double> cursor() override;
  bool left_button_down() override;
  void set_position(int x, int y) override;
  void set_size(int w, int h) override;
  void request_close() override;
  bool close_requested() override;
  void iconify() override;
  bool maximized() override;
  void maximize() override;
  void restore() override;
  bool apply_shape(int w, int h, int radius) override;

 private:
  GLFWwindow* window_;
};

class RendererFrame : public FrameTarget {
 public:
  // The client presents only frames that differ from the one on screen.
  explicit RendererFrame(engine::VulkanRenderer& renderer) : renderer_(renderer) {
    renderer_.engine().set_skip_unchanged_frames(true);
  }
  engine::DrawApi& draw_api() override { return renderer_; }
  std::pair<int, int> size() override { return {renderer_.width, renderer_.height}; }
  void resize(int w, int h) override;
  void set_view_camera(const runtime::ViewCrop& view) override;
  bool render() override { return renderer_.render_frame({.poll = false}); }
  void request_present() override { renderer_.engine().request_present(); }

 private:
  engine::VulkanRenderer& renderer_;
};

}  // namespace morlo::shell
