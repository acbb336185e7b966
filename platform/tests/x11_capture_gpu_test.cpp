// platform/tests/x11_capture_gpu_test.cpp — the display tests' frame reader and PNG writer, checked
// against plain X11 windows filled with known colours, and the keyboard repeat read from the server.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/platform.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_capture.h"

// Xlib last: its macros (None, Bool, Status) would break the headers above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace morlo::testing {
namespace {

using namespace std::chrono_literals;
using Rgba = std::array<std::uint8_t, 4>;

// Windows of known colours are drawn over one X connection, then read back by helpers that are
// given only the window id, and single pixels are compared. Because the helpers do not share the
// connection, requests made here must have reached the server before a helper is called, hence the
// syncs. The fixture owns the connection and the windows and releases both after each test. The
// colours are opaque RGBA, so they compare directly with captured pixels.
constexpr Rgba RED{255, 0, 0, 255};
constexpr Rgba BLUE{0, 0, 255, 255};
constexpr Rgba GREEN{0, 255, 0, 255};
constexpr Rgba YELLOW{255, 255, 0, 255};

// Packs the colour for XSetForeground and window backgrounds, dropping alpha: YELLOW becomes
// 0xFFFF00.
unsigned long pixel_of(Display* display, Rgba c) {
  // The default visual of Xvfb's 24-bit screen is TrueColor 0xRRGGBB.
  return (static_cast<unsigned long>(c[0]) << 16) | (static_cast<unsigned long>(c[1]) << 8) | c[2];
}

// A plain X11 connection with windows placed in a corner of the screen that other tests rarely use.
class X11Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = open_x_display();
    ASSERT_NE(display_, nullptr) << "these tests need an X server on DISPLAY";
    // pixel_of packs eight bits per channel, so another depth would make the colour checks
    // meaningless.
    ASSERT_EQ(DefaultDepth(display_, DefaultScreen(display_)), 24);
  }
  void TearDown() override {
    // TearDown also runs after a failed SetUp, when there may be no connection to close.
    if (display_ == nullptr) return;
    for (Window w : windows_) XDestroyWindow(display_, w);
    XCloseDisplay(display_);
  }

  Window make_window(int x, int y, int width, int height, Rgba background, bool map = true) {
    XSetWindowAttributes attributes{};
    attributes.background_pixel = pixel_of(display_, background);
    attributes.override_redirect = True;  // placed exactly where asked, with or without a manager
    Window w = XCreateWindow(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                             static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWBackPixel | CWOverrideRedirect, &attributes);
    // Listed for TearDown, which destroys each entry; a test that destroys a window itself must
    // take it off the list.
    windows_.push_back(w);
    if (map) XMapRaised(display_, w);
    // Waits until the server has handled the requests, so the id is valid for other connections on
    // return.
    XSync(display_, False);
    return w;
  }

  // The window should be mapped first: X discards drawing into an unmapped window, and mapping
  // then shows just the background.
  void fill(Window w, int x, int y, int width, int height, Rgba colour) {
    GC gc = XCreateGC(display_, w, 0, nullptr);
    XSetForeground(display_, gc, pixel_of(display_, colour));
    XFillRectangle(display_, w, gc, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFreeGC(display_, gc);
    XSync(display_, False);
  }

  Display* display_ = nullptr;
  std::vector<Window> windows_;
};

using CaptureTest = X11Fixture;

TEST_F(CaptureTest, ReadsKnownColoursRowsTopDown) {
  Window w = make_window(1150, 900, 64, 48, RED);
  ASSERT_TRUE(wait_until_mapped(w));
  fill(w, 0, 24, 64, 24, BLUE);
  // One pixel with its right and lower neighbours checked below catches a shift by one or swapped
  // axes, which the large colour bands could hide.
  fill(w, 5, 3, 1, 1, GREEN);

  auto result = capture_x11_window(w);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.image.width, 64);
  EXPECT_EQ(result.image.height, 48);
  ASSERT_EQ(result.image.rgba.size(), 64u * 48u * 4u);
  EXPECT_EQ(result.image.pixel(0, 0), RED);
  EXPECT_EQ(result.image.pixel(63, 23), RED);
  // Row 24 is the first blue row and row 23 the last red one, so a bottom-up image would fail
  // here.
  EXPECT_EQ(result.image.pixel(0, 24), BLUE);
  EXPECT_EQ(result.image.pixel(63, 47), BLUE);
  EXPECT_EQ(result.image.pixel(5, 3), GREEN);
  EXPECT_EQ(result.image.pixel(6, 3), RED);
  EXPECT_EQ(result.image.pixel(5, 4), RED);
}

TEST_F(CaptureTest, ScreenSourceShowsWhatLiesBehindAShapedOutCorner) {
  Window behind = make_window(1150, 900, 40, 40, YELLOW);
  // Made second and raised on mapping, so it lies over the yellow window at the same place.
  Window front = make_window(1150, 900, 40, 40, BLUE);
  // Cut the top-left 10x10 corner out of the front window's shape.
  XRectangle keep[2] = {{10, 0, 30, 40}, {0, 10, 10, 30}};
  // The two rectangles overlap and their union is the shape: columns 10 to 39 at full height plus
  // rows 10 to 39 at full width. What is left out is x and y both below 10.
  XShapeCombineRectangles(display_, front, ShapeBounding, 0, 0, keep, 2, ShapeSet, Unsorted);
  XSync(display_, False);
  ASSERT_TRUE(wait_until_mapped(behind));
  ASSERT_TRUE(wait_until_mapped(front));
  fill(front, 0, 0, 40, 40, BLUE);

  auto result = capture_x11_window(front, CaptureSource::Screen);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.image.width, 40);
  EXPECT_EQ(result.image.height, 40);
  EXPECT_EQ(result.image.pixel(2, 2), YELLOW);
  // (9, 9) is the last pixel of the cut corner; (10, 2) and (2, 10) lie just outside it on either
  // side.
  EXPECT_EQ(result.image.pixel(9, 9), YELLOW);
  EXPECT_EQ(result.image.pixel(10, 2), BLUE);
  EXPECT_EQ(result.image.pixel(2, 10), BLUE);
  EXPECT_EQ(result.image.pixel(39, 39), BLUE);
}

TEST_F(CaptureTest, WindowPartlyOffTheScreenGivesItsVisiblePart) {
  int screen_width = DisplayWidth(display_, DefaultScreen(display_));
  // Starts 20 pixels before the right edge with a width of 50, so 30 columns fall off the screen
  // and the image is 20 wide, its last column being 19.
  Window w = make_window(screen_width - 20, 900, 50, 30, GREEN);
  ASSERT_TRUE(wait_until_mapped(w));
  auto result = capture_x11_window(w);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.image.width, 20);
  EXPECT_EQ(result.image.height, 30);
  EXPECT_EQ(result.image.pixel(19, 29), GREEN);
}

TEST_F(CaptureTest, UnmappedAndMissingWindowsAreReportedNotRead) {
  Window hidden = make_window(1150, 900, 16, 16, RED, /*map=*/false);
  // The wait is expected to fail, so it gets a short limit instead of the default.
  EXPECT_FALSE(wait_until_mapped(hidden, 50ms));
  auto unmapped = capture_x11_window(hidden);
  EXPECT_FALSE(unmapped.ok);
  EXPECT_EQ(unmapped.error, "window is not viewable");

  XMapRaised(display_, hidden);
  // Sends the request without waiting for the server; the wait below covers the rest.
  XFlush(display_);
  EXPECT_TRUE(wait_until_mapped(hidden));

  Window gone = make_window(1150, 900, 16, 16, RED);
  XDestroyWindow(display_, gone);
  // Takes the destroyed window off the list. Destroying it again in TearDown would raise a
  // BadWindow error, and Xlib's default handler ends the process on that.
  windows_.pop_back();
  XSync(display_, False);
  auto missing = capture_x11_window(gone);
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error, "no such window");
}

TEST_F(CaptureTest, CapturedFrameSurvivesAPngRoundTrip) {
  Window w = make_window(1150, 900, 32, 20, RED);
  ASSERT_TRUE(wait_until_mapped(w));
  // Only the lower left quarter turns green, so a picture flipped either way would not compare
  // equal.
  fill(w, 0, 10, 16, 10, GREEN);
  auto result = capture_x11_window(w);
  ASSERT_TRUE(result.ok) << result.error;

  TempDir dir;
  // The "frames" folder does not exist yet, so write_png has to make it for the write to succeed.
  auto path = dir / "frames" / "capture.png";
  ASSERT_TRUE(write_png(path, result.image.width, result.image.height, result.image.rgba));
  int width = 0, height = 0, channels = 0;
  // The final 4 asks for RGBA whatever the file stores, which makes the buffer comparable with the
  // capture; channels receives the file's own count.
  std::uint8_t* loaded = stbi_load(path.string().c_str(), &width, &height, &channels, 4);
  ASSERT_NE(loaded, nullptr);
  // Copied out first because the decoder's buffer is freed on the next line.
  std::vector<std::uint8_t> pixels(loaded, loaded + static_cast<std::size_t>(width) * height * 4);
  stbi_image_free(loaded);
  EXPECT_EQ(width, 32);
  EXPECT_EQ(height, 20);
  EXPECT_EQ(pixels, result.image.rgba);
  // A copy for a person to look at.
  write_png(test_output_dir() / "platform" / "x11_capture.png", width, height, pixels);
}

TEST(PngWriterTest, RefusesDataThatDoesNotMatchTheSize) {
  TempDir dir;
  // 16 bytes, right for 2 x 2 only: 3 x 2 would need 24. The last call writes the same buffer with
  // its true size, showing that the size was the reason for the refusals.
  std::vector<std::uint8_t> pixels(2 * 2 * 4, 0);
  EXPECT_FALSE(write_png(dir / "a.png", 3, 2, pixels));
  EXPECT_FALSE(write_png(dir / "b.png", 0, 0, pixels));
  EXPECT_FALSE(std::filesystem::exists(dir / "a.png"));
  EXPECT_TRUE(write_png(dir / "c.png", 2, 2, pixels));
}

// The answer is kept for the life of the process, so this is the binary's only call of it. The
// server's rate is set to a distinctive value for the read and put back after.
TEST_F(X11Fixture, KeyboardRepeatComesFromTheServersAutoRepeatRate) {
  unsigned int old_delay = 0, old_interval = 0;
  // The old rate is needed for the restore, so the test stops here if it cannot be read.
  ASSERT_TRUE(XkbGetAutoRepeatRate(display_, XkbUseCoreKbd, &old_delay, &old_interval));
  ASSERT_TRUE(XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, 345, 27));
  // keyboard_repeat is not given this connection, so the new rate must be in force on the server
  // before the call.
  XSync(display_, False);
  auto repeat = platform::keyboard_repeat();
  // Restored before the checks, since the setting belongs to the server and would outlast this
  // client.
  XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, old_delay, old_interval);
  XSync(display_, False);
  EXPECT_EQ(repeat.delay_ms, 345);
  EXPECT_EQ(repeat.interval_ms, 27);
}

}  // namespace
}  // namespace morlo::testing
