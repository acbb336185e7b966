// shell/view_fit.cpp — see view_fit.h.
#include "shell/view_fit.h"

#include <algorithm>
#include <cmath>

namespace morlo::shell {

// Fits a scene rectangle to a window of another shape, turns window pixels into scene points and
// paints over the surplus. The rectangle fitted_view returns is the `shown` the other two
// functions take. None of them keeps state, so a window of a new size needs a fresh `shown` first.
runtime::ViewCrop fitted_view(const runtime::ViewCrop& view, int win_w, int win_h) {
  if (win_w < 1 || win_h < 1 || view.w <= 0 || view.h <= 0) return view;
  const double win_ratio = double(win_w) / win_h, view_ratio = view.w / view.h;
  runtime::ViewCrop shown = view;
  // Less than a whole pixel off is the rounding of a window kept at the view's ratio.
  if (std::abs(win_h - win_w / view_ratio) < 1 || std::abs(win_w - win_h * view_ratio) < 1) return view;
  // A wider window keeps the height and adds width equally on both sides: a 100 x 100 view at 0, 0
  // in a 1600 x 800 window becomes 200 wide with x0 at -50.
  if (win_ratio > view_ratio) {
    shown.w = view.h * win_ratio;
    shown.x0 = view.x0 - (shown.w - view.w) / 2;
  } else {
    shown.h = view.w / win_ratio;
    shown.y0 = view.y0 - (shown.h - view.h) / 2;
  }
  return shown;
}

std::pair<double, double> window_to_shown(const runtime::ViewCrop& shown, double mx, double my, double win_w,
                                          double win_h) {
  if (win_w <= 1 || win_h <= 1) return {mx + shown.x0, my + shown.y0};
  return {shown.x0 + mx * shown.w / win_w, shown.y0 + my * shown.h / win_h};
}

void cover_outside_view(engine::DrawApi& draw, const runtime::ViewCrop& view, const runtime::ViewCrop& shown,
                        const Rgb& colour) {
  auto strip = [&](double x0, double y0, double x1, double y1) {
    // Skips strips without area, which is all four when `shown` equals `view`.
    if (x1 - x0 < 1e-6 || y1 - y0 < 1e-6) return;
    draw.draw_overlay_rectangle({.color = engine::color_from_rgb(colour),
                                 .fill = true,
                                 .transparency = 1,
                                 .center = engine::Vec3{(x0 + x1) / 2, (y0 + y1) / 2, 0},
                                 .lengths = engine::RectLengths{x1 - x0, y1 - y0}});
  };
  const double sx1 = shown.x0 + shown.w, sy1 = shown.y0 + shown.h;
  const double vx1 = view.x0 + view.w, vy1 = view.y0 + view.h;
  // The side strips take the full height, the other two only the view's width, so no corner is
  // painted twice.
  strip(shown.x0, shown.y0, view.x0, sy1);  // left
  strip(vx1, shown.y0, sx1, sy1);           // right
  strip(view.x0, shown.y0, vx1, view.y0);   // top
  strip(view.x0, vy1, vx1, sy1);            // bottom
}

}  // namespace morlo::shell
