// tests/support/x11_capture.h — reads what an X window shows back from the X server, for display
// tests that check the pixels a user would see.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;  // Xlib's Display

namespace morlo::testing {

// An X window id (Xlib's Window), kept as a plain integer so this header needs no Xlib macros.
using XWindowId = unsigned long;

// RGBA8 pixels, rows top-down, 4 bytes a pixel.
struct CapturedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba{};

  std::array<std::uint8_t, 4> pixel(int x, int y) const {
    auto at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
  }
};

enum class CaptureSource {
  Window,  // the window's own contents (XGetImage of the window)
  Screen,  // the screen under the window, so parts a window shape cuts away show what lies behind
};

struct CaptureResult {
  bool ok = false;
  CapturedImage image{};
  std::string error{};
};

// Captures the window on the display named by DISPLAY (or `display_name`). Only the part of the
// window that lies on the screen is read (X cannot read the rest); its size is in the image. On a
// 32-bit (ARGB) visual alpha comes from the pixels, otherwise it is 255.
CaptureResult capture_x11_window(XWindowId window, CaptureSource source = CaptureSource::Window,
                                 const char* display_name = nullptr);

// Waits until the window is viewable (mapped, with its parents), retrying every few milliseconds.
// False when it did not become viewable in time or does not exist.
bool wait_until_mapped(XWindowId window, std::chrono::milliseconds timeout = std::chrono::milliseconds(3000),
                       const char* display_name = nullptr);

// XOpenDisplay, retried for up to `timeout`: an X server started without -noreset resets when
// its last client leaves and refuses connections for a moment meanwhile. Null when it never
// answered. Close it with XCloseDisplay.
_XDisplay* open_x_display(const char* display_name = nullptr,
                          std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

}  // namespace morlo::testing
