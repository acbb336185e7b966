// designer/chrome/tests/chrome_pixels.h — what the chrome's display tests read back from a captured
// window: the pixel under a design point of the square design area the window shows, and whether it
// is near an expected colour.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "common/color_spec.h"
#include "tests/support/x11_capture.h"

namespace morlo::chrome::testing {

struct Rgb8 {
  int r, g, b;
};

// The design square (x, y, side) shown by a window `Width` pixels wide.
template <int Width>
struct SquareView {
  double x, y, side;
  double scale() const { return Width / side; }
};

template <class View>
Rgb8 at(const morlo::testing::CapturedImage& img, const View& v, double x, double y) {
  const auto p = img.pixel(static_cast<int>(std::lround((x - v.x) * v.scale())),
                           static_cast<int>(std::lround((y - v.y) * v.scale())));
  return {p[0], p[1], p[2]};
}

inline bool near(Rgb8 p, const Rgb& want, int tolerance = 12) {
  auto c = [](double v) { return static_cast<int>(std::lround(v * 255)); };
  return std::abs(p.r - c(want[0])) <= tolerance && std::abs(p.g - c(want[1])) <= tolerance &&
         std::abs(p.b - c(want[2])) <= tolerance;
}

template <class View>
::testing::AssertionResult near_at(const morlo::testing::CapturedImage& img, const View& v, double x, double y,
                                   const Rgb& want, int tolerance = 12) {
  const Rgb8 p = at(img, v, x, y);
  if (near(p, want, tolerance)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel at design (" << x << ", " << y << ") is " << p.r << ", " << p.g << ", "
                                       << p.b;
}

}  // namespace morlo::chrome::testing
