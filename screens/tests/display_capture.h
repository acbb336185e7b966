// screens/tests/display_capture.h — what the screens' display tests share: the renderer of a test
// suite, and a client frame drawn on it until the X server's copy of the window is whole, written as
// a picture and handed back for sampling.
#pragma once

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>

extern "C" {
Window glfwGetX11Window(GLFWwindow* window);
}

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "designer/scene/scene_hooks.h"
#include "shared_engine/font_registry.h"
#include "shared_engine/renderer.h"
#include "shell/runtime/scene_draw.h"
#include "tests/support/png_writer.h"
#include "tests/support/x11_capture.h"

namespace morlo::screens::testing {

inline std::unique_ptr<engine::VulkanRenderer> open_display_renderer(int w, int h, const char* title) {
  engine::reset_font_folders();
  scene::install_scene_hooks();
  return std::make_unique<engine::VulkanRenderer>(w, h, title,
                                                  engine::RendererOptions{.pixel_camera = true, .lock_aspect = false});
}

// Draws the client's frame of the project (after `before_each`, when given) until a capture of at
// least w x h arrives; writes it to `png`.
inline morlo::testing::CapturedImage capture_client_frame(engine::VulkanRenderer& renderer, runtime::PlayProject& p,
                                                          runtime::ClientContext& context, int w, int h,
                                                          const std::filesystem::path& png,
                                                          const std::function<void()>& before_each = {}) {
  renderer.engine().clear_rgb = p.client_bg;
  renderer.set_pixel_camera({.width = p.view.w, .height = p.view.h, .origin_x = p.view.x0, .origin_y = p.view.y0});
  EXPECT_TRUE(morlo::testing::wait_until_mapped(glfwGetX11Window(renderer.window)));
  morlo::testing::CapturedImage shot;
  for (int i = 0; i < 6; ++i) {
    if (before_each) before_each();
    runtime::draw_client_frame(renderer, p, context);
    renderer.render_frame({.poll = false});
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    auto captured = morlo::testing::capture_x11_window(glfwGetX11Window(renderer.window));
    if (captured.ok && captured.image.width >= w && captured.image.height >= h) shot = std::move(captured.image);
  }
  EXPECT_GE(shot.width, w);
  EXPECT_TRUE(morlo::testing::write_png(png, shot.width, shot.height, shot.rgba));
  return shot;
}

// The pixel under a design point of the view the picture shows.
inline std::array<std::uint8_t, 4> pixel_at(const morlo::testing::CapturedImage& img, const runtime::ViewCrop& v,
                                            double x, double y) {
  const int px = static_cast<int>(std::lround((x - v.x0) * img.width / v.w));
  const int py = static_cast<int>(std::lround((y - v.y0) * img.height / v.h));
  return img.pixel(std::clamp(px, 0, img.width - 1), std::clamp(py, 0, img.height - 1));
}

// The design x of the first and last points of a band (sampled every half unit across, every unit
// down) that `ink` picks: where a line of text starts and ends. Absent for none.
inline std::optional<std::pair<double, double>> ink_span(const morlo::testing::CapturedImage& img,
                                                         const runtime::ViewCrop& v, double x0, double x1, double y0,
                                                         double y1,
                                                         const std::function<bool(const std::array<std::uint8_t, 4>&)>& ink) {
  std::optional<std::pair<double, double>> span;
  for (double x = x0; x <= x1; x += 0.5)
    for (double y = y0; y <= y1; y += 1) {
      if (!ink(pixel_at(img, v, x, y))) continue;
      if (!span) span = std::pair{x, x};
      span->second = x;
    }
  return span;
}

// Ink that stands away from a ground colour.
inline std::function<bool(const std::array<std::uint8_t, 4>&)> away_from(std::array<std::uint8_t, 4> ground) {
  return [ground](const std::array<std::uint8_t, 4>& px) {
    return std::abs(px[0] - ground[0]) + std::abs(px[1] - ground[1]) + std::abs(px[2] - ground[2]) > 60;
  };
}

}  // namespace morlo::screens::testing
