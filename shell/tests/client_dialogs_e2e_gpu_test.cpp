// The purchase confirmation in the client program end to end, against the fake platform server that
// prices the games: over the game page it dims the page once, to 45 %, shows the one confirmation
// panel with rounded buttons, and a press beside the panel reaches nothing under the dim.
#include <gtest/gtest.h>

// Before Xlib, whose macros (Status, None) would clash with the fake server's names.
#include "tests/support/fake_server/fake_server.h"
#include "tests/support/fake_server/store_routes.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "shell/app_services.h"
#include "shell/tests/client_process_gpu_support.h"
#include "shell/tests/window_waits.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_capture.h"

namespace morlo::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace test;
using Image = morlo::testing::CapturedImage;
using Pixel = std::array<std::uint8_t, 4>;

// The view starts at design (50, 60) and is drawn 1:1 in a 1400 x 1000 window.
constexpr int VIEW_X0 = 50, VIEW_Y0 = 60;
// The confirmation style: a 440 x 220 panel on the view's centre, 140 x 48 buttons with corner 10.
constexpr int PANEL_X = 750, PANEL_Y = 560, PANEL_W = 440, PANEL_H = 220;
constexpr int YES_X = 670, NO_X = 830, BUTTON_Y = 612, BUTTON_W = 140, BUTTON_H = 48;
// The page's boxes the dim is measured on, in design coordinates: the top bar, and the game's art
// left of the panel.
struct Box {
  int x0, y0, x1, y1;
};
constexpr Box TOP_BAR{70, 70, 1430, 130}, ART{100, 280, 500, 640};
// The buy button's caption ("Download", green).
constexpr Box BUY_CAPTION{1100, 392, 1200, 416};

Pixel at(const Image& img, int design_x, int design_y) { return img.pixel(design_x - VIEW_X0, design_y - VIEW_Y0); }

// What is left of a box's lit pixels between two pictures, their median: 0.55 under one 45 % dim,
// about 0.3 under two, 0 under an opaque one, 1 without one.
double left_of_light(const Image& before, const Image& after, const Box& b) {
  std::vector<double> left;
  for (int y = b.y0; y <= b.y1; y += 2)
    for (int x = b.x0; x <= b.x1; x += 2) {
      const Pixel p = at(before, x, y), q = at(after, x, y);
      const int lit = p[0] + p[1] + p[2];
      if (lit >= 150) left.push_back((q[0] + q[1] + q[2]) / static_cast<double>(lit));
    }
  if (left.empty()) return -1;
  std::nth_element(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(left.size() / 2), left.end());
  return left[left.size() / 2];
}

bool dimmed_once(const Image& before, const Image& after) {
  return std::abs(left_of_light(before, after, TOP_BAR) - 0.55) < 0.06 &&
         std::abs(left_of_light(before, after, ART) - 0.55) < 0.06;
}

bool near(const Pixel& a, const Pixel& b, int tolerance) {
  return std::abs(a[0] - b[0]) <= tolerance && std::abs(a[1] - b[1]) <= tolerance && std::abs(a[2] - b[2]) <= tolerance;
}

std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

struct DialogWorld : ClientView {
  OwnXServer x_server;  // first: everything after it talks to this server
  morlo::testing::TempDir home;
  fs::path shots = fs::path(MORLO_TEST_OUTPUT_DIR) / "shell" / "dialogs";

  DialogWorld() {
    fs::create_directories(shots);
    d = morlo::testing::open_x_display();
  }
  ~DialogWorld() {
    if (d) XCloseDisplay(d);
  }
  DialogWorld(const DialogWorld&) = delete;
  DialogWorld& operator=(const DialogWorld&) = delete;

  std::map<std::string, std::string> env(const std::string& api_url) const {
    return {{"LOCALAPPDATA", home.path().string()}, {"MORLO_API_URL", api_url}};
  }
  Image wait_for(const std::string& name, const std::function<bool(const Image&)>& shown) {
    return keep_picture(shots, name, wait_for_picture(win, shown));
  }
};

TEST(ClientDialogsEndToEnd, ThePurchaseConfirmationDimsTheGamePageOnceAndTakesThePressesBesideIt) {
  DialogWorld w;
  ASSERT_NE(w.d, nullptr);
  morlo::testing::FakeServer server;
  morlo::testing::FakeStore store{server};
  store.price_games();
  store.set_owned_only(true);
  server.add_account({.username = "buyer", .email = "buyer@example.com", .password = "pw123", .display_name = "Buyer"});
  store.set_library("buyer", Json::array());
  {
    for (const auto& [k, v] : w.env(server.base_url())) setenv(k.c_str(), v.c_str(), 1);
    AppServices svc(services::detect_paths(client_program(), {}));
    svc.store.set_profile("buyer");
    const OpResult r = svc.accounts.login("buyer", "pw123");
    ASSERT_TRUE(r.ok) << r.message;
    for (const char* k : {"LOCALAPPDATA", "MORLO_API_URL"}) unsetenv(k);
  }

  ClientProcess client(client_program(), {"--profile", "buyer"}, w.env(server.base_url()), w.home.path() / "dialogs.log");
  ASSERT_TRUE(client.started());
  ASSERT_TRUE(w.open_window("buyer")) << client.log();

  // The game page, its buy button green with its price beside it.
  w.press(348, 100);
  ASSERT_TRUE(client.wait_for_line("[client] click Store", 15s)) << client.log();
  w.press(400, 458);
  ASSERT_TRUE(client.wait_for_line("[client] click Tavlo 3D Img", 15s)) << client.log();
  const auto green = [](const Pixel& p) { return p[1] > 120 && p[1] > p[0] + 40 && p[1] > p[2] + 20; };
  const auto caption = [&](const Image& img) {
    int n = 0;
    for (int y = BUY_CAPTION.y0; y <= BUY_CAPTION.y1; ++y)
      for (int x = BUY_CAPTION.x0; x <= BUY_CAPTION.x1; ++x) n += green(at(img, x, y));
    return n;
  };
  const Image page = w.wait_for("1_game_page", [&](const Image& img) { return caption(img) > 100; });
  ASSERT_GT(caption(page), 100) << "no game page with its buy button";

  w.press(1150, 404);
  ASSERT_TRUE(client.wait_for_line("[client] purchase confirm open product='com.local.3d-tavlo'", 15s)) << client.log();
  const Image sure = w.wait_for("2_are_you_sure", [&](const Image& img) { return dimmed_once(page, img); });
  // Darkened once to 45 %, not twice (about 30 %) and not blacked out.
  EXPECT_NEAR(left_of_light(page, sure, TOP_BAR), 0.55, 0.06) << "the top bar is not dimmed once";
  EXPECT_NEAR(left_of_light(page, sure, ART), 0.55, 0.06) << "the game's art is not dimmed once";
  // The panel's fill inside its edges; the dimmed page right outside them.
  const Pixel fill = at(sure, PANEL_X - PANEL_W / 2 + 12, PANEL_Y + PANEL_H / 2 - 12);
  EXPECT_TRUE(near(at(sure, PANEL_X + PANEL_W / 2 - 12, PANEL_Y - PANEL_H / 2 + 12), fill, 6));
  EXPECT_FALSE(near(at(sure, PANEL_X, PANEL_Y - PANEL_H / 2 - 6), fill, 6)) << "the panel is taller than 220";
  EXPECT_FALSE(near(at(sure, PANEL_X - PANEL_W / 2 - 6, PANEL_Y), fill, 6)) << "the panel is wider than 440";
  // Rounded buttons: a button's corner pixel is the panel's fill, a little inside it the button's.
  for (int x : {YES_X, NO_X}) {
    const int left = x - BUTTON_W / 2, top = BUTTON_Y - BUTTON_H / 2;
    EXPECT_TRUE(near(at(sure, left, top), fill, 6)) << "a square corner at x " << x;
    EXPECT_FALSE(near(at(sure, left + 8, BUTTON_Y), fill, 6)) << "no button at x " << x;
  }

  // A press on the Store tab under the dim opens nothing; the dialog stays.
  const std::string store_clicks = "[client] click Store";
  const std::size_t clicks = occurrences(client.log(), store_clicks);
  w.press(348, 100);
  w.press(PANEL_X + PANEL_W / 2 + 80, PANEL_Y + 200);
  const Image still = w.wait_for("3_press_beside", [&](const Image&) { return true; });
  EXPECT_EQ(occurrences(client.log(), store_clicks), clicks) << client.log();
  EXPECT_TRUE(dimmed_once(page, still)) << "the dialog closed";
  EXPECT_EQ(client.log().find("purchase confirm No"), std::string::npos) << client.log();

  w.press(NO_X, BUTTON_Y);
  ASSERT_TRUE(client.wait_for_line("[client] purchase confirm No", 15s)) << client.log();

  pointer(w.d, w.wx + 700, w.wy + 500);
  for (int i = 0; i < 6 && !client.wait_for_line("[client] closed", 400ms); ++i) key(w.d, "Escape");
  EXPECT_EQ(client.wait_exit(15s), 0) << client.log();
}

}  // namespace
}  // namespace morlo::shell
