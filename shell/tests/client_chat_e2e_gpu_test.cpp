// Two users chatting through two client programs on one machine, as the fake platform server's
// accounts ann and bob, who are friends on the server only (neither local friends list holds the
// other): the same program folder and user data folder, profiles "a" and "b", both windows on one X
// server (the one driven is raised first). With friends and no chat opened, the chat says how to
// open one; Ann opens the chat, presses Bob's row and sends; Bob's profile holds the message as
// unread, his Chat button carries the badge and his chat shows her bubble. Then the same back.
#include <gtest/gtest.h>

// Before Xlib, whose macros (Status, None) would clash with the fake server's names.
#include "tests/support/fake_server/fake_server.h"
#include "tests/support/fake_server/social_routes.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "common/json.h"
#include "designer/scene/list_layout.h"
#include "screens/chat_ui.h"
#include "screens/chat_view.h"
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
using morlo::testing::FakeAccount;
using namespace test;

// The chat alone ("Chat: Friends Off"): the message area x 1018..1414, y 592..916, the compose box
// at (1174, 970). Beside the friends list ("Chat: Friends On") it stands 416 further left.
constexpr int AREA_X0 = 1018, AREA_X1 = 1414, AREA_Y0 = 592, AREA_Y1 = 916;
constexpr int ON_SHIFT = 416;
// The dock's launchers, the friends list's "Chat" and close buttons, its first row, the chats'
// close buttons.
constexpr std::pair<int, int> DOCK_FRIENDS{1278, 1012}, DOCK_CHAT{1386, 1012}, LIST_CHAT{1358, 546},
    LIST_CLOSE{1408, 546}, LIST_ROW0{1100, 630}, CHAT_CLOSE{1398, 558}, COMPOSE{1174, 970};
// How long a wait for the client may take before the test gives up on it: a guard against a hang on
// a busy machine, not a bound on how fast anything must be.
constexpr auto HANG_GUARD = 30s;
// The unread badge on "Chat 2": 26 x 26 around (1419.5, 998.5).
constexpr int BADGE_X0 = 1408, BADGE_X1 = 1431, BADGE_Y0 = 987, BADGE_Y1 = 1010;

std::array<int, 3> rgb8(const Rgb& c) {
  return {static_cast<int>(c[0] * 255 + 0.5), static_cast<int>(c[1] * 255 + 0.5), static_cast<int>(c[2] * 255 + 0.5)};
}

// Pixels of a design box within `tolerance` of a colour.
int pixels_near(const CapturedImage& img, int x0, int y0, int x1, int y1, const Rgb& colour, int tolerance = 12) {
  const auto want = rgb8(colour);
  int n = 0;
  for (int y = std::max(0, y0 - ClientView::DESIGN_Y0); y <= std::min(img.height - 1, y1 - ClientView::DESIGN_Y0); ++y)
    for (int x = std::max(0, x0 - ClientView::DESIGN_X0); x <= std::min(img.width - 1, x1 - ClientView::DESIGN_X0);
         ++x) {
      const auto p = img.pixel(x, y);
      if (std::abs(p[0] - want[0]) + std::abs(p[1] - want[1]) + std::abs(p[2] - want[2]) <= tolerance) ++n;
    }
  return n;
}

// The first and last columns (design) of a row band holding pixels near a colour; {0, -1} for none.
std::pair<int, int> columns_near(const CapturedImage& img, int x0, int x1, int y0, int y1, const Rgb& colour) {
  int lo = 1 << 30, hi = -1;
  for (int x = x0; x <= x1; ++x)
    if (pixels_near(img, x, y0, x, y1, colour, 40) > 0) lo = std::min(lo, x), hi = std::max(hi, x);
  return hi < 0 ? std::pair{0, -1} : std::pair{lo, hi};
}

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  for (auto until = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < until;) {
    if (condition()) return true;
    std::this_thread::sleep_for(100ms);
  }
  return condition();
}

// One user's window and profile.
struct User : ClientView {
  std::string profile;
  fs::path state_file;
  std::unique_ptr<ClientProcess> client;

  // The window on top and focused (a window takes the focus when it is first shown), with time for
  // the client to draw what the other window covered.
  void raise() {
    XRaiseWindow(d, win);
    XSetInputFocus(d, win, RevertToPointerRoot, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(600ms);
  }
  // A press at a design point, and whether the console then shows the line it should cause.
  bool pressed(std::pair<int, int> at, const std::string& line) {
    press(at.first, at.second);
    return client->wait_for_line(line, HANG_GUARD);
  }
  // Words typed one key each, with a space between them.
  void type_words(const std::vector<std::string>& words) {
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (i) key(d, "space");
      type(d, words[i]);
    }
  }
  // The thread this profile's state file holds for a friend code (null when none).
  Json thread(const std::string& code) const {
    const JsonParse parsed = parse_json(read_text(state_file));
    if (!parsed.ok || !parsed.value.contains("chat_threads")) return Json();
    const Json& threads = parsed.value["chat_threads"];
    return threads.is_object() && threads.contains(code) ? threads[code] : Json();
  }
  bool holds_unread_from(const std::string& code, const std::string& text) const {
    const Json t = thread(code);
    if (!t.is_object() || !t.contains("messages") || !t["messages"].is_array() || t["messages"].empty()) return false;
    const Json& last = t["messages"].back();
    return last.value("from", "") == "other" && last.value("text", "") == text && t.value("unread", 0) >= 1;
  }
};

struct ChatWorld {
  OwnXServer x_server;  // first: everything after it talks to this server
  morlo::testing::FakeServer server;
  morlo::testing::TempDir home;
  fs::path shots = fs::path(MORLO_TEST_OUTPUT_DIR) / "shell" / "chat_server_friends";
  Display* d = nullptr;
  FakeAccount ann, bob;

  ChatWorld() {
    fs::create_directories(shots);
    morlo::testing::install_social_routes(server);
    ann = server.add_account({.username = "ann", .email = "ann@example.com", .password = "pass1", .display_name = "Ann"});
    bob = server.add_account({.username = "bob", .email = "bob@example.com", .password = "pass2", .display_name = "Bob"});
    const auto entry = [](const FakeAccount& a) {
      return Json{{"username", a.username}, {"display_name", a.display_name}, {"friend_code", a.friend_code}};
    };
    morlo::testing::set_server_friends(server, "ann", Json::array({entry(bob)}));
    morlo::testing::set_server_friends(server, "bob", Json::array({entry(ann)}));
    d = morlo::testing::open_x_display();
  }
  ~ChatWorld() {
    if (d) XCloseDisplay(d);
  }
  std::map<std::string, std::string> env() const {
    return {{"LOCALAPPDATA", home.path().string()}, {"MORLO_API_URL", server.base_url()}};
  }
  // Signs the account in on the profile with the services, as an earlier run of the client would
  // have, then starts the client on it and waits for its window.
  void start(User& user, const std::string& profile, const std::string& username, const std::string& password) {
    user.d = d;
    user.profile = profile;
    for (const auto& [k, v] : env()) setenv(k.c_str(), v.c_str(), 1);
    {
      AppServices svc(services::detect_paths(client_program(), {}));
      user.state_file = svc.store.set_profile(profile);
      const OpResult r = svc.accounts.login(username, password);
      ASSERT_TRUE(r.ok) << r.message;
      ASSERT_TRUE(svc.store.load()["friends_list"].empty()) << "the friendship must be the server's alone";
    }
    for (const auto& [k, v] : env()) unsetenv(k.c_str());
    user.client = std::make_unique<ClientProcess>(client_program(), std::vector<std::string>{"--profile", profile},
                                                  env(), home.path() / (profile + ".log"));
    ASSERT_TRUE(user.client->started());
    ASSERT_TRUE(user.open_window(profile)) << user.client->log();
  }
  CapturedImage shot(User& user, const std::string& name, const std::function<bool(const CapturedImage&)>& shown) {
    return keep_picture(shots, name, wait_for_picture(user.win, shown, HANG_GUARD));
  }
};

// A left-side ("other") bubble in the message area, as the chat draws a received message.
int other_bubble_pixels(const CapturedImage& img, int shift = 0) {
  return pixels_near(img, AREA_X0 - shift, AREA_Y0, (AREA_X0 + AREA_X1) / 2 - shift, AREA_Y1, screens::BUBBLE_OTHER, 6);
}

int badge_pixels(const CapturedImage& img) {
  return pixels_near(img, BADGE_X0, BADGE_Y0, BADGE_X1, BADGE_Y1, screens::BADGE_GREEN, 30);
}

// Types the words into the open chat's compose box at `compose` and sends them with Enter; the
// recipient's profile then holds them as unread from the sender's code.
void send_words(ChatWorld& w, User& from, std::pair<int, int> compose, const std::vector<std::string>& words, const User& to,
          const std::string& from_code, const std::string& shot) {
  from.press(compose.first, compose.second);
  from.type_words(words);
  key(from.d, "Return");
  w.shot(from, shot, [](const CapturedImage&) { return true; });
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  ASSERT_TRUE(wait_until([&] { return to.holds_unread_from(from_code, text); }, HANG_GUARD))
      << to.profile << "'s profile holds no unread \"" << text << "\" from " << from_code << ": "
      << to.thread(from_code).dump() << "\n"
      << from.client->log();
}

// The user's window with the chat closed carries the unread badge; the dock's Chat opens the chat
// with the sender, whose bubble shows, and the badge goes.
void expect_badge_then_bubble(ChatWorld& w, User& user, const std::string& badge_shot, const std::string& chat_shot) {
  user.raise();
  const CapturedImage badge = w.shot(user, badge_shot, [](const CapturedImage& img) { return badge_pixels(img) > 60; });
  EXPECT_GT(badge_pixels(badge), 60) << "no unread badge on the Chat button of " << user.profile;
  ASSERT_TRUE(user.pressed(DOCK_CHAT, "[client] click Chat 2")) << user.client->log();
  const CapturedImage chat =
      w.shot(user, chat_shot, [](const CapturedImage& img) { return other_bubble_pixels(img) > 500; });
  EXPECT_GT(other_bubble_pixels(chat), 500) << "the chat of " << user.profile << " shows no bubble from the sender";
  EXPECT_EQ(badge_pixels(chat), 0) << "the badge stays while the chat is open";
}

void quit(User& user) {
  user.raise();
  pointer(user.d, user.wx + 700, user.wy + 500);
  for (int i = 0; i < 6 && !user.client->wait_for_line("[client] closed", 400ms); ++i) key(user.d, "Escape");
  EXPECT_EQ(user.client->wait_exit(HANG_GUARD), 0) << user.client->log();
}

TEST(ClientChatEndToEnd, FriendsOnTheServerChatBothWaysBetweenTwoClients) {
  ChatWorld w;
  ASSERT_NE(w.d, nullptr);
  User a, b;
  ASSERT_NO_FATAL_FAILURE(w.start(a, "a", "ann", "pass1"));
  ASSERT_NO_FATAL_FAILURE(w.start(b, "b", "bob", "pass2"));

  // Ann's chat with a friend on the list and no chat opened yet says how to open one.
  a.raise();
  ASSERT_TRUE(a.pressed(DOCK_CHAT, "[client] click Chat 2")) << a.client->log();
  const std::string pick(screens::CHAT_PICK_FRIEND_LINE);
  const double pick_w = scene::measure_text_width(pick, "arial", screens::CHAT_EMPTY_FONT);
  const int mid_y = (AREA_Y0 + AREA_Y1) / 2;
  const auto pick_span = [&](const CapturedImage& img) {
    return columns_near(img, AREA_X0, AREA_X1, mid_y - 8, mid_y + 8, screens::CHAT_EMPTY_INK);
  };
  const CapturedImage empty = w.shot(a, "1_ann_chat_no_thread", [&](const CapturedImage& img) {
    const auto [lo, hi] = pick_span(img);
    return hi >= lo && std::abs((hi - lo) - pick_w) <= 10;
  });
  const auto [lo, hi] = pick_span(empty);
  EXPECT_NEAR(hi - lo, pick_w, 10) << "the chat does not say \"" << pick << "\"";
  ASSERT_TRUE(a.pressed(CHAT_CLOSE, "[client] click Rect 116")) << a.client->log();

  // Friends, the list's Chat, Bob's row: the chat with Bob beside the list.
  ASSERT_TRUE(a.pressed(DOCK_FRIENDS, "[client] click Friends List")) << a.client->log();
  ASSERT_TRUE(a.pressed(LIST_CHAT, "[client] click Chat 4")) << a.client->log();
  ASSERT_TRUE(a.pressed(LIST_ROW0, "[chat] open Bob")) << a.client->log();
  ASSERT_NO_FATAL_FAILURE(send_words(w, a, {COMPOSE.first - ON_SHIFT, COMPOSE.second}, {"hello", "good", "game"},
                                     b, w.ann.friend_code, "2_ann_sent"));

  // Bob's closed chat: the badge on its button; opened: Ann's bubble.
  ASSERT_NO_FATAL_FAILURE(expect_badge_then_bubble(w, b, "3_bob_badge", "4_bob_chat_with_ann"));

  // Ann closes her chat and the list; Bob answers.
  a.raise();
  ASSERT_TRUE(a.pressed({CHAT_CLOSE.first - ON_SHIFT, CHAT_CLOSE.second}, "[client] click Rect 128")) << a.client->log();
  ASSERT_TRUE(a.pressed(LIST_CLOSE, "[client] click Rect 132")) << a.client->log();
  b.raise();
  ASSERT_NO_FATAL_FAILURE(send_words(w, b, COMPOSE, {"gg", "wp"}, a, w.bob.friend_code, "5_bob_sent"));

  ASSERT_NO_FATAL_FAILURE(expect_badge_then_bubble(w, a, "6_ann_badge", "7_ann_chat_with_bob"));

  quit(a);
  quit(b);
}

}  // namespace
}  // namespace morlo::shell
