// shell/window_frame.h — the borderless window's geometry: the "Client" frame and its corner radius,
// the radius of the window's cut at a given size, and the hit test that tells a move from a resize
// from an ordinary press.
#pragma once

#include <string_view>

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
// `border` and `caption` are the system's chrome metrics.
WindowHit hit_test_borderless(double mx, double my, int win_w, int win_h, double title_h, int border, int caption);

// The corner radius of the window's cut for a window of win_w x win_h over a view of scene_w x
// scene_h; 0 when the window is too small to be cut (under 32 pixels either way).
int client_shape_radius(const ClientFrame& frame, int win_w, int win_h, double scene_w, double scene_h);

}  // namespace morlo::shell
