// The client program end to end against the fake platform server: a profile signed in through the
// services is clicked through every tab (a screenshot of each page), moved by its top band, grown
// from its corner at the view's aspect, reloaded with F5 and closed with Escape; and a signed-out
// profile types its sign-in into the fields and sends it with Enter.
#include <gtest/gtest.h>

// Before Xlib, whose macros (Status, None) would clash with the fake server's names.
#include "tests/support/fake_server/fake_server.h"
#include "tests/support/fake_server/held_route.h"
#include "tests/support/fake_server/store_routes.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "common/files.h"
#include "common/json.h"
#include "shell/app_services.h"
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
using namespace test;

// The view starts at design (50, 60) and is drawn 1:1 in a 1400 x 1000 window.
constexpr int VIEW_X0 = 50, VIEW_Y0 = 60;

int colour_gap(std::array<std::uint8_t, 4> a, std::array<int, 3> b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}
int colour_gap(std::array<std::uint8_t, 4> a, std::array<std::uint8_t, 4> b) {
  return colour_gap(a, std::array<int, 3>{b[0], b[1], b[2]});
}

// The "Client" panel's fill as the played project gives it, in 0..255.
std::array<int, 3> client_bg() {
  const Json doc = Json::parse(read_text(fs::path(MORLO_BINARY_DIR) / "shell" / "ui_scenes" / "client_ui.json"));
  for (const Json& o : doc["model"]["states"][0]["objects"]) {
    if (o.value("name", "") != "Client") continue;
    const Json& c = o["rect_layer_colors"][0];
    return {int(std::lround(c[0].get<double>() * 255)), int(std::lround(c[1].get<double>() * 255)),
            int(std::lround(c[2].get<double>() * 255))};
  }
  return {0, 0, 0};
}

struct E2eWorld {
  OwnXServer x_server;  // first: everything after it talks to this server
  morlo::testing::FakeServer server;
  morlo::testing::FakeStore store{server};
  morlo::testing::TempDir home;
  fs::path shots = fs::path(MORLO_TEST_OUTPUT_DIR) / "shell" / "e2e";
  Display* d = nullptr;

  E2eWorld() {
    fs::create_directories(shots);
    store.set_features({{"tournaments_enabled", true}, {"games_free", true}});
    d = morlo::testing::open_x_display();
  }
  ~E2eWorld() {
    if (d) XCloseDisplay(d);
  }
  std::map<std::string, std::string> env() const {
    return {{"LOCALAPPDATA", home.path().string()}, {"MORLO_API_URL", server.base_url()}};
  }
  // Signs the profile in with the services on the client's own state folder, as an earlier run of
  // the client would have.
  void sign_in_through_services(const std::string& profile, const std::string& user, const std::string& password) {
    for (const auto& [k, v] : env()) setenv(k.c_str(), v.c_str(), 1);
    {
      AppServices svc(services::detect_paths(client_program(), {}));
      svc.store.set_profile(profile);
      const OpResult r = svc.accounts.login(user, password);
      ASSERT_TRUE(r.ok) << r.message;
    }
    for (const auto& [k, v] : env()) unsetenv(k.c_str());
  }
  // The client's window once it shows a few frames; 0 when it never came.
  Window wait_ready(const std::string& profile) {
    const Window win = wait_for_window(d, "Vantor (Client \xE2\x80\x94 " + profile + ")", 30s);
    if (!win || !morlo::testing::wait_until_mapped(win, 5000ms)) return 0;
    // The first frames are drawn once the panel shows its fill and the page lies on it.
    const auto bg = client_bg();
    wait_for_picture(win, [&](const morlo::testing::CapturedImage& img) {
      return colour_gap(img.pixel(12, 500), bg) < 8 && page_drawn(img);
    });
    return win;
  }
  morlo::testing::CapturedImage shot(Window win, const std::string& name) {
    const auto captured = morlo::testing::capture_x11_window(win, CaptureSource::Screen);
    EXPECT_TRUE(captured.ok) << captured.error;
    return keep_picture(shots, name, captured);
  }
};

struct Tab {
  std::string page;
  int design_x;  // the tab's centre; every tab's centre y is 100
  int half_w;
};
const std::vector<Tab> TABS = {{"Home", 244, 48},    {"Store", 348, 48},   {"Free Games", 472, 68},
                               {"Library", 600, 52}, {"Events", 710, 50},  {"Profile", 1140, 50},
                               {"Settings", 1254, 56}};
// A point inside the tab's box, clear of its label: its fill tells the active tab from the others.
std::pair<int, int> tab_fill_point(const Tab& t) { return {t.design_x - t.half_w + 10 - VIEW_X0, 100 + 14 - VIEW_Y0}; }

// Escape is first taken by whatever is open (a focused field, say);
// it closes the window once nothing claims it.
void quit_with_escape(Display* d, ClientProcess& client) {
  for (int i = 0; i < 4 && !client.wait_for_line("[client] closed", 400ms); ++i) key(d, "Escape");
}

TEST(ClientEndToEnd, SignedInTabsMoveResizeReloadAndEscape) {
  E2eWorld w;
  ASSERT_NE(w.d, nullptr);
  w.server.add_account({.username = "e2e", .email = "e2e@example.com", .password = "pw123", .display_name = "E2E"});
  w.sign_in_through_services("e2e", "e2e", "pw123");
  ClientProcess client(client_program(), {"--profile", "e2e"}, w.env(), w.home.path() / "client.log");
  ASSERT_TRUE(client.started());
  const Window win = w.wait_ready("e2e");
  ASSERT_NE(win, 0u) << client.log();

  EXPECT_EQ(window_size(w.d, win), std::make_pair(1400, 1000));
  const auto [wx, wy] = window_origin(w.d, win);
  EXPECT_EQ(std::make_pair(wx, wy), std::make_pair((1920 - 1400) / 2, (1080 - 1000) / 2));  // centred

  const auto home = w.shot(win, "start");
  const auto bg = client_bg();
  EXPECT_GT(colour_gap(home.pixel(1, 1), bg), 30) << "the corner is not cut";
  EXPECT_LT(colour_gap(home.pixel(12, 500), bg), 8) << "the panel is not the Client fill";

  // Each tab, once: its fill turns active and the console names the press.
  std::map<std::string, std::array<std::uint8_t, 4>> idle;
  for (const Tab& t : TABS) idle[t.page] = home.pixel(tab_fill_point(t).first, tab_fill_point(t).second);
  std::string previous = "Home";
  for (const Tab& t : TABS) {
    const std::size_t before = client.log().size();
    bool took = false;
    // The Events tab appears once the server's flags have arrived.
    for (int attempt = 0; attempt < 25 && !took; ++attempt) {
      click(w.d, wx + t.design_x - VIEW_X0, wy + 100 - VIEW_Y0);
      std::this_thread::sleep_for(400ms);
      const std::string said = client.log().substr(before);
      took = said.find("[client] click ") != std::string::npos && said.find("Events hidden") == std::string::npos;
    }
    EXPECT_TRUE(took) << t.page << "\n" << client.log();
    const auto page = w.shot(win, t.page == "Free Games" ? "free_games" : std::string(1, char(std::tolower(t.page[0]))) + t.page.substr(1));
    const auto [fx, fy] = tab_fill_point(t);
    if (t.page == "Home") {
      const Tab& store = TABS[1];
      EXPECT_LT(colour_gap(page.pixel(tab_fill_point(store).first, tab_fill_point(store).second), idle["Store"]), 8);
    } else {
      EXPECT_GT(colour_gap(page.pixel(fx, fy), idle[t.page]), 20) << t.page << " tab not active";
    }
    previous = t.page;
  }

  // The top band moves the window.
  drag(w.d, {wx + 900, wy + 20}, {wx + 960, wy + 70});
  const auto [mx, my] = wait_for_origin(w.d, win, {wx + 60, wy + 50});
  EXPECT_EQ(std::make_pair(mx, my), std::make_pair(wx + 60, wy + 50));

  // The bottom-right corner, dragged mostly sideways: the width leads and 7:5 holds.
  drag(w.d, {mx + 1400 - 6, my + 1000 - 6}, {mx + 1400 - 6 + 140, my + 1000 - 6 + 60});
  EXPECT_EQ(wait_for_size(w.d, win, {1540, 1100}), std::make_pair(1540, 1100));
  EXPECT_EQ(window_origin(w.d, win), std::make_pair(mx, my));
  w.shot(win, "resized");

  pointer(w.d, mx + 700, my + 500);  // keys go to the window under the pointer
  key(w.d, "F5");
  EXPECT_TRUE(client.wait_for_line("[client] Reloaded client_ui.json", 10s)) << client.log();
  key(w.d, "Escape");
  EXPECT_EQ(client.wait_exit(15s), 0) << client.log();
  EXPECT_NE(client.log().find("[client] closed"), std::string::npos);
}

TEST(ClientEndToEnd, TypedSignInWithEnter) {
  E2eWorld w;
  ASSERT_NE(w.d, nullptr);
  w.server.add_account({.username = "ann", .email = "ann@example.com", .password = "pass1", .display_name = "Ann"});
  ClientProcess client(client_program(), {"--profile", "typed"}, w.env(), w.home.path() / "typed.log");
  ASSERT_TRUE(client.started());
  const Window win = w.wait_ready("typed");
  ASSERT_NE(win, 0u) << client.log();
  const auto [wx, wy] = window_origin(w.d, win);

  // A wrong password first: the server refuses and the page stays.
  click(w.d, wx + 520 - VIEW_X0, wy + 468 - VIEW_Y0);  // the name box
  type(w.d, "ann");
  click(w.d, wx + 520 - VIEW_X0, wy + 560 - VIEW_Y0);  // the password box
  type(w.d, "wrong");
  w.shot(win, "sign_in_typed");
  key(w.d, "Return");
  ASSERT_TRUE(client.wait_for_line("[client] Login 4: ", 15s)) << client.log();
  EXPECT_EQ(client.log().find("[client] Login 4: Signed in"), std::string::npos);
  w.shot(win, "sign_in_refused");

  // The password field was kept; type the right one in its place.
  click(w.d, wx + 520 - VIEW_X0, wy + 560 - VIEW_Y0);
  for (int i = 0; i < 5; ++i) key(w.d, "BackSpace");
  type(w.d, "pass1");
  key(w.d, "Return");
  EXPECT_TRUE(client.wait_for_line("[client] Login 4: Signed in", 15s)) << client.log();
  const Tab& tab = TABS[5];
  const Tab& settings = TABS[6];
  const auto profile_tab_gap = [&](const morlo::testing::CapturedImage& img) {
    return colour_gap(img.pixel(tab_fill_point(tab).first, tab_fill_point(tab).second),
                      img.pixel(tab_fill_point(settings).first, tab_fill_point(settings).second));
  };
  wait_for_picture(win, [&](const morlo::testing::CapturedImage& img) { return profile_tab_gap(img) > 20; });
  const auto profile = w.shot(win, "signed_in_profile");
  EXPECT_GT(profile_tab_gap(profile), 20) << "Profile is not the page";
  quit_with_escape(w.d, client);
  EXPECT_EQ(client.wait_exit(15s), 0) << client.log();
}

// The server holds the referral save's answer; the window keeps turning meanwhile (it moves under a
// drag and takes typing in another field), and the answer lands once the server lets it go.
TEST(ClientEndToEnd, DelayedReferralSaveLeavesTheWindowTurning) {
  E2eWorld w;
  ASSERT_NE(w.d, nullptr);
  w.server.add_account({.username = "ann", .email = "ann@example.com", .password = "pass1", .display_name = "Ann"});
  w.server.add_account({.username = "bob", .email = "bob@example.com", .password = "pass2", .display_name = "Bob"});
  // Both accounts are also known on this machine (made while the server was away), and ann is then
  // signed in through the server, as a client run would leave them.
  {
    setenv("LOCALAPPDATA", w.home.path().c_str(), 1);
    setenv("MORLO_API_URL", "http://127.0.0.1:9", 1);
    AppServices offline(services::detect_paths(client_program(), {}));
    offline.store.set_profile("ref");
    ASSERT_TRUE(offline.accounts.register_account({.username = "bob", .password = "pass2", .email = "bob@example.com",
                                                   .display_name = "Bob"}).ok);
    ASSERT_TRUE(offline.accounts.register_account({.username = "ann", .password = "pass1", .email = "ann@example.com",
                                                   .display_name = "Ann"}).ok);
  }
  w.sign_in_through_services("ref", "ann", "pass1");
  morlo::testing::HeldRoute held(w.server, "POST", "/v1/me/referral", [&](const morlo::testing::FakeRequest& request) {
    const std::string code = request.json().value("referral_code", "");
    w.server.with_state([&](std::map<std::string, morlo::testing::FakeAccount>& accounts, Json&) {
      accounts["ann"].referred_by = code == "bob" ? "BOB" : code;
      return 0;
    });
    return morlo::testing::FakeResponse::json(Json{{"referred_by", code == "bob" ? "BOB" : code}});
  });

  ClientProcess client(client_program(), {"--profile", "ref"}, w.env(), w.home.path() / "ref.log");
  ASSERT_TRUE(client.started());
  const Window win = w.wait_ready("ref");
  ASSERT_NE(win, 0u) << client.log();
  const auto [wx, wy] = window_origin(w.d, win);
  click(w.d, wx + 1140 - VIEW_X0, wy + 100 - VIEW_Y0);  // Profile
  ASSERT_TRUE(client.wait_for_line("[client] click Profile", 5s)) << client.log();

  click(w.d, wx + 526 - VIEW_X0, wy + 512 - VIEW_Y0);  // the referral box
  type(w.d, "bob");
  key(w.d, "Tab");  // commits the edited field
  ASSERT_TRUE(held.wait_arrived()) << client.log();
  drag(w.d, {wx + 900, wy + 20}, {wx + 940, wy + 50});
  const auto [mx, my] = wait_for_origin(w.d, win, {wx + 40, wy + 30});
  EXPECT_EQ(std::make_pair(mx, my), std::make_pair(wx + 40, wy + 30)) << "the window did not follow the drag";
  click(w.d, mx + 526 - VIEW_X0, my + 344 - VIEW_Y0);  // the display name box
  type(w.d, "x");
  w.shot(win, "referral_saving");
  EXPECT_EQ(held.answered(), 0) << "the window waited for the save's answer";
  EXPECT_EQ(w.server.account("ann")->referred_by, "") << "the save did not wait on the server";
  held.release();

  bool saved = false;
  for (auto until = std::chrono::steady_clock::now() + 30s; !saved && std::chrono::steady_clock::now() < until;) {
    saved = w.server.account("ann")->referred_by == "BOB";
    if (!saved) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(saved) << client.log();
  quit_with_escape(w.d, client);
  EXPECT_EQ(client.wait_exit(15s), 0) << client.log();
}

}  // namespace
}  // namespace morlo::shell
