// Fakes for the main loop's tests: a scripted window, a recording frame target and recording
// screen slots, over the generated played project.
#pragma once

#include <GLFW/glfw3.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/client_loop.h"
#include "tests/support/recording_renderer/recording_renderer.h"

namespace morlo::shell::test {

class FakeWindow : public LoopWindow {
 public:
  int x = 260, y = 40, w = 1400, h = 1000;
  double mx = 700, my = 500;
  bool down = false;
  bool closing = false, is_max = false;
  int iconified = 0, shapes = 0;
  std::vector<std::function<void(ClientLoop&)>> events;  // delivered in the next poll
  ClientLoop* loop = nullptr;

  std::pair<int, int> position() override { return {x, y}; }
  std::pair<int, int> size() override { return {w, h}; }
  std::optional<VideoMode> primary_video_mode() override { return VideoMode{1920, 1080, 60}; }
  bool attached_full_screen() override { return false; }
  void enter_full_screen(const VideoMode&) override {}
  void leave_full_screen(int, int, int, int) override {}
  void poll_events() override {
    auto pending = std::move(events);
    events.clear();
    for (auto& e : pending) loop->deliver([&] { e(*loop); });
  }
  // The loop's sleeps between turns, in seconds; a scripted window never sleeps.
  std::vector<double> waits;
  std::function<void(FakeWindow&)> on_wait = {};
  void wait_events(double timeout_seconds) override {
    waits.push_back(timeout_seconds);
    if (on_wait) on_wait(*this);
    poll_events();
  }
  std::pair<double, double> cursor() override { return {mx, my}; }
  bool left_button_down() override { return down; }
  void set_position(int nx, int ny) override { x = nx, y = ny; }
  void set_size(int nw, int nh) override { w = nw, h = nh; }
  void request_close() override { closing = true; }
  bool close_requested() override { return closing; }
  void iconify() override { ++iconified; }
  bool maximized() override { return is_max; }
  void maximize() override { is_max = true; }
  void restore() override { is_max = false; }
  bool apply_shape(int, int, int) override {
    ++shapes;
    return true;
  }
};

class FakeFrame : public FrameTarget {
 public:
  morlo::testing::RecordingRenderer draw;
  int w = 1400, h = 1000, renders = 0, resizes = 0, present_requests = 0;
  // What render() answers: whether the frame was presented.
  bool presents = true;
  engine::DrawApi& draw_api() override { return draw; }
  std::pair<int, int> size() override { return {w, h}; }
  void resize(int nw, int nh) override { w = nw, h = nh, ++resizes; }
  void set_view_camera(const runtime::ViewCrop&) override {}
  bool render() override {
    draw.calls.clear();
    ++renders;
    return presents;
  }
  void request_present() override { ++present_requests; }
};

// The played project as the build generates it, loaded without the background bake and covers.
std::unique_ptr<runtime::PlayProject> load_played_project(runtime::ClientContext& context);

}  // namespace morlo::shell::test
