// shell/window_frame.cpp — see window_frame.h.
#include "shell/window_frame.h"

#include <algorithm>
#include <cmath>

#include "platform/window_shape.h"
#include "shell/startup.h"

namespace morlo::shell {

// Reads the "Client" object's rectangle and corner radius in scene units, scales them to window
// pixels, and sorts pointer positions into move, resize or ordinary press. Only the first state is
// searched, its first match wins, and the ClientFrame defaults stand in when there is none. Both
// radius functions start from such a frame but apply different bounds, so their results can
// differ.
ClientFrame client_frame_from_model(const runtime::EditorModel& model) {
  ClientFrame frame;
  try {
    if (model.states.empty()) return frame;
    for (const auto& o : model.states.front()->objects) {
      if (!o || o->name != "Client") continue;
      frame.x0 = o->rect_x0;
      frame.y0 = o->rect_y0;
      frame.x1 = o->rect_x1;
      frame.y1 = o->rect_y1;
      frame.radius = o->corner_radius > 0 ? o->corner_radius : 10.0;
      break;
    }
  } catch (...) {
    // A fresh frame, since the one above may be partly filled when something throws.
    return ClientFrame{};
  }
  return frame;
}

WindowHit hit_test_borderless(double mx, double my, int win_w, int win_h, double title_h, int border, int caption,
                              int radius) {
  if (win_w < 1 || win_h < 1) return {};
  double cap = caption;
  // A title height can only deepen the caption band; zero or less leaves it alone.
  if (title_h > 0) cap = std::max(cap, double(round_half_even(title_h)));
  const int edges = platform::rounded_band_edges(mx, my, win_w, win_h, border, radius);
  // The top band alone moves: only the two top corners resize from the top.
  if (edges != 0 && edges != RESIZE_T) return {HitAction::Resize, edges};
  if (my <= cap) return {HitAction::Move, 0};
  return {};
}

int resize_edges(double mx, double my, int win_w, int win_h, int edge) {
  if (win_w < 1 || win_h < 1) return 0;
  int mask = 0;
  if (mx <= edge) mask |= RESIZE_L;
  if (mx >= win_w - edge) mask |= RESIZE_R;
  if (my <= edge) mask |= RESIZE_T;
  if (my >= win_h - edge) mask |= RESIZE_B;
  return mask;
}

std::pair<int, int> apply_aspect_size(double width, double height, double aspect_w, double aspect_h, int min_w,
                                      int min_h) {
  // The height is derived from the width after its floor. The height's own floor comes last and
  // overrides the ratio: 500 wide at 2:1 gives 250, then 300 with the default minimum.
  const int w = std::max(min_w, static_cast<int>(width));
  const double ar = aspect_w / aspect_h;
  // A zero or missing ratio would give an infinite height; the given one stands in.
  if (!std::isfinite(ar) || ar <= 0) return {w, std::max(min_h, static_cast<int>(height))};
  return {w, std::max(min_h, round_half_even(w / ar))};
}

PixelFrame scene_frame_to_window_pixels(const ClientFrame& frame, int win_w, int win_h, double scene_w, double scene_h) {
  const double kx = win_w / std::max(1.0, scene_w), ky = win_h / std::max(1.0, scene_h);
  PixelFrame p{round_half_even(frame.x0 * kx), round_half_even(frame.y0 * ky), round_half_even(frame.x1 * kx),
               round_half_even(frame.y1 * ky), 0};
  const double radius = frame.radius != 0 ? frame.radius : 10.0;
  int r = round_half_even(radius * std::min(kx, ky));
  r = std::max({r, 8, round_half_even(0.012 * std::min(win_w, win_h))});
  // This ceiling wins over the floors above: a frame 10 pixels on its shorter side gets at most 4,
  // not 8.
  p.radius = std::min(r, std::max(2, std::min(p.x1 - p.x0, p.y1 - p.y0) / 2 - 1));
  return p;
}

int client_shape_radius(const ClientFrame& frame, int win_w, int win_h, double scene_w, double scene_h) {
  if (win_w < 32 || win_h < 32) return 0;
  double ref_w = std::max(1.0, frame.x1 - frame.x0), ref_h = std::max(1.0, frame.y1 - frame.y0);
  // A usable scene size replaces the frame's as the reference: 750 x 750 pixels over 1500 x 1500
  // give scale 0.5, so radius 10 becomes 5.
  if (scene_w > 1 && scene_h > 1) {
    ref_w = scene_w;
    ref_h = scene_h;
  }
  const double scale = std::min(win_w / ref_w, win_h / ref_h);
  const double radius = frame.radius > 0 ? frame.radius : 10.0;
  const int hi = std::max(1, std::min(win_w, win_h) / 2 - 1);
  return std::clamp(round_half_even(radius * scale), 1, hi);
}

}  // namespace morlo::shell
