// tests/support/x11_capture.cpp — XGetImage of a window (or of the screen under it), turned into
// RGBA8 rows top-down. Uses its own connection to the X server, so any window on it can be read.
#include "tests/support/x11_capture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace morlo::testing {
namespace {

// Xlib's default error handler ends the process; a capture turns X errors into a failed result.
// The handler is process-wide, so captures take turns.
std::mutex& x_error_mutex() {
  static std::mutex mutex;
  return mutex;
}
// Zero means no error since the last check. It is guarded by x_error_mutex, which each XSession
// holds for its whole life.
int last_x_error = 0;

// Returning instead of exiting lets the caller go on; Xlib ignores the value. A later error
// overwrites an earlier one, which is enough for a yes-or-no check.
int record_x_error(Display*, XErrorEvent* event) {
  last_x_error = event->error_code;
  return 0;
}

// Owns one connection, the process-wide error handler and the lock that guards it. lock_ is
// declared first, so it is taken before the display is opened and released after the destructor
// has put the old handler back. A thread must not create a second session while it holds one,
// because the mutex is not recursive.
class XSession {
 public:
  explicit XSession(const char* display_name)
      : lock_(x_error_mutex()), display_(open_x_display(display_name)) {
    last_x_error = 0;
    previous_ = XSetErrorHandler(record_x_error);
  }
  ~XSession() {
    if (display_ != nullptr) {
      // Errors still on their way are delivered here, while record_x_error is installed.
      XSync(display_, False);
      XCloseDisplay(display_);
    }
    // Done even when the display did not open, because the constructor installs its handler in
    // that case too.
    XSetErrorHandler(previous_);
  }
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  Display* display() const { return display_; }
  // Round trip to the server, then whether any request since the last check failed.
  bool failed() {
    // Xlib queues requests and errors come back later, so without the round trip a failure could
    // show up at a later, unrelated check.
    XSync(display_, False);
    bool failed = last_x_error != 0;
    last_x_error = 0;
    return failed;
  }

 private:
  std::lock_guard<std::mutex> lock_;
  Display* display_;
  XErrorHandler previous_ = nullptr;
};

std::string display_label(const char* display_name) {
  if (display_name != nullptr) return display_name;
  const char* env = std::getenv("DISPLAY");
  return env != nullptr ? env : "(DISPLAY unset)";
}

// One colour channel of a pixel, scaled to 0..255 whatever its width in bits.
std::uint8_t channel(unsigned long pixel, unsigned long mask) {
  // An empty mask would otherwise give max = 0 and a division by zero below.
  if (mask == 0) return 0;
  int shift = std::countr_zero(mask);
  int bits = std::popcount(mask);
  unsigned long value = (pixel & mask) >> shift;
  // Shifting a 64-bit value by 64 is undefined, so a full-width mask is handled apart.
  unsigned long max = bits >= 64 ? ~0UL : ((1UL << bits) - 1);
  // Adding max / 2 rounds to the nearest value. With mask 0xF800 the shift is 11 and max is 31, so
  // a channel value of 16 gives (4080 + 15) / 31 = 132, and 31 gives 255.
  return static_cast<std::uint8_t>((value * 255 + max / 2) / max);
}

void convert(XImage* image, int depth, CapturedImage& out) {
  out.width = image->width;
  out.height = image->height;
  out.rgba.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4, 0);
  unsigned long red = image->red_mask;
  unsigned long green = image->green_mask;
  unsigned long blue = image->blue_mask;
  // Alpha has no mask of its own in XImage, so it is taken to be the bits the colours leave free:
  // 0xFF000000 for the usual 8-bit masks.
  unsigned long alpha = depth == 32 ? (0xFFFFFFFFUL & ~(red | green | blue)) : 0;
  // For this layout the bytes can be copied directly, which spares an XGetPixel call and the
  // scaling for each pixel.
  bool common_layout = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && red == 0xFF0000 &&
                       green == 0xFF00 && blue == 0xFF;
  for (int y = 0; y < out.height; ++y) {
    std::uint8_t* row = out.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) * 4;
    // Source rows are bytes_per_line apart, which may include padding; the output rows are packed.
    const auto* source = reinterpret_cast<const std::uint8_t*>(image->data) +
                         static_cast<std::size_t>(y) * static_cast<std::size_t>(image->bytes_per_line);
    for (int x = 0; x < out.width; ++x) {
      std::uint8_t* px = row + static_cast<std::size_t>(x) * 4;
      if (common_layout) {
        const std::uint8_t* in = source + static_cast<std::size_t>(x) * 4;  // B, G, R, A in memory
        px[0] = in[2];
        px[1] = in[1];
        px[2] = in[0];
        px[3] = depth == 32 ? in[3] : 255;
      } else {
        unsigned long value = XGetPixel(image, x, y);
        px[0] = channel(value, red);
        px[1] = channel(value, green);
        px[2] = channel(value, blue);
        px[3] = depth == 32 ? channel(value, alpha) : 255;
      }
    }
  }
}

}  // namespace

// The deadline is checked after an attempt, so even a timeout of zero tries once.
Display* open_x_display(const char* display_name, std::chrono::milliseconds timeout) {
  auto until = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (Display* display = XOpenDisplay(display_name)) return display;
    if (std::chrono::steady_clock::now() >= until) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

CaptureResult capture_x11_window(XWindowId window, CaptureSource source, const char* display_name) {
  CaptureResult result;
  XSession session(display_name);
  Display* display = session.display();
  if (display == nullptr) {
    result.error = "cannot open X display " + display_label(display_name);
    return result;
  }
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes) || session.failed()) {
    result.error = "no such window";
    return result;
  }
  if (attributes.map_state != IsViewable) {
    result.error = "window is not viewable";
    return result;
  }
  Window root = attributes.root;
  int root_x = 0;
  int root_y = 0;
  Window child = 0;
  XTranslateCoordinates(display, window, root, 0, 0, &root_x, &root_y, &child);
  XWindowAttributes root_attributes{};
  XGetWindowAttributes(display, root, &root_attributes);
  // One check covers both requests above, since a recorded error stays until failed() reads it.
  if (session.failed()) {
    result.error = "cannot place the window on its screen";
    return result;
  }
  // X refuses to read outside the screen, so only the visible rectangle is read.
  int left = std::max(root_x, 0);
  int top = std::max(root_y, 0);
  int right = std::min(root_x + attributes.width, root_attributes.width);
  int bottom = std::min(root_y + attributes.height, root_attributes.height);
  if (right <= left || bottom <= top) {
    result.error = "window lies outside the screen";
    return result;
  }
  XImage* image = nullptr;
  int depth = attributes.depth;
  if (source == CaptureSource::Window) {
    // Coordinates here are relative to the window. With root_x = -30 and a width of 200, left is 0
    // and right is 170, so 170 columns are read starting at the window's column 30.
    image = XGetImage(display, window, left - root_x, top - root_y, static_cast<unsigned>(right - left),
                      static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
  } else {
    // The pixels come from the root window, so its depth decides whether they carry alpha.
    depth = root_attributes.depth;
    image = XGetImage(display, root, left, top, static_cast<unsigned>(right - left),
                      static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
  }
  if (session.failed() || image == nullptr) {
    if (image != nullptr) XDestroyImage(image);
    result.error = "XGetImage failed";
    return result;
  }
  convert(image, depth, result.image);
  XDestroyImage(image);
  result.ok = true;
  return result;
}

// The session, and with it the capture lock, is held for the whole wait, so captures on other
// threads block meanwhile. Opening the display has its own limit of 3 seconds, which can outlast a
// shorter `timeout`.
bool wait_until_mapped(XWindowId window, std::chrono::milliseconds timeout, const char* display_name) {
  auto until = std::chrono::steady_clock::now() + timeout;
  XSession session(display_name);
  Display* display = session.display();
  if (display == nullptr) return false;
  while (true) {
    XWindowAttributes attributes{};
    bool got = XGetWindowAttributes(display, window, &attributes) != 0;
    // failed() comes first so that each round clears the flag; an error from a window that does
    // not exist yet cannot spoil the next try.
    if (!session.failed() && got && attributes.map_state == IsViewable) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace morlo::testing
