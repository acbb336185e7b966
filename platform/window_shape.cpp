// platform/window_shape.cpp — the portable part of window shaping: the rows of a rounded rectangle.
#include "platform/window_shape.h"

#include <algorithm>
#include <cmath>

namespace morlo::platform {

std::vector<ShapeRow> rounded_rect_spans(int w, int h, int r) {
  std::vector<ShapeRow> rows;
  if (w <= 0 || h <= 0) return rows;
  r = std::clamp(r, 0, std::min(w, h) / 2);
  rows.reserve(static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    // Distance of the row's centre from the corner circle's centre row, when inside a corner band.
    double dy = 0;
    if (y < r) dy = r - (y + 0.5);
    else if (y >= h - r) dy = (y + 0.5) - (h - r);
    int inset = 0;
    if (dy > 0) {
      const double dx = std::sqrt(std::max(0.0, double(r) * r - dy * dy));
      inset = static_cast<int>(std::lround(r - dx));
    }
    rows.push_back({inset, y, std::max(0, w - 2 * inset)});
  }
  return rows;
}

}  // namespace morlo::platform
