// platform/tests/win32/window_win32_test.cpp — real Win32 windows (drawn by Wine through the X server in
// $DISPLAY): the rounded region read back, the borderless styles with the client area kept whole,
// the resize edges the system offers through WM_NCHITTEST, and the error box.
#include "platform/tests/win32/win32_test_support.h"

#include <thread>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/window_shape.h"

namespace morlo::platform {
namespace {

using win32_testing::wait_until;

// A plain undecorated top-level window, as the window library makes the client's.
class Win32Window {
 public:
  enum class Shown { No, Yes };
  Win32Window(int x, int y, int w, int h, Shown shown = Shown::No) {
    static const ATOM atom = [] {
      WNDCLASSW type{};
      type.lpfnWndProc = DefWindowProcW;
      type.hInstance = GetModuleHandleW(nullptr);
      type.lpszClassName = L"MorloWin32Test";
      return RegisterClassW(&type);
    }();
    hwnd_ = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(atom)), L"Morlo test", WS_POPUP, x, y,
                            w, h, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (hwnd_ != nullptr && shown == Shown::Yes) ShowWindow(hwnd_, SW_SHOWNORMAL);
  }
  ~Win32Window() {
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
  }
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;
  HWND hwnd() const { return hwnd_; }
  NativeWindow native() const { return {.hwnd = hwnd_}; }

 private:
  HWND hwnd_ = nullptr;
};

struct RegionCase {
  const char* name;
  int w, h, radius;
};
void PrintTo(const RegionCase& c, std::ostream* out) { *out << c.name; }

class Win32RegionTest : public ::testing::TestWithParam<RegionCase> {};

// Inside the window, the region the system holds covers exactly the rows rounded_rect_spans gives,
// the same shape the X Shape extension gets on Linux.
TEST_P(Win32RegionTest, RegionReadBackMatchesTheSpans) {
  const auto [name, w, h, radius] = GetParam();
  Win32Window window(40, 40, w, h);
  ASSERT_NE(window.hwnd(), nullptr);
  ASSERT_TRUE(set_rounded_window_shape(window.native(), w, h, radius));

  HRGN held = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(window.hwnd(), held), ERROR);
  HRGN inside = CreateRectRgn(0, 0, w, h);
  CombineRgn(held, held, inside, RGN_AND);
  for (const ShapeRow& row : rounded_rect_spans(w, h, radius)) {
    std::string missed;
    for (int x = 0; x < w; ++x) {
      const bool want = x >= row.x && x < row.x + row.w;
      if ((PtInRegion(held, x, row.y) != 0) == want) continue;
      missed += ' ';
      missed += std::to_string(x);
    }
    EXPECT_TRUE(missed.empty()) << "row " << row.y << " (span " << row.x << " +" << row.w << ") differs at" << missed;
  }
  DeleteObject(inside);
  DeleteObject(held);
}

INSTANTIATE_TEST_SUITE_P(Cases, Win32RegionTest,
                         ::testing::Values(RegionCase{"client_size", 480, 360, 12}, RegionCase{"large_radius", 200, 150, 40},
                                           RegionCase{"small_radius", 120, 90, 3}, RegionCase{"half_height", 160, 64, 32}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Win32FrameTest, BorderlessStylesKeepTheClientAreaWhole) {
  Win32Window window(60, 60, 500, 400, Win32Window::Shown::Yes);
  ASSERT_NE(window.hwnd(), nullptr);
  ASSERT_TRUE(enable_borderless_resize(window.native()));
  const LONG style = GetWindowLongW(window.hwnd(), GWL_STYLE);
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX), WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX);
  EXPECT_EQ(style & WS_CAPTION, 0);

  RECT frame{}, client{};
  GetWindowRect(window.hwnd(), &frame);
  GetClientRect(window.hwnd(), &client);
  EXPECT_EQ(frame.right - frame.left, 500);
  EXPECT_EQ(frame.bottom - frame.top, 400);
  EXPECT_EQ(client.right - client.left, 500);
  EXPECT_EQ(client.bottom - client.top, 400);
  POINT origin{0, 0};
  ClientToScreen(window.hwnd(), &origin);
  EXPECT_EQ(origin.x, frame.left);
  EXPECT_EQ(origin.y, frame.top);

  // Still whole after the system sizes the window.
  SetWindowPos(window.hwnd(), nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER);
  GetClientRect(window.hwnd(), &client);
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
}

// The client may make its window again (a second window of the same class); each gets the subclass.
TEST(Win32FrameTest, EveryWindowOfTheProgramGetsTheSubclass) {
  for (int i = 0; i < 2; ++i) {
    Win32Window window(60, 60, 300, 200);
    ASSERT_NE(window.hwnd(), nullptr);
    ASSERT_TRUE(enable_borderless_resize(window.native()));
    RECT client{};
    GetClientRect(window.hwnd(), &client);
    EXPECT_EQ(client.right, 300) << "window " << i;
    EXPECT_EQ(client.bottom, 200) << "window " << i;
  }
}

struct HitCase {
  const char* name;
  int x, y;  // window pixels; negative counts from the right or bottom edge
  LRESULT expected;
};
void PrintTo(const HitCase& c, std::ostream* out) { *out << c.name; }

class Win32HitTest : public ::testing::TestWithParam<HitCase> {};

// The system's own resize grips on the edges and corners; the top edge's middle is the client's (it
// moves the window there), and so is everything inside the band.
TEST_P(Win32HitTest, ResizeEdgesThroughNcHitTest) {
  constexpr int W = 500, H = 400, LEFT = 80, TOP = 70;
  Win32Window window(LEFT, TOP, W, H);
  ASSERT_NE(window.hwnd(), nullptr);
  ASSERT_TRUE(enable_borderless_resize(window.native()));
  const int band = system_chrome_metrics().first;
  auto place = [&](int v, int size) {
    if (v == INT_MAX) return band;           // the band's last pixel
    if (v == INT_MIN) return band + 1;       // the first pixel past it
    return v < 0 ? size + v : v;
  };
  const int x = place(GetParam().x, W), y = place(GetParam().y, H);
  const LPARAM at = MAKELPARAM(LEFT + x, TOP + y);
  EXPECT_EQ(SendMessageW(window.hwnd(), WM_NCHITTEST, 0, at), GetParam().expected) << "at " << x << "," << y << " band " << band;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Win32HitTest,
    ::testing::Values(HitCase{"top_left", 1, 1, HTTOPLEFT}, HitCase{"top_right", -2, 1, HTTOPRIGHT},
                      HitCase{"bottom_left", 1, -2, HTBOTTOMLEFT}, HitCase{"bottom_right", -1, -1, HTBOTTOMRIGHT},
                      HitCase{"left", 0, 200, HTLEFT}, HitCase{"left_band_end", INT_MAX, 200, HTLEFT},
                      HitCase{"past_left_band", INT_MIN, 200, HTCLIENT}, HitCase{"right", -1, 200, HTRIGHT},
                      HitCase{"bottom", 250, -1, HTBOTTOM}, HitCase{"top_middle", 250, 1, HTCLIENT},
                      HitCase{"inside", 250, 200, HTCLIENT}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Win32FrameTest, MaximisedWindowOffersNoResizeEdges) {
  Win32Window window(80, 70, 500, 400);
  ASSERT_NE(window.hwnd(), nullptr);
  ASSERT_TRUE(enable_borderless_resize(window.native()));
  ShowWindow(window.hwnd(), SW_MAXIMIZE);
  ASSERT_TRUE(IsZoomed(window.hwnd()));
  RECT frame{};
  GetWindowRect(window.hwnd(), &frame);
  EXPECT_EQ(SendMessageW(window.hwnd(), WM_NCHITTEST, 0, MAKELPARAM(frame.left + 1, frame.top + 1)), HTCLIENT);
}

// The real message box: it opens with the title and text, and the call returns once it is closed.
TEST(Win32ErrorBoxTest, ShowsTitleAndTextUntilClosed) {
  set_error_box_handler({});
  const std::string text = "Could not read the settings: Zo\xC3\xAB \xE2\x9C\x93";
  std::atomic<bool> returned{false};
  std::thread shower([&] {
    show_error_box("Morlo test box", text);
    returned = true;
  });
  HWND box = nullptr;
  const bool opened = wait_until([&] { return (box = FindWindowW(L"#32770", L"Morlo test box")) != nullptr; });
  if (opened) {
    wchar_t shown[256] = {};
    // The message's static control has id 0xFFFF in the system's message box.
    GetDlgItemTextW(box, 0xFFFF, shown, 256);
    EXPECT_EQ(std::wstring(shown), win32_testing::wide(text));
    EXPECT_FALSE(returned);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  }
  shower.join();
  EXPECT_TRUE(opened);
  EXPECT_TRUE(returned);
}

}  // namespace
}  // namespace morlo::platform
