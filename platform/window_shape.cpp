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

int rounded_band_edges(double x, double y, int w, int h, int band, int radius) {
  if (w < 1 || h < 1) return 0;
  const bool left = x <= band, right = x >= w - band, top = y <= band, bottom = y >= h - band;
  int mask = (left ? 1 : 0) | (right ? 2 : 0) | (top ? 4 : 0) | (bottom ? 8 : 0);
  const double r = std::clamp(radius, 0, std::min(w, h) / 2);
  if (r <= band) return mask;
  // Inside a corner's square of the radius the outline is the arc about (cx, cy); the band is the ring
  // within `band` of it.
  const bool near_left = x <= r, near_right = x >= w - r, near_top = y <= r, near_bottom = y >= h - r;
  if ((near_left || near_right) && (near_top || near_bottom)) {
    const double cx = near_left ? r : w - r, cy = near_top ? r : h - r;
    if (std::hypot(x - cx, y - cy) >= r - band) mask = (near_left ? 1 : 2) | (near_top ? 4 : 8);
  }
  return mask;
}

}  // namespace morlo::platform
