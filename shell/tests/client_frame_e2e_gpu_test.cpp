// The client program's window frame end to end: each rounded corner, pressed just inside its cut,
// resizes the window from that corner at the view's ratio; full screen shows the scene unstretched
// between strips of the window's background with square corners, and windowed brings the place, the
// size and the cut back.
#include <gtest/gtest.h>

// Before Xlib, whose macros (Status, None) would clash with the fake server's names.
#include "tests/support/fake_server/fake_server.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>

#include "common/files.h"
#include "common/json.h"
#include "platform/window_shape.h"
#include "shell/app_services.h"
#include "shell/tests/client_process_gpu_support.h"
#include "shell/tests/window_waits.h"
#include "shell/window_frame.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_capture.h"

namespace morlo::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using morlo::testing::CapturedImage;
using namespace test;

constexpr int VIEW_X0 = 50, VIEW_Y0 = 60, VIEW_W = 1400, VIEW_H = 1000, CORNER = 24;

int colour_gap(std::array<std::uint8_t, 4> a, std::array<int, 3> b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

struct FrameWorld {
  OwnXServer x_server;  // first: everything after it talks to this server
  morlo::testing::FakeServer server;
  morlo::testing::TempDir home;
  fs::path shots = fs::path(MORLO_TEST_OUTPUT_DIR) / "shell" / "frame";
  Display* d = nullptr;
  std::array<int, 3> bg{};  // the "Client" panel's fill, 0..255
  std::unique_ptr<ClientProcess> client;

  FrameWorld() {
    fs::create_directories(shots);
    d = morlo::testing::open_x_display();
    const Json doc = Json::parse(read_text(fs::path(MORLO_BINARY_DIR) / "shell" / "ui_scenes" / "client_ui.json"));
    for (const Json& o : doc["model"]["states"][0]["objects"]) {
      if (o.value("name", "") != "Client") continue;
      const Json& c = o["rect_layer_colors"][0];
      for (int i = 0; i < 3; ++i) bg[i] = int(std::lround(c[i].get<double>() * 255));
    }
  }
  ~FrameWorld() {
    if (d) XCloseDisplay(d);
  }
  std::map<std::string, std::string> env() const {
    return {{"LOCALAPPDATA", home.path().string()}, {"MORLO_API_URL", server.base_url()}};
  }
  // A profile signed in as an earlier run of the client would have left it.
  void sign_in(const std::string& profile) {
    server.add_account({.username = profile, .email = profile + "@example.com", .password = "pw123", .display_name = "F"});
    for (const auto& [k, v] : env()) setenv(k.c_str(), v.c_str(), 1);
    {
      AppServices svc(services::detect_paths(client_program(), {}));
      svc.store.set_profile(profile);
      const OpResult r = svc.accounts.login(profile, "pw123");
      ASSERT_TRUE(r.ok) << r.message;
    }
    for (const auto& [k, v] : env()) unsetenv(k.c_str());
  }
  // Starts the client on a signed-in profile and waits for its first frames; its window, or 0.
  Window start(const std::string& profile) {
    sign_in(profile);
    client = std::make_unique<ClientProcess>(client_program(), std::vector<std::string>{"--profile", profile}, env(),
                                             home.path() / (profile + ".log"));
    return client->started() ? wait_ready(profile) : 0;
  }
  Window wait_ready(const std::string& profile) {
    const Window win = wait_for_window(d, "Vantor (Client \xE2\x80\x94 " + profile + ")", 30s);
    if (!win || !morlo::testing::wait_until_mapped(win, 5000ms)) return 0;
    wait_for_picture(win, [&](const CapturedImage& img) { return colour_gap(img.pixel(12, 500), bg) < 8 && page_drawn(img); });
    return win;
  }
  CapturedImage shot(const morlo::testing::CaptureResult& captured, const std::string& name) {
    EXPECT_TRUE(captured.ok) << captured.error;
    return keep_picture(shots, name, captured);
  }
};

struct Rect {
  int x, y, w, h;
  bool operator==(const Rect&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << r.w << "x" << r.h << " at " << r.x << "," << r.y;
}
Rect placement(Display* d, Window w) {
  const auto [x, y] = window_origin(d, w);
  const auto [ww, wh] = window_size(d, w);
  return {x, y, ww, wh};
}

struct CornerDrag {
  const char* name;
  bool left, top;
  int dx, dy;  // mostly sideways, so the width leads
};

TEST(ClientFrameEndToEnd, EachCornerResizesFromJustInsideItsCut) {
  FrameWorld w;
  ASSERT_NE(w.d, nullptr);
  const Window win = w.start("corners");
  ASSERT_NE(win, 0u) << (w.client ? w.client->log() : "");
  ClientProcess& client = *w.client;

  // Inward and outward in turn, so the window stays on the 1920 x 1080 screen.
  const CornerDrag drags[] = {{"bottom_right", false, false, -140, -50},
                              {"top_left", true, true, 70, 20},
                              {"top_right", false, true, -70, 20},
                              {"bottom_left", true, false, -140, 40}};
  const ClientFrame frame = {.x0 = VIEW_X0, .y0 = VIEW_Y0, .x1 = VIEW_X0 + VIEW_W, .y1 = VIEW_Y0 + VIEW_H, .radius = CORNER};
  for (const CornerDrag& c : drags) {
    const Rect before = placement(w.d, win);
    // 3 pixels in from the rounded outline, on the corner's diagonal: on the window, not in the
    // square the cut takes away.
    const int r = client_shape_radius(frame, before.w, before.h, VIEW_W, VIEW_H);
    const int in = int(std::lround(r - (r - 3) / std::numbers::sqrt2));
    const int px = c.left ? in : before.w - in, py = c.top ? in : before.h - in;
    const auto row = platform::rounded_rect_spans(before.w, before.h, r).at(static_cast<std::size_t>(py));
    ASSERT_TRUE(px >= row.x && px < row.x + row.w) << c.name << ": the press is not on the window";

    const int w_after = before.w + (c.left ? -c.dx : c.dx);
    const int h_after = int(std::lround(w_after * double(VIEW_H) / VIEW_W));
    const Rect want{c.left ? before.x + before.w - w_after : before.x, c.top ? before.y + before.h - h_after : before.y,
                    w_after, h_after};
    pointer(w.d, before.x + px, before.y + py);
    button(w.d, true);
    constexpr int STEPS = 10;
    for (int s = 1; s <= STEPS; ++s) pointer(w.d, before.x + px + c.dx * s / STEPS, before.y + py + c.dy * s / STEPS);
    wait_for_size(w.d, win, {want.w, want.h});
    button(w.d, false);
    EXPECT_EQ(placement(w.d, win), want) << c.name << "\n" << client.log();
  }
  const auto final = w.shot(morlo::testing::capture_x11_window(win, morlo::testing::CaptureSource::Screen), "corners_resized");
  EXPECT_GT(colour_gap(final.pixel(1, 1), w.bg), 30) << "the corner is not cut";

  const Rect last = placement(w.d, win);
  pointer(w.d, last.x + last.w / 2, last.y + last.h / 2);  // keys go to the window under the pointer
  key(w.d, "Escape");
  EXPECT_EQ(client.wait_exit(15s), 0) << client.log();
}

// The length of the run of pixels through (x, y), along x or along y, that stand out from `bg`.
int run_length(const CapturedImage& img, int x, int y, bool along_x, std::array<int, 3> bg) {
  auto stands_out = [&](int i) { return colour_gap(along_x ? img.pixel(i, y) : img.pixel(x, i), bg) > 6; };
  const int at = along_x ? x : y, end = along_x ? img.width : img.height;
  int lo = at, hi = at;
  while (lo > 0 && stands_out(lo - 1)) --lo;
  while (hi + 1 < end && stands_out(hi + 1)) ++hi;
  return hi - lo + 1;
}

TEST(ClientFrameEndToEnd, FullScreenFitsTheSceneAndWindowedBringsTheCutBack) {
  FrameWorld w;
  ASSERT_NE(w.d, nullptr);
  const Window win = w.start("screen");
  ASSERT_NE(win, 0u) << (w.client ? w.client->log() : "");
  ClientProcess& client = *w.client;
  const Rect windowed = placement(w.d, win);
  ASSERT_EQ(std::make_pair(windowed.w, windowed.h), std::make_pair(VIEW_W, VIEW_H));

  click(w.d, windowed.x + 1254 - VIEW_X0, windowed.y + 100 - VIEW_Y0);  // the Settings tab
  ASSERT_TRUE(client.wait_for_line("[client] click Settings", 10s)) << client.log();
  click(w.d, windowed.x + 446 - VIEW_X0, windowed.y + 352 - VIEW_Y0);  // "Full screen"
  EXPECT_EQ(wait_for_size(w.d, win, {1920, 1080}), std::make_pair(1920, 1080)) << client.log();
  EXPECT_EQ(window_origin(w.d, win), std::make_pair(0, 0));

  // 1080 / 1000 of the design, 1512 pixels wide, centred: 204 pixels of background either side.
  constexpr double K = 1.08, LEFT = 204;
  auto to_px = [&](double dx, double dy) { return std::make_pair(int(LEFT + (dx - VIEW_X0) * K), int((dy - VIEW_Y0) * K)); };
  // The Display card (design x 74-742, y 256-560) is drawn once the frame follows the new size.
  const auto [card_x, card_y] = to_px(84, 390);
  const auto full = w.shot(wait_for_picture(win,
                                            [&](const CapturedImage& img) {
                                              return img.width == 1920 && colour_gap(img.pixel(card_x, card_y), w.bg) > 6;
                                            }),
                           "full_screen");
  ASSERT_EQ(full.width, 1920);
  // Border included. Stretched to the screen the card would be 668 x 1920 / 1400 = 916 pixels wide;
  // the column, 10 design units in from the card's side, loses a little to the rounded corners.
  EXPECT_NEAR(run_length(full, card_x, card_y, true, w.bg), 668 * K, 3);
  EXPECT_NEAR(run_length(full, card_x, card_y, false, w.bg), 304 * K, 4);
  for (const auto& [x, y] : {std::pair{0, 0}, {1919, 0}, {0, 1079}, {1919, 1079}, {100, 540}, {1820, 540}, {20, 60}})
    EXPECT_LT(colour_gap(full.pixel(x, y), w.bg), 8) << "at " << x << "," << y;

  // "Windowed" pressed near its right end (design x 702): where the fit draws it, not where a
  // stretched mapping would put that pixel (design x 709, past the button).
  const auto [win_x, win_y] = to_px(696, 352);
  click(w.d, win_x, win_y);
  EXPECT_EQ(wait_for_size(w.d, win, {windowed.w, windowed.h}), std::make_pair(windowed.w, windowed.h)) << client.log();
  EXPECT_EQ(window_origin(w.d, win), std::make_pair(windowed.x, windowed.y));
  const auto back = w.shot(wait_for_picture(win,
                                            [&](const CapturedImage& img) {
                                              return img.width == VIEW_W && colour_gap(img.pixel(1, 1), w.bg) > 30;
                                            }),
                           "windowed_again");
  EXPECT_GT(colour_gap(back.pixel(1, 1), w.bg), 30) << "the corner is not cut again";
  EXPECT_LT(colour_gap(back.pixel(12, 500), w.bg), 8);

  key(w.d, "Escape");
  EXPECT_EQ(client.wait_exit(15s), 0) << client.log();
}

}  // namespace
}  // namespace morlo::shell
