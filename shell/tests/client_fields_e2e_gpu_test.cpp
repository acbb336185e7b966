// The text fields in the client program end to end, against the fake platform server, typed through
// XTest: 60 characters typed as the sign-in user name, and 24 as the Profile's display name, stay
// inside their boxes (nothing outside them changes on the screen); a chat draft whose panel was closed takes no keys, and the first Escape
// after closing it closes the window; the Store's search box filters the game cards as it is typed
// and says when nothing matches.
#include <gtest/gtest.h>

// Before Xlib, whose macros (Status, None) would clash with the fake server's names.
#include "tests/support/fake_server/fake_server.h"
#include "tests/support/fake_server/store_routes.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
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
using morlo::testing::CaptureSource;
using morlo::testing::CapturedImage;
using namespace test;

// The view starts at design (50, 60) and is drawn 1:1 in a 1400 x 1000 window.
constexpr int VIEW_X0 = 50, VIEW_Y0 = 60;

// Window pixels of a design box given by its centre and size (inclusive corners).
struct Box {
  int x0, y0, x1, y1;
  bool holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};
Box design_box(int cx, int cy, int w, int h) {
  return {cx - w / 2 - VIEW_X0, cy - h / 2 - VIEW_Y0, cx + w / 2 - VIEW_X0 - 1, cy + h / 2 - VIEW_Y0 - 1};
}

int gap(std::array<std::uint8_t, 4> a, std::array<std::uint8_t, 4> b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// Pixels that differ clearly between two pictures of the window, outside a box.
struct Changes {
  int count = 0;
  int dark = 0;  // of those, pixels of the fields' near-black text colour
  int x0 = 1 << 30, x1 = -1;
};
Changes changes_outside(const CapturedImage& before, const CapturedImage& after, const Box& box) {
  Changes c;
  for (int y = 0; y < std::min(before.height, after.height); ++y) {
    for (int x = 0; x < std::min(before.width, after.width); ++x) {
      if (box.holds(x, y) || gap(before.pixel(x, y), after.pixel(x, y)) <= 40) continue;
      ++c.count;
      const auto p = after.pixel(x, y);
      if (p[0] < 50 && p[1] < 50 && p[2] < 50) ++c.dark;
      c.x0 = std::min(c.x0, x), c.x1 = std::max(c.x1, x);
    }
  }
  return c;
}

// The leftmost and rightmost columns of a box holding ink: pixels far from the box's corner colour.
std::pair<int, int> ink_columns(const CapturedImage& img, const Box& box) {
  const auto bg = img.pixel(box.x0 + 2, box.y0 + 2);
  int lo = 1 << 30, hi = -1;
  for (int y = box.y0; y <= box.y1; ++y) {
    for (int x = box.x0; x <= box.x1; ++x) {
      if (gap(img.pixel(x, y), bg) > 200) lo = std::min(lo, x), hi = std::max(hi, x);
    }
  }
  return {lo, hi};
}

// How far a box's pixels spread around their mean: a picture (a cover) spreads, a flat fill does not.
double spread(const CapturedImage& img, const Box& box) {
  double sum[3] = {0, 0, 0}, sq = 0;
  int n = 0;
  for (int y = box.y0; y <= box.y1; y += 2) {
    for (int x = box.x0; x <= box.x1; x += 2) {
      const auto p = img.pixel(x, y);
      for (int k = 0; k < 3; ++k) sum[k] += p[k], sq += double(p[k]) * p[k];
      ++n;
    }
  }
  if (n == 0) return 0;
  double mean_sq = 0;
  for (double s : sum) mean_sq += (s / n) * (s / n);
  return std::sqrt(std::max(0.0, sq / n - mean_sq) / 3);
}

struct FieldsWorld : ClientView {
  OwnXServer x_server;  // first: everything after it talks to this server
  morlo::testing::FakeServer server;
  morlo::testing::FakeStore store{server};
  morlo::testing::TempDir home;
  fs::path shots = fs::path(MORLO_TEST_OUTPUT_DIR) / "shell" / "fields";

  FieldsWorld() {
    fs::create_directories(shots);
    server.add_account({.username = "ann", .email = "ann@example.com", .password = "pass1", .display_name = "Ann"});
    d = morlo::testing::open_x_display();
  }
  ~FieldsWorld() {
    if (d) XCloseDisplay(d);
  }
  std::map<std::string, std::string> env() const {
    return {{"LOCALAPPDATA", home.path().string()}, {"MORLO_API_URL", server.base_url()}};
  }
  // Signs ann in with the services on the client's own state folder, as an earlier run would have.
  void sign_in_through_services(const std::string& profile) {
    for (const auto& [k, v] : env()) setenv(k.c_str(), v.c_str(), 1);
    {
      AppServices svc(services::detect_paths(client_program(), {}));
      svc.store.set_profile(profile);
      const OpResult r = svc.accounts.login("ann", "pass1");
      ASSERT_TRUE(r.ok) << r.message;
    }
    for (const auto& [k, v] : env()) unsetenv(k.c_str());
  }
  // Starts the client on a profile (ann signed in to it first when asked) and waits for its window;
  // `win` stays 0 when none came.
  std::unique_ptr<ClientProcess> start(const std::string& profile, bool signed_in) {
    if (signed_in) sign_in_through_services(profile);
    auto client = std::make_unique<ClientProcess>(client_program(), std::vector<std::string>{"--profile", profile},
                                                  env(), home.path() / (profile + ".log"));
    if (client->started()) open_window(profile);
    return client;
  }
  CapturedImage shot(const std::string& name) {
    std::this_thread::sleep_for(400ms);  // the last key's frame is on the screen
    const auto captured = morlo::testing::capture_x11_window(win, CaptureSource::Screen);
    EXPECT_TRUE(captured.ok) << captured.error;
    return keep_picture(shots, name, captured);
  }
};

// Capitals: the letters typed with Shift held.
void type_capitals(Display* d, const std::string& lower) {
  const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
  XTestFakeKeyEvent(d, shift, True, 0);
  type(d, lower);
  XTestFakeKeyEvent(d, shift, False, 0);
  XFlush(d);
}

void quit_with_escape(Display* d, ClientProcess& client) {
  for (int i = 0; i < 4 && !client.wait_for_line("[client] closed", 400ms); ++i) key(d, "Escape");
}

TEST(ClientFieldsEndToEnd, SixtyTypedCharactersStayInsideTheSignInNameBox) {
  FieldsWorld w;
  ASSERT_NE(w.d, nullptr);
  const auto started = w.start("long", false);
  ClientProcess& client = *started;
  ASSERT_NE(w.win, 0u) << client.log();
  // The name box "Rect 66": 432 x 44 at (520, 468).
  const Box name_box = design_box(520, 468, 432, 44);
  w.press(520, 468);
  const CapturedImage before = w.shot("fields_sign_in_empty");
  std::string typed;
  for (int i = 0; i < 30; ++i) typed += i % 2 ? "m" : "w";
  typed += "0123456789abcdefghijklmnopqrst";
  ASSERT_EQ(typed.size(), 60u);
  type(w.d, typed);
  const CapturedImage after = w.shot("fields_sign_in_60_characters");
  ASSERT_GT(after.width, 700);
  const Changes outside = changes_outside(before, after, name_box);
  EXPECT_EQ(outside.count, 0) << outside.dark << " of them in the text colour, columns " << outside.x0 << ".."
                              << outside.x1 << " (the box ends at " << name_box.x1 << ")";
  const auto [lo, hi] = ink_columns(after, {name_box.x0 + 4, name_box.y0 + 4, name_box.x1 - 4, name_box.y1 - 4});
  EXPECT_GT(hi - lo, (name_box.x1 - name_box.x0) * 3 / 4) << "the typed text fills the box";
  // Home brings the beginning of the text into the box, still inside it.
  key(w.d, "Home");
  const CapturedImage home = w.shot("fields_sign_in_60_characters_home");
  EXPECT_EQ(changes_outside(before, home, name_box).count, 0);
  quit_with_escape(w.d, client);
  EXPECT_EQ(client.wait_exit(15s), 0) << client.log();
}

TEST(ClientFieldsEndToEnd, ALongDisplayNameStaysInsideItsProfileField) {
  FieldsWorld w;
  ASSERT_NE(w.d, nullptr);
  const auto started = w.start("name", true);
  ClientProcess& client = *started;
  ASSERT_NE(w.win, 0u) << client.log();
  w.press(1140, 100);  // the Profile tab
  ASSERT_TRUE(client.wait_for_line("[client] click Profile", 10s)) << client.log();
  // The display name box "Prof Display Box": 392 x 40 at (526, 344).
  const Box name_box = design_box(526, 344, 392, 40);
  w.press(700, 344);
  key(w.d, "End");
  for (int i = 0; i < 3; ++i) key(w.d, "BackSpace");  // "Ann" gone
  const CapturedImage before = w.shot("fields_profile_name_empty");
  type_capitals(w.d, std::string(24, 'w'));
  const CapturedImage after = w.shot("fields_profile_name_24_characters");
  const Changes outside = changes_outside(before, after, name_box);
  EXPECT_EQ(outside.count, 0) << outside.dark << " of them in the text colour, columns " << outside.x0 << ".."
                              << outside.x1 << " (the box ends at " << name_box.x1 << ")";
  key(w.d, "Escape");  // the edit is dropped, the account's name comes back
  quit_with_escape(w.d, client);
  EXPECT_EQ(client.wait_exit(15s), 0) << client.log();
}

TEST(ClientFieldsEndToEnd, AClosedChatsDraftTakesNoKeysAndOneEscapeClosesTheWindow) {
  FieldsWorld w;
  ASSERT_NE(w.d, nullptr);
  const auto started = w.start("chat", true);
  ClientProcess& client = *started;
  ASSERT_NE(w.win, 0u) << client.log();
  // The dock's "Chat" (1386, 1012) opens the chat alone; its compose box "Rect 113" is 312 x 84 at
  // (1174, 970), its close button "Rect 116" at (1398, 558).
  const Box draft = design_box(1174, 970, 312, 84);
  const auto open_chat = [&] {
    w.press(1386, 1012);
    ASSERT_TRUE(client.wait_for_line("[client] click Chat 2", 10s)) << client.log();
  };
  open_chat();
  w.press(1174, 970);
  type(w.d, "hi");
  const CapturedImage hi = w.shot("fields_chat_draft_hi");
  const auto [hi_lo, hi_hi] = ink_columns(hi, {draft.x0 + 6, draft.y0 + 6, draft.x1 - 6, draft.y1 - 6});
  ASSERT_GE(hi_hi, hi_lo) << "the draft shows what was typed";
  w.press(1398, 558);
  ASSERT_TRUE(client.wait_for_line("[client] click Rect 116", 10s)) << client.log();
  type(w.d, "zz");
  w.shot("fields_chat_closed_zz_typed");
  open_chat();
  const CapturedImage reopened = w.shot("fields_chat_reopened");
  const auto [lo, hi_x] = ink_columns(reopened, {draft.x0 + 6, draft.y0 + 6, draft.x1 - 6, draft.y1 - 6});
  EXPECT_EQ(lo, hi_lo) << "the draft begins where it did";
  // "hizz" would reach about 16 px further; a caret at the end adds at most a few.
  EXPECT_LE(hi_x, hi_hi + 6) << "the draft took keys while its panel was closed";
  w.press(1398, 558);
  const std::size_t before_escape = client.log().size();
  key(w.d, "Escape");
  EXPECT_TRUE(client.wait_for_line("[client] closed", 15s)) << "one Escape after closing the chat\n"
                                                            << client.log().substr(before_escape);
  EXPECT_EQ(client.wait_exit(15s), 0) << client.log();
}

TEST(ClientFieldsEndToEnd, TheStoreSearchFiltersTheCardsAndSaysWhenNothingMatches) {
  FieldsWorld w;
  ASSERT_NE(w.d, nullptr);
  const auto started = w.start("search", true);
  ClientProcess& client = *started;
  ASSERT_NE(w.win, 0u) << client.log();
  w.press(348, 100);  // the Store tab
  ASSERT_TRUE(client.wait_for_line("[client] click Store", 10s)) << client.log();
  // The covers of the two cards: 620 x 349 at (400, 458) and (1100, 458), inset to stay clear of
  // their frames; the empty state's line across the first card at y 500.
  const Box first_cover = design_box(400, 458, 560, 300), second_cover = design_box(1100, 458, 560, 300);
  const Box no_match_line = design_box(400, 500, 600, 30);
  const CapturedImage all = w.shot("fields_store_all");
  ASSERT_GT(all.width, 700);
  const double cover_spread = std::min(spread(all, first_cover), spread(all, second_cover));
  ASSERT_GT(cover_spread, 12) << "both covers show before a search";

  w.press(1226, 208);  // the search box
  type(w.d, "stak");
  const CapturedImage stak = w.shot("fields_store_stak");
  EXPECT_GT(spread(stak, first_cover), 12) << "3D Stakkor moved into the first place";
  EXPECT_LT(spread(stak, second_cover), cover_spread / 3) << "3D Tavlo's card is still there";

  for (int i = 0; i < 4; ++i) key(w.d, "BackSpace");
  type(w.d, "zzz");
  const CapturedImage none = w.shot("fields_store_zzz");
  EXPECT_LT(spread(none, second_cover), cover_spread / 3);
  const auto [lo, hi] = ink_columns(none, no_match_line);
  EXPECT_GT(hi - lo, 150) << "the line saying nothing matches";

  for (int i = 0; i < 3; ++i) key(w.d, "BackSpace");
  const CapturedImage back = w.shot("fields_store_cleared");
  EXPECT_GT(std::min(spread(back, first_cover), spread(back, second_cover)), 12) << "both cards are back";
  quit_with_escape(w.d, client);
  EXPECT_EQ(client.wait_exit(15s), 0) << client.log();
}

}  // namespace
}  // namespace morlo::shell
