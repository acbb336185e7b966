// designer/sprites/tests/design_pixels.h — reading a window captured at half the 3840 x 2160 design
// size back in design coordinates, for the sprite library's display tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>

// GLFW's native accessor, declared by hand: its own header also wants the XRandR headers.
extern "C" {
Window glfwGetX11Window(GLFWwindow* window);
}

#include "designer/sprites/sprites.h"
#include "shared_engine/renderer.h"
#include "tests/support/x11_capture.h"

namespace morlo::sprites::fixtures {

inline constexpr int CAPTURE_W = 1920;  // half the design size each way
inline constexpr int CAPTURE_H = 1080;
inline constexpr double CAPTURE_SCALE = 0.5;

struct Rgb8 {
  int r, g, b;
};

inline Rgb8 at(const morlo::testing::CapturedImage& img, double design_x, double design_y) {
  const auto p = img.pixel(static_cast<int>(design_x * CAPTURE_SCALE), static_cast<int>(design_y * CAPTURE_SCALE));
  return {p[0], p[1], p[2]};
}

inline bool near(Rgb8 p, Rgb8 want, int tolerance = 30) {
  return std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
         std::abs(p.b - want.b) <= tolerance;
}

inline ::testing::AssertionResult pixel_is(const morlo::testing::CapturedImage& img, double x, double y, Rgb8 want,
                                           int tolerance = 6) {
  const Rgb8 p = at(img, x, y);
  if (near(p, want, tolerance)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "at (" << x << ", " << y << ") got " << p.r << "," << p.g << "," << p.b
                                       << " want " << want.r << "," << want.g << "," << want.b;
}

// Renders the sprite lists frame after frame and reads the window back until a full-size picture
// satisfies `ready` or five seconds pass; the last full-size picture (or an empty one) is returned.
inline morlo::testing::CapturedImage capture_frame(engine::VulkanRenderer& renderer, const TextureBank& bank,
                                                   SpriteLists& sprites,
                                                   const std::function<bool(const morlo::testing::CapturedImage&)>& ready) {
  morlo::testing::CapturedImage shot;
  const Window window = glfwGetX11Window(renderer.window);
  if (!morlo::testing::wait_until_mapped(window)) return shot;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  do {
    render_batch(renderer, bank, sprites);
    renderer.render_frame();
    auto captured = morlo::testing::capture_x11_window(window);
    if (captured.ok && captured.image.width >= CAPTURE_W && captured.image.height >= CAPTURE_H) {
      shot = std::move(captured.image);
      if (ready(shot)) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < deadline);
  return shot;
}

}  // namespace morlo::sprites::fixtures
