// The client program end to end against the fake platform server, for text beyond ASCII: a new user
// registers as "Zoë" (typed through XTest, the "ë" on a key of its own), Profile shows the name with
// its "ë" rather than "?", and the demo card of the payment form shows its middle dots.
#include <gtest/gtest.h>

// Before Xlib, whose macros (Status, None) would clash with the fake server's names.
#include "tests/support/fake_server/fake_server.h"
#include "tests/support/fake_server/store_routes.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "common/utf8.h"
#include "shell/tests/client_process_gpu_support.h"
#include "shell/tests/window_waits.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_capture.h"

namespace morlo::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using morlo::testing::CaptureSource;
using morlo::testing::CapturedImage;
using namespace test;

// The view starts at design (50, 60) and is drawn 1:1 in a 1400 x 1000 window.
constexpr int VIEW_X0 = 50, VIEW_Y0 = 60;

// Types text of any Latin-1 characters: a character the keyboard map has is typed with Shift where
// its level needs it; one it lacks is put on a spare keycode for the key press and taken off again.
class Typist {
 public:
  explicit Typist(Display* d) : d_(d) { XDisplayKeycodes(d_, &min_code_, &max_code_); }

  void type(const std::string& text) {
    for (const char32_t c : utf8_decode(text)) type_one(static_cast<KeySym>(c));  // Latin-1 keysyms are the code points
  }

 private:
  void press(KeyCode code, bool shift) {
    const KeyCode shift_code = XKeysymToKeycode(d_, XK_Shift_L);
    if (shift) XTestFakeKeyEvent(d_, shift_code, True, 0);
    XTestFakeKeyEvent(d_, code, True, 0);
    XTestFakeKeyEvent(d_, code, False, 0);
    if (shift) XTestFakeKeyEvent(d_, shift_code, False, 0);
    XFlush(d_);
    std::this_thread::sleep_for(80ms);
  }

  void type_one(KeySym sym) {
    if (const KeyCode code = XKeysymToKeycode(d_, sym); code != 0) {
      press(code, XkbKeycodeToKeysym(d_, code, 0, 0) != sym);
      return;
    }
    const KeyCode spare = spare_code();
    ASSERT_NE(spare, 0) << "no free keycode for keysym " << sym;
    KeySym both[2] = {sym, sym};
    XChangeKeyboardMapping(d_, spare, 2, both, 1);
    XSync(d_, False);
    std::this_thread::sleep_for(150ms);  // the client's next event read takes the new map
    press(spare, false);
    KeySym none[2] = {NoSymbol, NoSymbol};
    XChangeKeyboardMapping(d_, spare, 2, none, 1);
    XSync(d_, False);
  }

  // A keycode with no keysym at all.
  KeyCode spare_code() {
    int per = 0;
    KeySym* map = XGetKeyboardMapping(d_, static_cast<KeyCode>(min_code_), max_code_ - min_code_ + 1, &per);
    KeyCode found = 0;
    for (int code = max_code_; code >= min_code_ && found == 0; --code) {
      bool empty = true;
      for (int k = 0; k < per; ++k) empty = empty && map[(code - min_code_) * per + k] == NoSymbol;
      if (empty) found = static_cast<KeyCode>(code);
    }
    XFree(map);
    return found;
  }

  Display* d_;
  int min_code_ = 8, max_code_ = 255;
};

// One glyph's ink as the screen shows it: columns x0..x1, rows y0..y1 (inclusive).
struct GlyphInk {
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  int height() const { return y1 - y0 + 1; }
};

// The glyphs of a one-line text inside a window rectangle of a flat background: runs of columns
// holding pixels that differ clearly from the rectangle's corner colour, left to right.
class TextInk {
 public:
  TextInk(const CapturedImage& img, int x0, int y0, int x1, int y1) : img_(img), x0_(x0), y0_(y0), x1_(x1), y1_(y1) {
    bg_ = img.pixel(x0, y0);
    int run_start = -1;
    for (int x = x0; x <= x1 + 1; ++x) {
      const bool any = x <= x1 && column_has_ink(x);
      if (any && run_start < 0) run_start = x;
      if (!any && run_start >= 0) {
        GlyphInk g{run_start, x - 1, y1, y0};
        for (int cx = run_start; cx < x; ++cx) {
          for (int y = y0; y <= y1; ++y) {
            if (ink(cx, y)) g.y0 = std::min(g.y0, y), g.y1 = std::max(g.y1, y);
          }
        }
        glyphs.push_back(g);
        run_start = -1;
      }
    }
  }

  bool ink(int x, int y) const {
    const auto p = img_.pixel(x, y);
    return std::abs(p[0] - bg_[0]) + std::abs(p[1] - bg_[1]) + std::abs(p[2] - bg_[2]) > 150;
  }
  // The width of a glyph's ink within rows y0..y1.
  int ink_width(const GlyphInk& g, int y0, int y1) const {
    int lo = 1 << 30, hi = -1;
    for (int y = y0; y <= y1; ++y) {
      for (int x = g.x0; x <= g.x1; ++x) {
        if (ink(x, y)) lo = std::min(lo, x), hi = std::max(hi, x);
      }
    }
    return hi < lo ? 0 : hi - lo + 1;
  }

  std::vector<GlyphInk> glyphs;

 private:
  bool column_has_ink(int x) const {
    for (int y = y0_; y <= y1_; ++y) {
      if (ink(x, y)) return true;
    }
    return false;
  }
  const CapturedImage& img_;
  int x0_, y0_, x1_, y1_;
  std::array<std::uint8_t, 4> bg_{};
};

// The bottom quarter of "ë" is its bowl, about as wide as the letter; that of "?" is its dot alone.
void expect_e_diaeresis(const TextInk& text, const GlyphInk& g, const std::string& where) {
  const int width = g.x1 - g.x0 + 1;
  const int bottom = text.ink_width(g, g.y1 - g.height() / 4, g.y1);
  EXPECT_GE(bottom * 10, width * 7) << where << ": the last letter narrows to a dot at its foot, like \"?\"";
}

// Four dots at the middle of the line, each far lower than the line's letters, between the brand and
// the last four digits.
void expect_four_middle_dots(const TextInk& text, const std::string& where) {
  ASSERT_GE(text.glyphs.size(), 9u) << where;
  int top = 1 << 30, bottom = -1, tallest = 0;
  for (const GlyphInk& g : text.glyphs) top = std::min(top, g.y0), bottom = std::max(bottom, g.y1);
  for (const GlyphInk& g : text.glyphs) tallest = std::max(tallest, g.height());
  int dots = 0, best = 0;
  for (const GlyphInk& g : text.glyphs) {
    const double middle = (g.y0 + g.y1) / 2.0;
    const bool dot = g.height() * 3 < tallest && middle > top + 0.25 * (bottom - top) &&
                     middle < top + 0.75 * (bottom - top);
    dots = dot ? dots + 1 : 0;
    best = std::max(best, dots);
  }
  EXPECT_EQ(best, 4) << where << ": the card number's dots";
}

struct TextWorld {
  OwnXServer x_server;  // first: everything after it talks to this server
  morlo::testing::FakeServer server;
  morlo::testing::FakeStore store{server};
  morlo::testing::TempDir home;
  fs::path shots = fs::path(MORLO_TEST_OUTPUT_DIR) / "shell" / "e2e";
  Display* d = nullptr;

  TextWorld() {
    fs::create_directories(shots);
    d = morlo::testing::open_x_display();
  }
  ~TextWorld() {
    if (d) XCloseDisplay(d);
  }
  std::map<std::string, std::string> env() const {
    return {{"LOCALAPPDATA", home.path().string()}, {"MORLO_API_URL", server.base_url()}};
  }
  Window wait_ready(const std::string& profile) {
    const Window win = wait_for_window(d, "Vantor (Client \xE2\x80\x94 " + profile + ")", 30s);
    if (!win || !morlo::testing::wait_until_mapped(win, 5000ms)) return 0;
    wait_for_page(win);  // the first frame is the Client colour alone
    return win;
  }
  CapturedImage shot(Window win, const std::string& name) {
    const auto captured = morlo::testing::capture_x11_window(win, CaptureSource::Screen);
    EXPECT_TRUE(captured.ok) << captured.error;
    return keep_picture(shots, name, captured);
  }
};

// Window pixels of a design rectangle given by its centre and size, shrunk by `inset` on each side.
struct Rect {
  int x0, y0, x1, y1;
};
Rect design_rect(int cx, int cy, int w, int h, int inset) {
  return {cx - w / 2 + inset - VIEW_X0, cy - h / 2 + inset - VIEW_Y0, cx + w / 2 - inset - VIEW_X0,
          cy + h / 2 - inset - VIEW_Y0};
}

TEST(ClientTextEndToEnd, RegisteredZoeShowsOnProfileAndTheDemoCardShowsItsDots) {
  TextWorld w;
  ASSERT_NE(w.d, nullptr);
  ClientProcess client(client_program(), {"--profile", "zoe"}, w.env(), w.home.path() / "zoe.log");
  ASSERT_TRUE(client.started());
  const Window win = w.wait_ready("zoe");
  ASSERT_NE(win, 0u) << client.log();
  const auto [wx, wy] = window_origin(w.d, win);
  const auto at = [&](int design_x, int design_y) { click(w.d, wx + design_x - VIEW_X0, wy + design_y - VIEW_Y0); };
  Typist typist(w.d);

  at(520, 736);  // "New here? Create an account"
  std::this_thread::sleep_for(500ms);
  const std::vector<std::pair<int, std::string>> fields = {
      {316, "zoe@example.com"}, {400, "Zo\u00EB"}, {484, "Zo\u00EB"}, {568, "secret123"}};
  for (const auto& [y, text] : fields) {
    at(520, y);
    typist.type(text);
  }
  w.shot(win, "text_register_typed");
  at(520, 728);  // "Create account"
  ASSERT_TRUE(client.wait_for_line("[client] Register 5: ", 15s)) << client.log();
  std::this_thread::sleep_for(800ms);

  at(1140, 100);  // the Profile tab
  std::this_thread::sleep_for(1000ms);
  const CapturedImage profile = w.shot(win, "text_profile_zoe");
  ASSERT_GT(profile.width, 700);
  // The display name field (526, 344) and the user name field (526, 400), 392 x 40 each.
  for (const auto& [y, where] : std::vector<std::pair<int, std::string>>{{344, "display name"}, {400, "user name"}}) {
    const Rect r = design_rect(526, y, 392, 40, 5);
    const TextInk text(profile, r.x0, r.y0, r.x1, r.y1);
    ASSERT_EQ(text.glyphs.size(), 3u) << where << ": three letters";
    expect_e_diaeresis(text, text.glyphs.back(), where);
  }

  at(408, 912);  // "+ Add card"
  std::this_thread::sleep_for(1000ms);
  const Rect label = design_rect(750, 500, 440, 76, 6);
  const CapturedImage visa = w.shot(win, "text_demo_card_visa");
  expect_four_middle_dots(TextInk(visa, label.x0, label.y0, label.x1, label.y1), "first demo card");
  at(750, 500);  // the card label: the next demo card
  std::this_thread::sleep_for(1000ms);
  const CapturedImage mastercard = w.shot(win, "text_demo_card_mastercard");
  const TextInk next(mastercard, label.x0, label.y0, label.x1, label.y1);
  EXPECT_GE(next.glyphs.size(), 12u) << "\"Mastercard\", four dots and four digits";
  expect_four_middle_dots(next, "second demo card");

  for (int i = 0; i < 4 && !client.wait_for_line("[client] closed", 400ms); ++i) key(w.d, "Escape");
  EXPECT_EQ(client.wait_exit(15s), 0) << client.log();
}

}  // namespace
}  // namespace morlo::shell
