// platform/linux/window_shape_linux.cpp — rounded windows through the X Shape extension. X has no
// resize styles for an undecorated window, so the client's own edges resize it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include "platform/window_shape.h"

namespace morlo::platform {

// Cuts an X11 window to a rounded outline, sending one rectangle for each non-empty pixel row, or
// gives it back its plain outline when the radius is not positive. False means no shape was sent.
// Edge resizing is declined and the chrome metrics are constants, so neither reads the window.
bool set_rounded_window_shape(const NativeWindow& window, int w, int h, int radius) {
  auto* display = static_cast<Display*>(window.x11_display);
  if (display == nullptr || window.x11_window == 0 || w <= 0 || h <= 0) return false;
  int event_base = 0, error_base = 0;
  if (!XShapeQueryExtension(display, &event_base, &error_base)) return false;
  if (radius <= 0) {
    // Combining with None removes the bounding shape altogether.
    XShapeCombineMask(display, static_cast<Window>(window.x11_window), ShapeBounding, 0, 0, None, ShapeSet);
    XFlush(display);
    return true;
  }
  const auto rows = rounded_rect_spans(w, h, radius);
  std::vector<XRectangle> rects;
  rects.reserve(rows.size());
  for (const auto& row : rows) {
    if (row.w <= 0) continue;
    rects.push_back({static_cast<short>(row.x), static_cast<short>(row.y), static_cast<unsigned short>(row.w), 1});
  }
  XShapeCombineRectangles(display, static_cast<Window>(window.x11_window), ShapeBounding, 0, 0, rects.data(),
                          static_cast<int>(rects.size()), ShapeSet, YXBanded);
  // Xlib buffers requests, so without the flush the new shape could wait there.
  XFlush(display);
  return true;
}

bool enable_borderless_resize(const NativeWindow&) { return false; }

std::pair<int, int> system_chrome_metrics() { return {8, 32}; }

}  // namespace morlo::platform
