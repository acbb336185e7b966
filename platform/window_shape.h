// platform/window_shape.h — cutting a borderless window to a rounded rectangle and the native frame
// facts the client's own move and resize bands need. Takes native handles; knows no window library.
#pragma once

#include <utility>
#include <vector>

namespace morlo::platform {

// The native handles of one top-level window: an X display and window id on Linux, an HWND on
// Windows. Unused members stay empty.
struct NativeWindow {
  void* x11_display = nullptr;
  unsigned long x11_window = 0;
  void* hwnd = nullptr;
};

// One row of a shape: the pixels x .. x + w - 1 of row y.
struct ShapeRow {
  int x = 0, y = 0, w = 0;
  bool operator==(const ShapeRow&) const = default;
};

// The rows of a w x h rectangle with corners of radius r, top to bottom, one per row; the corners
// follow the circle through the pixel centres. Empty for an empty size; r is clamped to half the
// shorter side.
std::vector<ShapeRow> rounded_rect_spans(int w, int h, int r);

// The resize edges under a point of a w x h window cut with corner radius `radius`: bit 1 left, 2
// right, 4 top, 8 bottom. A straight edge's band is `band` pixels wide. Where a corner is rounded its
// band follows the arc, so every point of the visible window within `band` of the rounded outline near
// a corner takes both of that corner's edges (the square corner bands of an uncut window lie mostly
// outside a cut one). 0 for an empty window.
int rounded_band_edges(double x, double y, int w, int h, int band, int radius);

// Cuts the window to a rounded rectangle over (0, 0) .. (w, h) with corner radius r; a radius of 0
// or less drops the cut (the whole window shows). False when the system cannot (no handle, no shape
// support, or the call failed); the window stays as it was.
bool set_rounded_window_shape(const NativeWindow& window, int w, int h, int radius);

// Frame styles that give an undecorated window the system's resize grips and keep its drawable
// area whole. False where the system has none (the client's own edges then do the resizing).
bool enable_borderless_resize(const NativeWindow& window);

// (resize band, caption height) in pixels for the current display; (8, 32) where the system gives
// none.
std::pair<int, int> system_chrome_metrics();

}  // namespace morlo::platform
