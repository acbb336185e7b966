// platform/win32/window_shape_win32.cpp — rounded windows through a window region, and the styles
// and frame-size handling that let an undecorated window keep the system's resize grips.
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "platform/window_shape.h"

namespace morlo::platform {

namespace {

// The procedure the subclass hands every other message to; one window per process.
WNDPROC prev_wndproc = nullptr;

LRESULT CALLBACK borderless_wndproc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // With a thick frame the system would inset the drawable area; answering 0 keeps it whole.
  if (msg == WM_NCCALCSIZE && wparam != 0) return 0;
  return CallWindowProcW(prev_wndproc, hwnd, msg, wparam, lparam);
}

bool install_nccalcsize_handler(HWND hwnd) {
  if (hwnd == nullptr) return false;
  if (prev_wndproc != nullptr) return true;
  prev_wndproc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
  if (prev_wndproc == nullptr) return false;
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&borderless_wndproc));
  return true;
}

}  // namespace

bool set_rounded_window_shape(const NativeWindow& window, int w, int h, int radius) {
  auto hwnd = static_cast<HWND>(window.hwnd);
  if (hwnd == nullptr || w <= 2 || h <= 2) return false;
  const int d = std::max(2, 2 * radius);
  HRGN region = CreateRoundRectRgn(0, 0, w + 1, h + 1, d, d);
  if (region == nullptr) return false;
  if (SetWindowRgn(hwnd, region, TRUE) == 0) {
    DeleteObject(region);
    return false;
  }
  return true;  // the system owns the region now
}

bool enable_borderless_resize(const NativeWindow& window) {
  auto hwnd = static_cast<HWND>(window.hwnd);
  if (hwnd == nullptr) return false;
  if (!install_nccalcsize_handler(hwnd)) {
    std::fprintf(stdout, "[window_shape] NCCALCSIZE handler: not installed\n");
    std::fflush(stdout);
  }
  const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  SetWindowLongW(hwnd, GWL_STYLE, style | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX);
  if (!SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED)) {
    std::fprintf(stdout, "[window_shape] enable_borderless_resize: SetWindowPos failed\n");
    std::fflush(stdout);
    return false;
  }
  return true;
}

std::pair<int, int> system_chrome_metrics() {
  const int frame = GetSystemMetrics(SM_CXFRAME);
  const int pad = std::max(0, GetSystemMetrics(SM_CXPADDEDBORDER));
  const int caption = GetSystemMetrics(SM_CYCAPTION);
  return {std::max(4, frame + pad), std::max(28, caption + pad)};
}

}  // namespace morlo::platform
