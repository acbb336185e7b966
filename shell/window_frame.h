// shell/window_frame.h — the borderless window's geometry: the "Client" frame and its corner radius,
// the radius of the window's cut at a given size, and the hit test that tells a move from a resize
// from an ordinary press.
#pragma once

#include <string_view>
#include <utility>

#include "shell/runtime/play_project.h"

namespace morlo::shell {

inline constexpr int RESIZE_L = 1;
inline constexpr int RESIZE_R = 2;
inline constexpr int RESIZE_T = 4;
inline constexpr int RESIZE_B = 8;
inline constexpr double TITLE_BAR_DESIGN = 100.0;

struct ClientFrame {
  double x0 = 50, y0 = 50, x1 = 1450, y1 = 1450;
  double radius = 10;
};
ClientFrame client_frame_from_model(const runtime::EditorModel& model);

enum class HitAction { Client, Move, Resize };
struct WindowHit {
  HitAction action = HitAction::Client;
  int mask = 0;
  bool operator==(const WindowHit&) const = default;
};
// `border` and `caption` are the system's chrome metrics; `radius` is the window's corner cut, whose
// corners resize wherever the visible window lies within the border of the rounded outline.
WindowHit hit_test_borderless(double mx, double my, int win_w, int win_h, double title_h, int border, int caption,
                              int radius = 0);

// The edge bits of the bands `edge` pixels wide that hold the point; 0 for an empty window. The loop
// uses hit_test_borderless, which also knows the title band.
int resize_edges(double mx, double my, int win_w, int win_h, int edge);

// A size that keeps aspect_w : aspect_h with the width leading (the given height does not count),
// never below min_w x min_h. A ratio that is not a positive number keeps the given height.
std::pair<int, int> apply_aspect_size(double width, double height, double aspect_w, double aspect_h, int min_w = 400,
                                      int min_h = 300);

// The frame's corners and corner radius in window pixels for a window of win_w x win_h showing a
// scene of scene_w x scene_h; the radius never goes under 8 pixels (or 1.2% of the shorter side) and
// never past half the frame's shorter side.
struct PixelFrame {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0, radius = 0;
  bool operator==(const PixelFrame&) const = default;
};
PixelFrame scene_frame_to_window_pixels(const ClientFrame& frame, int win_w, int win_h, double scene_w, double scene_h);

// The corner radius of the window's cut for a window of win_w x win_h over a view of scene_w x
// scene_h; 0 when the window is too small to be cut (under 32 pixels either way).
int client_shape_radius(const ClientFrame& frame, int win_w, int win_h, double scene_w, double scene_h);

}  // namespace morlo::shell
