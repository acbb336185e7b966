// designer/sprites/tests/design_pixels.h — reading a window captured at half the 3840 x 2160 design
// size back in design coordinates, for the sprite library's display tests.
#pragma once

#include <cstdlib>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>

// GLFW's native accessor, declared by hand: its own header also wants the XRandR headers.
extern "C" {
Window glfwGetX11Window(GLFWwindow* window);
}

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

}  // namespace morlo::sprites::fixtures
