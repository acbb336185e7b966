// The main loop against a scripted window and recording screen slots: the press chain and its
// dispatch rows, the window's own move and resize, keys, characters, the wheel and F5.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "screens/text_input.h"
#include "shell/runtime/dropdowns.h"
#include "shell/runtime/hit_test.h"
#include "shell/tests/loop_fakes.h"

namespace morlo::shell {
namespace {

using runtime::PlayProject;
using test::FakeFrame;
using test::FakeWindow;

// A purchase screen that records what the loop asked of it.
struct RecordingPurchase : runtime::PurchaseSlot {
  // Calls are kept in the order they came, so a test can check who was asked first and not only
  // who was asked.
  std::vector<std::string> log;
  // These flags are raised by the tests after start, so the first turn runs with nothing open. The
  // flag confirm_up both reports the confirmation as active and decides whether it takes a click.
  bool form_open = false, confirm_up = false, modal = false;
  std::string form_return, source;
  void apply_store_prices(PlayProject&) override {}
  void apply_owned_purchase_buttons(PlayProject&) override {}
  void apply_library_owned(PlayProject&) override {}
  void apply_confirm_overlay(PlayProject&) override {}
  std::vector<runtime::EditorObject*> collect_confirm_objects(PlayProject&) override { return {}; }
  std::optional<bool> is_purchase_confirm_object(const runtime::EditorObject&) override { return std::nullopt; }
  bool purchase_confirm_active(PlayProject&) override { return confirm_up; }
  // Notes the call before answering, so the log shows that it was asked even when it declines. A
  // count of zero therefore means that an earlier taker stopped the press.
  bool handle_purchase_confirm_click(PlayProject&, double, double) override {
    log.push_back("confirm_click");
    return confirm_up;
  }
  void close_purchase_confirm(PlayProject&) override {}
  bool launch_confirm_pending() override { return false; }
  void set_pending_purchase(std::string_view) override {}
  void close_modal(PlayProject&) override {
    log.push_back("close_modal");
    modal = false;
  }
  void tick_checkout(PlayProject&) override {}
  std::optional<std::string> play_game_at_point(PlayProject&, double, double) override { return std::nullopt; }
  bool payform_active() override { return form_open; }
  bool payform_handle_scene_button(std::string_view name) override {
    log.push_back("form_button:" + std::string(name));
    return true;
  }
  std::string payform_return_condition() override { return form_return; }
  void payform_apply(PlayProject&, std::string_view base) override { log.push_back("form_apply:" + std::string(base)); }
  // Only notes the answer and leaves confirm_up raised. A test that wants the confirmation gone
  // has to lower the flag itself.
  void confirm_choose_no(PlayProject&) override { log.push_back("choose_no"); }
  bool modal_open() override { return modal; }
  std::string modal_source() override { return source; }
  void payform_close() override { form_open = false; }
};

// Runs the loop on the played project from load_played_project with a fake window and frame. A
// test puts its screens into slots and its functions into services, calls start, and then drives
// the loop by turns, queued window events or direct calls.
struct LoopFixture : ::testing::Test {
  runtime::ClientContext context;
  runtime::ScreenSlots slots;
  RecordingPurchase purchase;
  FakeWindow window;
  FakeFrame frame;
  std::vector<std::string> console;
  std::unique_ptr<ClientLoop> loop;
  LoopServices services;

  void SetUp() override {
    context.console = [this](std::string_view l) { console.emplace_back(l); };
    context.slots = &slots;
    context.services.is_logged_in = [] { return true; };  // the pages behind the sign-in
  }
  // Services are handed over here, so they must be filled in before. The first turn runs with the
  // mouse up, which makes a later button press a new one.
  void start() {
    loop = std::make_unique<ClientLoop>(window, frame, context, test::load_played_project(context), services);
    window.loop = loop.get();
    loop->turn();
  }
  // Window pixels of a design point (the view starts at 50, 60 and is drawn 1:1).
  void point_at(double sx, double sy) {
    // With the view at 50, 60 and a 1400 x 1000 window, design point 348, 100 becomes (348 - 50) *
    // 1400 / 1400 = 298 and 100 - 60 = 40. The view is read from the loaded project, so start must
    // come first.
    window.mx = (sx - loop->project().view.x0) * window.w / loop->project().view.w;
    window.my = (sy - loop->project().view.y0) * window.h / loop->project().view.h;
  }
  // A press needs its own turn, and so does the release; setting both before one turn would show
  // the loop no change. The cursor stays where point_at left it, so a second click hits the same
  // place.
  void click() {
    window.down = true;
    loop->turn();
    window.down = false;
    loop->turn();
  }
  // Turns until the background sign-in has ended; the count (a minute of turns) is only a hang guard.
  void turn_until_signed_in() {
    // The limit is 12000 turns of 5 ms, one minute. Turning is part of the wait, since the outcome
    // of the sign-in is taken up by the loop's turns. If the limit runs out this simply returns,
    // and the checks that follow fail.
    for (int i = 0; i < 12000 && loop->auth_pending(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      loop->turn();
    }
  }
  bool printed(std::string_view line) const { return std::find(console.begin(), console.end(), line) != console.end(); }
  bool active(std::string_view cond) {
    auto names = loop->project().model->active_condition_names();
    return std::find(names.begin(), names.end(), cond) != names.end();
  }
};

TEST_F(LoopFixture, TabPressSwitchesPageAndCloseButtonClosesWindow) {
  start();
  point_at(348, 100);  // the Store tab, inside the title band: the hitbox wins over the move band
  click();
  EXPECT_TRUE(active("Store"));
  EXPECT_TRUE(printed("[client] click Store"));
  EXPECT_FALSE(loop->state().dragging);
  // 260 is the fake window's starting position, so the press on the tab did not move the window.
  EXPECT_EQ(window.x, 260);
  point_at(1410, 100);  // "Rect 59"
  click();
  EXPECT_TRUE(window.closing);
  // One turn in start and two in each of the two clicks make five, and each must have rendered,
  // including those of the click that closes the window.
  EXPECT_GE(frame.renders, 5);
}

TEST_F(LoopFixture, PaymentFormTakesEmptySpaceFirst) {
  slots.purchase = &purchase;
  start();
  purchase.form_open = true;
  purchase.form_return = "Store";
  purchase.confirm_up = true;  // later takers are never asked
  point_at(700, 700);
  click();
  // Stops the test here if nothing was recorded, because front() on an empty vector is undefined.
  ASSERT_FALSE(purchase.log.empty());
  // The form's first recorded call is being applied over its return page, so a press on empty
  // space leaves it standing on Store.
  EXPECT_EQ(purchase.log.front(), "form_apply:Store");
  EXPECT_EQ(std::count(purchase.log.begin(), purchase.log.end(), "confirm_click"), 0);
  // The form closed by its own button: back to its return page.
  purchase.log.clear();
  // With the form gone the same press at 700, 700 reaches the confirmation. This shows that the
  // open form was what held it back before.
  purchase.form_open = false;
  purchase.confirm_up = true;
  click();
  EXPECT_EQ(purchase.log.front(), "confirm_click");
}

TEST_F(LoopFixture, KeysEscapeAndConfirmation) {
  slots.purchase = &purchase;
  start();
  purchase.confirm_up = true;
  // Queued events run inside the next turn, as window callbacks do during a poll. The confirmation
  // must turn the Escape into a single "no", and the letter after it must neither answer again nor
  // close the window.
  window.events.push_back([](ClientLoop& l) { l.on_key(GLFW_KEY_ESCAPE, GLFW_PRESS, 0); });
  window.events.push_back([](ClientLoop& l) { l.on_char('a'); });
  loop->turn();
  EXPECT_EQ(std::count(purchase.log.begin(), purchase.log.end(), "choose_no"), 1);
  EXPECT_FALSE(window.closing);
  // The recording screen does not close its confirmation when "no" is chosen, so it is lowered by
  // hand before the menu takes its turn at Escape.
  purchase.confirm_up = false;
  purchase.modal = true;
  window.events.push_back([](ClientLoop& l) { l.on_key(GLFW_KEY_ESCAPE, GLFW_PRESS, 0); });
  loop->turn();
  EXPECT_FALSE(window.closing);
  EXPECT_TRUE(active("Store"));
  // The release of a key must do nothing. Otherwise the Escape that just shut the menu would close
  // the window when the key comes up.
  window.events.push_back([](ClientLoop& l) { l.on_key(GLFW_KEY_ESCAPE, GLFW_RELEASE, 0); });
  loop->turn();
  EXPECT_FALSE(window.closing);
  // Confirmation and menu are both gone now, so no one is left to take the key and this press
  // closes the window.
  window.events.push_back([](ClientLoop& l) { l.on_key(GLFW_KEY_ESCAPE, GLFW_PRESS, 0); });
  loop->turn();
  EXPECT_TRUE(window.closing);
}

TEST_F(LoopFixture, EscapeOverTheProfilePaymentMenuClosesTheWindow) {
  slots.purchase = &purchase;
  start();
  purchase.modal = true;
  // The source makes the difference from the test above. A menu that belongs to the Profile page
  // is not something Escape can leave, so the key goes through to the window and close_modal is
  // never called.
  purchase.source = "profile";
  window.events.push_back([](ClientLoop& l) { l.on_key(GLFW_KEY_ESCAPE, GLFW_PRESS, 0); });
  loop->turn();
  EXPECT_TRUE(window.closing);
  EXPECT_EQ(std::count(purchase.log.begin(), purchase.log.end(), "close_modal"), 0);
}

TEST_F(LoopFixture, F5ReloadsOrKeepsTheProject) {
  int reloads = 0;
  services.reload = [&]() -> std::unique_ptr<PlayProject> {
    // The first reload succeeds and the second throws, so one function covers both outcomes.
    if (++reloads == 2) throw std::runtime_error("bad json");
    return test::load_played_project(context);
  };
  start();
  // Kept only to compare addresses. The project behind it may be gone after the reload, so it must
  // not be read through this pointer.
  const PlayProject* first = &loop->project();
  const auto gen = loop->project_generation();
  const int shapes = window.shapes;
  window.events.push_back([](ClientLoop& l) { l.on_key(GLFW_KEY_F5, GLFW_PRESS, 0); });
  loop->turn();
  EXPECT_TRUE(printed("[client] Reloaded client_ui.json"));
  EXPECT_NE(loop->project_generation(), gen);
  EXPECT_EQ(window.shapes, shapes + 1);  // the new project is shaped again
  const PlayProject* second = &loop->project();
  EXPECT_NE(second, first);
  window.events.push_back([](ClientLoop& l) { l.on_key(GLFW_KEY_F5, GLFW_PRESS, 0); });
  loop->turn();
  EXPECT_TRUE(printed("[client] Reload failed: bad json"));
  // A failed load must leave the running project in place, which means the old one may be given up
  // only once the new one has loaded.
  EXPECT_EQ(&loop->project(), second);
}

TEST_F(LoopFixture, CallbackFailureLeavesTheTurn) {
  start();
  // An error thrown while events are handled must come out of turn() to its caller. The next turn
  // then has to run normally, so neither the event nor the error may be kept.
  window.events.push_back([](ClientLoop&) { throw std::runtime_error("in callback"); });
  EXPECT_THROW(loop->turn(), std::runtime_error);
  EXPECT_NO_THROW(loop->turn());
}

// One resize or move drag: press at a window point, then move the cursor by (dx, dy).
struct DragCase {
  const char* what;
  // The press point is in window pixels, unlike the design points of point_at. In a 1400 x 1000
  // window, 1398 lies on the right edge, 2 on the left edge, and 700, 4 in the band that moves the
  // window.
  double px, py, dx, dy;
  // The window starts at 260, 40 with 1400 x 1000. Dragging the left edge by 100 gives x 360 and
  // width 1300, so the right edge stays at 1660, and height 1300 / 1.4 = 928.6 becomes 929. The
  // floor case would be 100 wide but stops at 480, with height 343. Sizes are rounded, while a
  // move drops the fraction: 260 + 30.7 gives 290 and 40 - 10.2 gives 29.
  int x, y, w, h;  // the window afterwards
};
class WindowDrag : public LoopFixture, public ::testing::WithParamInterface<DragCase> {};
TEST_P(WindowDrag, KeepsAspectAndEdges) {
  const DragCase c = GetParam();
  start();
  window.mx = c.px;
  window.my = c.py;
  window.down = true;
  // This turn starts the drag at the press point. The cursor may move only afterwards, because the
  // drag is measured from there.
  loop->turn();
  window.mx += c.dx;
  window.my += c.dy;
  loop->turn();
  EXPECT_EQ(window.x, c.x) << c.what;
  EXPECT_EQ(window.y, c.y) << c.what;
  EXPECT_EQ(window.w, c.w) << c.what;
  EXPECT_EQ(window.h, c.h) << c.what;
}
INSTANTIATE_TEST_SUITE_P(
    Drags, WindowDrag,
    ::testing::Values(DragCase{"left edge keeps the right edge", 2, 500, 100, 3, 360, 40, 1300, 929},
                      DragCase{"corner mostly sideways: width leads", 1398, 998, 70, 10, 260, 40, 1470, 1050},
                      DragCase{"floor", 1398, 500, -1300, 0, 260, 40, 480, 343},
                      DragCase{"under half a pixel", 1398, 500, 0.4, 0.3, 260, 40, 1400, 1000},
                      DragCase{"move from half a pixel", 700, 4, 0.5, 0, 260, 40, 1400, 1000},
                      DragCase{"move", 700, 4, 30.7, -10.2, 290, 29, 1400, 1000}));

TEST_F(LoopFixture, HeldButtonStartsNothingNew) {
  start();
  window.mx = 1398;
  window.my = 500;
  window.down = true;
  // The button stays down over five turns with the cursor still. The resize must go on without
  // being started anew and without changing the size, and only the release ends it.
  for (int i = 0; i < 5; ++i) loop->turn();
  EXPECT_TRUE(loop->state().resizing);
  EXPECT_EQ(window.w, 1400);
  window.down = false;
  loop->turn();
  EXPECT_FALSE(loop->state().resizing);
}

TEST_F(LoopFixture, CharactersBelowSpaceAndDeleteAreDropped) {
  struct Fields : runtime::TextFieldsSlot {
    std::vector<std::string> keys;
    std::string field_value(std::string_view) override { return {}; }
    void clear_value(std::string_view) override {}
    void clear_all_values() override {}
    void clear_focus() override {}
    void sync_from_session() override {}
    bool focus_object(std::string_view, std::optional<double>) override { return false; }
    void draw(engine::DrawApi&, PlayProject&) override {}
    bool chat_draft_drag() override { return false; }
    // Receives typed characters as UTF-8 text and special keys by name, in one list, so the test
    // can check both kinds and their order together.
    bool handle_key(std::string_view k) override {
      keys.emplace_back(k);
      return true;
    }
  } fields;
  slots.text_fields = &fields;
  start();
  // 10 and 31 lie below the space and 127 is delete, so all three are dropped. 0xE9 is passed on
  // as the two bytes C3 A9. 0xD800 is a surrogate, which has no valid UTF-8 form, and must not
  // arrive either.
  for (unsigned cp : {10u, 31u, 127u, unsigned('x'), 0xE9u, 0xD800u}) {
    window.events.push_back([cp](ClientLoop& l) { l.on_char(cp); });
  }
  // The keypad's Enter must reach the field under the same name as the main one. The Up key after
  // it has no name for the field and leaves no entry.
  window.events.push_back([](ClientLoop& l) { l.on_key(GLFW_KEY_KP_ENTER, GLFW_PRESS, 0); });
  window.events.push_back([](ClientLoop& l) { l.on_key(GLFW_KEY_UP, GLFW_PRESS, 0); });
  loop->turn();
  EXPECT_EQ(fields.keys, (std::vector<std::string>{"x", "\xC3\xA9", "ENTER"}));
  EXPECT_FALSE(window.closing);
}

}  // namespace
}  // namespace morlo::shell

namespace morlo::shell {
namespace {

// Keeps only the latest message, and clearing empties it. A test reads it after the action to see
// what the user would be told.
struct RecordingFormError : runtime::FormErrorSlot {
  std::string error;
  void set_form_error(std::string_view m) override { error = m; }
  void clear_form_error() override { error.clear(); }
  void draw_form_error(engine::DrawApi&, PlayProject&) override {}
  void ensure_input_hitboxes(PlayProject&) override {}
  bool is_input_object(std::string_view) override { return false; }
  std::optional<std::string> field_at_point(PlayProject&, double, double) override { return std::nullopt; }
  bool try_profile_click_outside(PlayProject&, double, double) override { return false; }
  bool profile_edit_pending() override { return false; }
};

struct SignOutCase {
  bool fails;
  const char* page_after;
};
class SignOut : public LoopFixture, public ::testing::WithParamInterface<SignOutCase> {};
TEST_P(SignOut, LeavesThePageOnlyWhenSignedOut) {
  RecordingFormError form;
  slots.form_error = &form;
  const bool fails = GetParam().fails;
  // Signing out reports failure by throwing, as it has no return value. The text of the exception
  // ends up in both the form error and the console.
  context.services.logout = [fails] {
    if (fails) throw std::runtime_error("server said no");
  };
  start();
  const std::vector<std::string> settings{"Settings"};
  // Opens Settings directly instead of clicking through to it. It has to happen before the hitbox
  // check below, which depends on what is visible.
  loop->project().model->set_active_conditions(settings);
  runtime::EditorObject* button = loop->project().find("Settings Log Out");
  ASSERT_NE(button, nullptr);
  const double sx = (button->rect_x0 + button->rect_x1) / 2, sy = (button->rect_y0 + button->rect_y1) / 2;
  // Makes sure that the button's centre really hits the button. If something lay over it, the
  // click would test another object.
  ASSERT_EQ(runtime::hitbox_at(loop->project(), context, sx, sy), button);
  point_at(sx, sy);
  click();
  EXPECT_TRUE(active(GetParam().page_after));
  if (fails) {
    EXPECT_EQ(form.error, "Logout failed: server said no");
    EXPECT_TRUE(printed("[client] Logout failed: server said no"));
  } else {
    EXPECT_TRUE(printed("[client] Logged out"));
  }
}
INSTANTIATE_TEST_SUITE_P(Outcomes, SignOut,
                         ::testing::Values(SignOutCase{false, "Login"}, SignOutCase{true, "Settings"}));

TEST_F(LoopFixture, SignInRunsOffTheLoopAndOpensProfileWithTheDock) {
  RecordingFormError form;
  slots.form_error = &form;
  // The login waits on this promise, so the test decides when the answer comes. The future is
  // shared because std::function needs a copyable callable, and a plain future cannot be copied.
  std::promise<void> answer;
  std::shared_future<void> gate = answer.get_future().share();
  std::atomic<int> calls = 0;
  context.services.login = [&, gate](std::string_view, std::string_view) {
    // Runs on another thread while the test goes on turning, hence the atomic counter. Counting
    // before the wait also catches a second call that would still be blocked.
    ++calls;
    gate.wait();
    return OpResult{true, ""};
  };
  start();
  loop->submit_auth("Login 4");
  loop->submit_auth("Login 4");  // ignored while the first runs
  for (int i = 0; i < 3; ++i) loop->turn();  // the loop goes on meanwhile
  EXPECT_TRUE(loop->auth_pending());
  // Must come before the waiting loop below, since the login cannot end without it and the sign-in
  // would stay pending until the guard runs out.
  answer.set_value();
  turn_until_signed_in();
  EXPECT_EQ(calls.load(), 1);
  EXPECT_TRUE(printed("[client] Login 4: Signed in"));
  EXPECT_TRUE(active("Profile"));
  // The dock appears in its closed-chat form together with the Profile page, so both conditions
  // must be active after one sign-in.
  EXPECT_TRUE(active("Friends, Chat closed"));
}

TEST_F(LoopFixture, FailedSignInBecomesTheFormError) {
  RecordingFormError form;
  slots.form_error = &form;
  context.services.login = [](std::string_view, std::string_view) { return OpResult{false, "wrong password"}; };
  start();
  loop->submit_auth("Login 4");
  turn_until_signed_in();
  // The message reaches the form unchanged, without the prefix that a failed logout gets.
  EXPECT_EQ(form.error, "wrong password");
  EXPECT_FALSE(active("Profile"));
}

}  // namespace
}  // namespace morlo::shell

namespace morlo::shell {
namespace {

TEST_F(LoopFixture, ResolutionRowKeepsTheViewAspect) {
  start();
  runtime::apply_resolution_choice(context, "1920x1080");
  // The choice is only noted by the row and takes effect here. Just its width is used: 1920 * 1000
  // / 1400 = 1371.4, so the height becomes 1371 and not the 1080 of the label.
  loop->apply_pending_resolution();
  EXPECT_EQ(window.w, 1920);
  EXPECT_EQ(window.h, 1371);
  // The remembered shape belonged to the old size, so it has to be forgotten along with it.
  EXPECT_FALSE(loop->state().last_shape_key.has_value());
}

// Wheel takers that record who was offered the event and answer as scripted.
struct WheelChat : runtime::ChatSlot {
  // The three wheel takers write to the same log, which is what makes their order visible. The
  // pointer has no initial value and must be set before the first scroll.
  std::vector<std::string>* log;
  bool takes = false;
  void apply(PlayProject&) override {}
  void draw(engine::DrawApi&, PlayProject&) override {}
  bool handle_click(PlayProject&, double, double) override { return false; }
  bool handle_wheel(PlayProject&, double, double, double) override {
    log->push_back("chat");
    return takes;
  }
};
struct WheelFriends : runtime::FriendsSlot {
  std::vector<std::string>* log;
  void apply(PlayProject&) override {}
  bool handle_click(PlayProject&, double, double) override { return false; }
  void draw_friends_status(engine::DrawApi&, PlayProject&) override {}
  void draw_delete_confirm(engine::DrawApi&, PlayProject&) override {}
  void draw_incoming_request(engine::DrawApi&, PlayProject&) override {}
  bool handle_delete_confirm_click(PlayProject&, double, double) override { return false; }
  bool handle_incoming_request_click(PlayProject&, double, double) override { return false; }
  bool handle_wheel(PlayProject&, double, double, double) override {
    log->push_back("friends");
    return true;  // its answer never stops the routing
  }
};
struct WheelEvents : runtime::EventsSlot {
  std::vector<std::string>* log;
  void prepare(PlayProject&) override {}
  void draw(engine::DrawApi&, PlayProject&) override {}
  bool events_sure_active(PlayProject&) override { return false; }
  bool handle_click(PlayProject&, double, double) override { return false; }
  void apply_conditions(PlayProject&) override {}
  std::string cover_product() override { return {}; }
  // Last in the chain and without an answer to give. The offset goes into the entry as a whole
  // number, which shows that it arrives with its sign and size unchanged.
  void handle_wheel(PlayProject&, double, double, double yoff) override {
    log->push_back("events " + std::to_string(int(yoff)));
  }
};

TEST_F(LoopFixture, WheelGoesChatThenFriendsThenEvents) {
  std::vector<std::string> log;
  WheelChat chat;
  WheelFriends friends;
  WheelEvents events;
  chat.log = friends.log = events.log = &log;
  slots.chat = &chat;
  slots.friends = &friends;
  slots.events = &events;
  start();
  loop->on_scroll(0, -2);
  EXPECT_EQ(log, (std::vector<std::string>{"chat", "friends", "events -2"}));
  log.clear();
  // Once the chat takes the wheel neither of the others may be asked, so one scroll never moves
  // two lists.
  chat.takes = true;
  loop->on_scroll(0, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"chat"}));
}

}  // namespace
}  // namespace morlo::shell

namespace morlo::shell {
namespace {

// The heartbeat and the update check block on the network: the turn never waits for them, and a
// second is never started while one runs.
TEST_F(LoopFixture, NetworkServicesRunOffTheTurnOneAtATime) {
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::atomic<int> beats = 0, checks = 0;
  std::atomic<int> ended = 0;
  // Each call waits to be released; a turn that waited for one would go on only after the hang
  // guard, with the call ended.
  services.heartbeat = [&, gate] {
    ++beats;
    // The limit keeps a turn that wrongly waits from hanging the test forever. Such a turn would
    // raise the ended counter by the time it went on, and the check after the five turns would see
    // it.
    gate.wait_for(std::chrono::seconds(60));
    ++ended;
  };
  services.update_check = [&, gate] {
    ++checks;
    gate.wait_for(std::chrono::seconds(60));
    ++ended;
  };
  start();
  for (int i = 0; i < 5; ++i) loop->turn();
  EXPECT_EQ(ended.load(), 0) << "a turn waited for a network call";
  // Lets the workers finish before the loop is destroyed. The other way round, the destruction
  // would wait for calls that are still held back.
  release.set_value();
  loop.reset();  // waits for the workers
  // Read after the workers have ended, so the count is final: five further turns started no second
  // call while the first was running.
  EXPECT_EQ(beats.load(), 1);
  EXPECT_EQ(checks.load(), 1);
}

}  // namespace
}  // namespace morlo::shell

namespace morlo::shell {
namespace {

struct KeyFields : runtime::TextFieldsSlot {
  std::vector<std::string> keys;
  // Stands for the button that Enter would press in the focused form. The test sets it by hand,
  // because handle_key here only records.
  std::optional<std::string> submit;
  bool moves_focus = false;
  std::string field_value(std::string_view) override { return {}; }
  void clear_value(std::string_view) override {}
  void clear_all_values() override {}
  void clear_focus() override {}
  void sync_from_session() override {}
  bool focus_object(std::string_view, std::optional<double>) override { return false; }
  void draw(engine::DrawApi&, PlayProject&) override {}
  bool chat_draft_drag() override { return false; }
  bool focus_next(PlayProject&, bool reverse) override {
    keys.push_back(reverse ? "focus_prev" : "focus_next");
    return moves_focus;
  }
  bool handle_key(std::string_view k) override {
    keys.emplace_back(k);
    return true;
  }
  // Hands the name over and empties it in one step, so one Enter cannot sign in twice.
  std::optional<std::string> take_auth_submit() override { return std::exchange(submit, std::nullopt); }
};

TEST_F(LoopFixture, FocusedFieldTakesEscapeTabAndEnterSubmits) {
  KeyFields fields;
  slots.text_fields = &fields;
  std::atomic<int> logins = 0;
  context.services.login = [&](std::string_view, std::string_view) {
    ++logins;
    return OpResult{false, "nope"};
  };
  start();
  fields.moves_focus = true;
  // Shift with Tab asks for the previous field. As the focus moves, the key is used up and no Tab
  // entry may reach handle_key, which the exact list below confirms.
  loop->on_key(GLFW_KEY_TAB, GLFW_PRESS, GLFW_MOD_SHIFT);
  loop->on_key(GLFW_KEY_ESCAPE, GLFW_PRESS, 0);
  EXPECT_FALSE(window.closing);  // the field used it
  fields.submit = "Login 4";
  loop->on_key(GLFW_KEY_ENTER, GLFW_PRESS, 0);
  turn_until_signed_in();
  EXPECT_EQ(fields.keys, (std::vector<std::string>{"focus_prev", "ESCAPE", "ENTER"}));
  EXPECT_EQ(logins.load(), 1);  // Enter signs in as the button does
  EXPECT_TRUE(printed("[client] Login 4: nope"));
}

// An unchanged frame presents nothing and the loop sleeps until input or the idle wait; a changed
// frame is followed by a wait no longer than one refresh (60 Hz here), and input taken in a sleep
// reaches its handler before the next turn draws.
TEST_F(LoopFixture, IdleTurnsSleepAndChangingFramesKeepToTheRefresh) {
  start();
  loop->set_pacing({.idle_wait = 0.25});
  int turns = 0;
  // Called by the fake window at each sleep. It ends run() at the sixth one, so exactly six waits
  // are recorded.
  window.on_wait = [&](FakeWindow& w) {
    if (++turns == 6) w.closing = true;
  };
  frame.presents = false;  // the screen already shows this frame
  EXPECT_EQ(loop->run(), std::nullopt);
  ASSERT_EQ(window.waits.size(), 6u);
  for (double wait : window.waits) EXPECT_DOUBLE_EQ(wait, 0.25);

  // The first run left the window closing and the counter at six. Both must be reset, or the
  // second run would end at once or never reach its own sixth sleep.
  window.waits.clear();
  window.closing = false;
  turns = 0;
  frame.presents = true;
  const int renders_before = frame.renders;
  loop->run();
  ASSERT_FALSE(window.waits.empty());
  for (double wait : window.waits) {
    // A wait of zero would make the loop spin without rest, and one above 1/60 s, about 16.7 ms,
    // would miss a refresh while the picture is changing.
    EXPECT_GT(wait, 0.0);
    EXPECT_LE(wait, 1.0 / 60.0);
  }
  EXPECT_GT(frame.renders, renders_before);
  EXPECT_TRUE(loop->last_turn_presented());
}

TEST_F(LoopFixture, KeyTakenWhileIdleIsHandledBeforeTheNextFrame) {
  start();
  frame.presents = false;
  int waits = 0;
  window.on_wait = [&](FakeWindow& w) {
    if (++waits == 1) w.events.push_back([](ClientLoop& l) { l.on_key(GLFW_KEY_ESCAPE, GLFW_PRESS, 0); });
    if (waits == 3) w.closing = true;  // a guard: the Escape must have closed it already
  };
  loop->run();
  // A single sleep shows that the key was handled as soon as the loop woke, before it could go
  // back to sleep.
  EXPECT_EQ(waits, 1);
  EXPECT_TRUE(window.closing);
}

TEST_F(LoopFixture, RefreshAsksTheFrameToPresentAgain) {
  start();
  // The window system asks for this when the window's content was lost. The picture itself has not
  // changed, so without the request an unchanged frame would present nothing.
  loop->on_refresh();
  EXPECT_EQ(frame.present_requests, 1);
}

// The chat is closed in the same poll as the keys that follow, before a frame shows it gone: the
// hidden draft takes none of them and Escape closes the window.
TEST_F(LoopFixture, AClosedChatsDraftTakesNoKeysAndEscapeClosesTheWindow) {
  // Uses the real text fields instead of a recording slot, because the test is about whether the
  // draft keeps its focus and its text.
  screens::TextInput fields;
  slots.text_fields = &fields;
  start();
  const auto chat = [&](bool open) {
    // The two conditions are always switched as opposites, so the chat is either open or closed
    // and never both.
    runtime::set_condition(*loop->project().model, "Friends, Chat closed", !open);
    runtime::set_condition(*loop->project().model, "Chat: Friends Off", open);
  };
  chat(true);
  ASSERT_TRUE(fields.focus_field("chat_draft"));
  window.events.push_back([](ClientLoop& l) { l.on_char('h'); });
  window.events.push_back([](ClientLoop& l) { l.on_char('i'); });
  // Closes the chat between the typed letters of one poll. The focus must therefore be checked for
  // each character and not just once a turn, or the letters that follow would still land in the
  // draft.
  window.events.push_back([&](ClientLoop&) { chat(false); });
  window.events.push_back([](ClientLoop& l) { l.on_char('z'); });
  window.events.push_back([](ClientLoop& l) { l.on_char('z'); });
  loop->turn();
  EXPECT_EQ(fields.get("chat_draft"), "hi");
  EXPECT_FALSE(fields.focused().has_value());
  EXPECT_FALSE(window.closing);
  window.events.push_back([](ClientLoop& l) { l.on_key(GLFW_KEY_ESCAPE, GLFW_PRESS, 0); });
  loop->turn();
  EXPECT_TRUE(window.closing) << "the first Escape after closing the chat";
}

}  // namespace
}  // namespace morlo::shell
