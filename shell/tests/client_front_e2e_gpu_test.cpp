// The client program end to end, offline: what the front pass draws after the page lies over it,
// texts included. "+ Add card" on Profile opens "Add a payment method" with no page text inside its
// panel, and the friend delete confirmation dims the Friends List's texts with the rest.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "common/files.h"
#include "common/json.h"
#include "shell/app_services.h"
#include "shell/tests/client_process_gpu_support.h"
#include "shell/tests/window_waits.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_capture.h"

namespace morlo::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using morlo::testing::CapturedImage;
using morlo::testing::CaptureSource;
using namespace test;

// The view starts at design (50, 60) and is drawn 1:1 in a 1400 x 1000 window.
constexpr int VIEW_X0 = 50, VIEW_Y0 = 60;

using Pixel = std::array<std::uint8_t, 4>;

int colour_gap(const Pixel& a, const Pixel& b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}
int brightness(const Pixel& p) { return std::max({p[0], p[1], p[2]}); }

Pixel at(const CapturedImage& img, int design_x, int design_y) { return img.pixel(design_x - VIEW_X0, design_y - VIEW_Y0); }

// A box of design units.
struct Box {
  int x0, y0, x1, y1;
  bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// Pixels of `area`, outside every box of `skip`, that pass the test.
int count(const CapturedImage& img, Box area, const std::vector<Box>& skip, const std::function<bool(const Pixel&)>& test) {
  int n = 0;
  for (int y = area.y0; y < area.y1; ++y) {
    for (int x = area.x0; x < area.x1; ++x) {
      bool skipped = false;
      for (const Box& b : skip) skipped = skipped || b.contains(x, y);
      if (!skipped) n += test(at(img, x, y));
    }
  }
  return n;
}

struct FrontWorld {
  OwnXServer x_server;  // first: everything after it talks to this server
  morlo::testing::TempDir home;
  fs::path shots = fs::path(MORLO_TEST_OUTPUT_DIR) / "shell" / "e2e_front";
  Display* d = nullptr;
  std::unique_ptr<ClientProcess> client;
  Window win = 0;
  int wx = 0, wy = 0;

  FrontWorld() {
    fs::create_directories(shots);
    d = morlo::testing::open_x_display();
  }
  ~FrontWorld() {
    if (d) XCloseDisplay(d);
  }
  // The profile's services on the client's own state folder, as an earlier run would have left them.
  void with_services(const std::string& profile, const std::function<void(AppServices&)>& fn) {
    setenv("LOCALAPPDATA", home.path().c_str(), 1);
    {
      AppServices svc(services::detect_paths(client_program(), {}));
      svc.store.set_profile(profile);
      fn(svc);
    }
    unsetenv("LOCALAPPDATA");
  }
  // A local account signed in on its own profile; its friend code.
  std::string sign_up(const std::string& profile, const std::string& display_name) {
    std::string code;
    with_services(profile, [&](AppServices& svc) {
      const OpResult r = svc.accounts.register_account({.username = profile, .password = "pw123",
                                                        .email = profile + "@example.com",
                                                        .display_name = display_name});
      ASSERT_TRUE(r.ok) << r.message;
      code = svc.store.session().value("friend_code", std::string());
    });
    return code;
  }
  // Starts the client on the profile and waits for a drawn page.
  void start(const std::string& profile) {
    client = std::make_unique<ClientProcess>(client_program(), std::vector<std::string>{"--profile", profile},
                                             std::map<std::string, std::string>{{"LOCALAPPDATA", home.path().string()}},
                                             home.path() / (profile + ".log"));
    ASSERT_TRUE(client->started());
    win = wait_for_window(d, "Vantor (Client \xE2\x80\x94 " + profile + ")", 30s);
    ASSERT_NE(win, 0u) << client->log();
    ASSERT_TRUE(morlo::testing::wait_until_mapped(win, 5000ms));
    wait_for_page(win);
    std::tie(wx, wy) = window_origin(d, win);
  }
  void press(int design_x, int design_y) { click(d, wx + design_x - VIEW_X0, wy + design_y - VIEW_Y0); }
  // Presses and waits for the client to say what it did.
  void press(int design_x, int design_y, const std::string& line) {
    press(design_x, design_y);
    ASSERT_TRUE(client->wait_for_line(line, 10s)) << client->log();
  }
  // The window once `shown` holds for it, kept as `name`.png.
  CapturedImage shot(const std::string& name, const std::function<bool(const CapturedImage&)>& shown) {
    const auto captured = wait_for_picture(win, shown);
    EXPECT_TRUE(captured.ok) << captured.error;
    return keep_picture(shots, name, captured);
  }
  void close() {
    for (int i = 0; i < 4 && !client->wait_for_line("[client] closed", 400ms); ++i) key(d, "Escape");
    EXPECT_EQ(client->wait_exit(15s), 0) << client->log();
  }
};

TEST(ClientFrontEndToEnd, AddCardDialogCoversTheProfilePage) {
  FrontWorld w;
  ASSERT_NE(w.d, nullptr);
  w.sign_up("ann", "Ann");
  w.start("ann");
  w.press(1140, 100, "[client] click Profile");
  // The e-mail field's text, which runs under the dialog's left edge, is drawn.
  const auto dark = [](const Pixel& p) { return brightness(p) < 60; };
  const Box email_text{344, 426, 480, 444};
  const auto profile = w.shot("01_profile", [&](const CapturedImage& img) { return count(img, email_text, {}, dark) > 40; });
  ASSERT_GT(count(profile, email_text, {}, dark), 40) << "no e-mail text on Profile\n" << w.client->log();

  w.press(408, 912, "[client] → Add Payment Method: Profile");  // "+ Add card"
  // "Add a payment method": its panel (490-1010 x 380-740), its own title, card plate, hint,
  // button and cancel; inside the panel, away from its rounded corners, nothing but them.
  const Box panel{494, 384, 1006, 736};
  const std::vector<Box> own = {{560, 402, 940, 440},  {526, 458, 974, 542}, {506, 548, 994, 574},
                                {596, 594, 904, 654},  {686, 670, 814, 706}, {490, 380, 508, 398},
                                {992, 380, 1010, 398}, {490, 722, 508, 740}, {992, 722, 1010, 740}};
  const auto title_drawn = [&](const CapturedImage& img) {
    return count(img, {600, 408, 900, 432}, {}, [](const Pixel& p) { return brightness(p) > 200; }) > 100;
  };
  const auto dialog = w.shot("02_add_card_over_profile", title_drawn);
  ASSERT_TRUE(title_drawn(dialog)) << w.client->log();
  const Pixel fill = at(dialog, 760, 448);
  const auto not_fill = [&](const Pixel& p) { return colour_gap(p, fill) > 24; };
  EXPECT_EQ(count(dialog, panel, own, not_fill), 0) << "page text shows inside the dialog's panel";
  // The page beside the panel is still drawn: the e-mail text left of its edge.
  EXPECT_GT(count(dialog, {344, 426, 486, 444}, {}, dark), 40);
  w.close();
}

TEST(ClientFrontEndToEnd, DeleteConfirmationDimsTheFriendsList) {
  FrontWorld w;
  ASSERT_NE(w.d, nullptr);
  const std::string bob = w.sign_up("bob", "Bob B");
  const std::string ann = w.sign_up("ann", "Ann A");
  w.with_services("ann", [&](AppServices& svc) { ASSERT_TRUE(svc.friends.send_friend_request(bob, "bob").ok); });
  w.with_services("bob", [&](AppServices& svc) { ASSERT_TRUE(svc.friends.accept_incoming_request(ann).ok); });
  w.start("ann");

  // Light text of the Friends List (its title and Bob's row) and of the page (the banner's title).
  const Box list_title{1120, 536, 1230, 558}, bob_row{1032, 618, 1110, 640}, page_title{100, 318, 400, 346};
  const auto brightest = [](const CapturedImage& img, Box b) {
    int m = 0;
    for (int y = b.y0; y < b.y1; ++y)
      for (int x = b.x0; x < b.x1; ++x) m = std::max(m, brightness(at(img, x, y)));
    return m;
  };
  w.press(1278, 1012, "[client] click Friends List");
  const auto list = w.shot("11_friends_list", [&](const CapturedImage& img) { return brightest(img, bob_row) > 200; });
  ASSERT_GT(brightest(list, bob_row), 200) << "Bob's row is not shown\n" << w.client->log();
  const int row_before = brightest(list, bob_row), title_before = brightest(list, list_title);
  const int page_before = brightest(list, page_title);

  w.press(1198, 574);  // "Delete"
  std::this_thread::sleep_for(300ms);
  w.press(1070, 628);  // Bob's row
  const auto dimmed = [&](const CapturedImage& img) { return brightest(img, page_title) < page_before * 3 / 4; };
  const auto confirm = w.shot("12_delete_confirm", dimmed);
  ASSERT_TRUE(dimmed(confirm)) << "no delete confirmation\n" << w.client->log();
  // The dim leaves 55 % of what lies under it: the list's texts as much as the page's.
  const double page = double(brightest(confirm, page_title)) / page_before;
  EXPECT_NEAR(page, 0.55, 0.1);
  EXPECT_NEAR(double(brightest(confirm, bob_row)) / row_before, page, 0.1) << "Bob's row is not dimmed";
  EXPECT_NEAR(double(brightest(confirm, list_title)) / title_before, page, 0.1) << "the list's title is not dimmed";
  // The confirmation's own title lies over the dim at full brightness.
  EXPECT_GT(brightest(confirm, {680, 512, 820, 536}), 200);
  w.close();
}

}  // namespace
}  // namespace morlo::shell
