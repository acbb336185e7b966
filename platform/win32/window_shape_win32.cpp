// platform/win32/window_shape_win32.cpp — rounded windows through a window region, and the styles,
// frame-size and hit-test handling that let an undecorated window keep the system's resize grips.
#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/window_shape.h"

namespace morlo::platform {

namespace {

// The procedure the subclass hands every other message to. One per process: every window it is
// installed on must have had this same procedure (the window library's).
WNDPROC prev_wndproc = nullptr;

// The window property that keeps the corner radius of the window's cut, so that the grips follow the
// rounded outline the client's own bands follow; absent on a window without a cut.
constexpr wchar_t CUT_RADIUS_PROP[] = L"MorloCutRadius";

int cut_radius(HWND hwnd) { return static_cast<int>(reinterpret_cast<INT_PTR>(GetPropW(hwnd, CUT_RADIUS_PROP))); }

// A window that covers its whole monitor (full screen) has no grips.
bool fills_monitor(HWND hwnd) {
  RECT window{};
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  HMONITOR monitor = MonitorFromWindow(hwnd, MONITOR_DEFAULTTONULL);
  if (monitor == nullptr || !GetMonitorInfoW(monitor, &info) || !GetWindowRect(hwnd, &window)) return false;
  return EqualRect(&window, &info.rcMonitor) != 0;
}

// The resize grip under a point of the window, in window pixels: the corners (along the cut's rounded
// outline) and the left, right and bottom bands of the border's width. The top band's middle stays the
// client's, which moves the window from its title band; 0 where the system's own answer stands.
LRESULT resize_grip(int x, int y, int w, int h, int band, int radius) {
  switch (rounded_band_edges(x, y, w, h, band, radius)) {
    case 1 | 4: return HTTOPLEFT;
    case 2 | 4: return HTTOPRIGHT;
    case 1 | 8: return HTBOTTOMLEFT;
    case 2 | 8: return HTBOTTOMRIGHT;
    case 1: return HTLEFT;
    case 2: return HTRIGHT;
    case 8: return HTBOTTOM;
    default: return 0;
  }
}

LRESULT CALLBACK borderless_wndproc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // With a thick frame the system would inset the drawable area; answering 0 keeps it whole.
  if (msg == WM_NCCALCSIZE && wparam != 0) return 0;
  // A whole client area leaves the system nothing to call its frame, so without this it offers no
  // resize grips at all; a maximised or full-screen window has none.
  if (msg == WM_NCDESTROY) RemovePropW(hwnd, CUT_RADIUS_PROP);
  if (msg == WM_NCHITTEST && !IsZoomed(hwnd) && !fills_monitor(hwnd)) {
    POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    RECT client{};
    if (ScreenToClient(hwnd, &at) && GetClientRect(hwnd, &client) && client.right > 0 && client.bottom > 0) {
      if (LRESULT grip = resize_grip(at.x, at.y, client.right, client.bottom, system_chrome_metrics().first,
                                     cut_radius(hwnd))) return grip;
    }
  }
  return CallWindowProcW(prev_wndproc, hwnd, msg, wparam, lparam);
}

bool install_nccalcsize_handler(HWND hwnd) {
  if (hwnd == nullptr) return false;
  const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
  if (current == &borderless_wndproc) return true;
  if (current == nullptr || (prev_wndproc != nullptr && current != prev_wndproc)) return false;
  prev_wndproc = current;
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&borderless_wndproc));
  return true;
}

}  // namespace

bool set_rounded_window_shape(const NativeWindow& window, int w, int h, int radius) {
  auto hwnd = static_cast<HWND>(window.hwnd);
  if (hwnd == nullptr || w <= 2 || h <= 2) return false;
  if (radius <= 0) {
    RemovePropW(hwnd, CUT_RADIUS_PROP);
    return SetWindowRgn(hwnd, nullptr, TRUE) != 0;
  }
  // Built from the same rows the X Shape extension gets, not from CreateRoundRectRgn: its own ellipse
  // misses a pixel at the ends of some corner rows, cutting into the panel's drawn rounded edge and
  // giving Windows another outline than Linux. Rows that repeat the one above share one rectangle.
  std::vector<RECT> rects;
  for (const ShapeRow& row : rounded_rect_spans(w, h, std::max(1, radius))) {
    if (row.w <= 0) continue;
    if (!rects.empty() && rects.back().left == row.x && rects.back().right == row.x + row.w && rects.back().bottom == row.y) {
      rects.back().bottom = row.y + 1;
    } else {
      rects.push_back({row.x, row.y, row.x + row.w, row.y + 1});
    }
  }
  std::vector<char> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  RGNDATAHEADER header{};
  header.dwSize = sizeof(RGNDATAHEADER);
  header.iType = RDH_RECTANGLES;
  header.nCount = static_cast<DWORD>(rects.size());
  header.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
  header.rcBound = {0, 0, w, h};
  std::memcpy(data.data(), &header, sizeof(header));
  if (!rects.empty()) std::memcpy(data.data() + sizeof(header), rects.data(), rects.size() * sizeof(RECT));
  HRGN region = ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<const RGNDATA*>(data.data()));
  if (region == nullptr) return false;
  if (SetWindowRgn(hwnd, region, TRUE) == 0) {
    DeleteObject(region);
    return false;
  }
  SetPropW(hwnd, CUT_RADIUS_PROP, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(radius)));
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
