// The screens the client program makes, wired into the loop as the program wires them: a signed-out
// client focuses the sign-in fields by press and by Tab, types into them and signs in with Enter.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "designer/scene/object_geometry.h"
#include "shell/client_screens.h"
#include "shell/runtime/hit_test.h"
#include "shell/tests/loop_fakes.h"

namespace morlo::shell {
namespace {

// Runs the client's screens inside a real loop with a fake window and frame, and a login service
// that records its calls instead of using the network. Input is queued on the window or set as its
// mouse state, and takes effect when the loop turns. Tests then read the results from the text
// input, the model's active conditions, the recorded logins and the console lines.
struct ScreensLoop : ::testing::Test {
  runtime::ClientContext context;
  runtime::ScreenSlots slots;
  std::vector<std::string> console;
  ClientScreens screens{{.console = [this](std::string_view l) { console.emplace_back(l); }}};
  test::FakeWindow window;
  test::FakeFrame frame;
  // Declared after the context, window and frame it is built from, so it is destroyed before them.
  std::unique_ptr<ClientLoop> loop;
  std::vector<std::pair<std::string, std::string>> logins;

  void SetUp() override {
    context.console = [this](std::string_view l) { console.emplace_back(l); };
    // The slots and services are filled in before the loop is built and takes its first turn.
    screens.fill(slots);
    context.slots = &slots;
    context.services.is_logged_in = [] { return false; };
    context.services.login = [this](std::string_view user, std::string_view pass) {
      logins.emplace_back(user, pass);
      return OpResult{true, ""};
    };
    loop = std::make_unique<ClientLoop>(window, frame, context, test::load_played_project(context), LoopServices{});
    // The loop needs the window to be constructed, so the link back can only be set afterwards.
    window.loop = loop.get();
    loop->turn();
  }
  void type(std::string_view text) {
    for (char c : text) window.events.push_back([c](ClientLoop& l) { l.on_char(static_cast<unsigned char>(c)); });
    loop->turn();
  }
  void key(int k) {
    window.events.push_back([k](ClientLoop& l) { l.on_key(k, GLFW_PRESS, 0); });
    loop->turn();
  }
  void press_object(std::string_view name) {
    runtime::EditorObject* target = nullptr;
    for (runtime::EditorObject* o : runtime::visible(loop->project()))
      if (o->name == name) target = o;
    // A failure here leaves only this helper; the calling test carries on.
    ASSERT_NE(target, nullptr) << name;
    const scene::Aabb box = scene::object_aabb(*target);
    const runtime::ViewCrop& v = loop->project().view;
    // Maps the box centre from design units to window pixels: a centre of 750 in a view starting
    // at 50 and 1400 wide lands at 350 in a 700 wide window.
    window.mx = ((box.x0 + box.x1) / 2 - v.x0) * window.w / v.w;
    window.my = ((box.y0 + box.y1) / 2 - v.y0) * window.h / v.h;
    window.down = true;
    // Press and release each get their own turn, so the loop sees the button down before it sees
    // it up.
    loop->turn();
    window.down = false;
    loop->turn();
  }
  bool active(std::string_view cond) {
    auto names = loop->project().model->active_condition_names();
    return std::find(names.begin(), names.end(), cond) != names.end();
  }
  // Turns the loop until the sign-in's answer has been taken in; the guard only stops a hang.
  void settle() {
    const auto hang_guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The answer is taken in by a turn, so waiting without turning the loop would never finish.
    while (loop->auth_pending() && std::chrono::steady_clock::now() < hang_guard) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      loop->turn();
    }
    ASSERT_FALSE(loop->auth_pending()) << "the sign-in never came back";
  }
};

TEST_F(ScreensLoop, SignedOutClientTypesASignInAndEnterSubmits) {
  ASSERT_TRUE(active("Login"));
  press_object("Rect 68");  // the password box
  EXPECT_EQ(screens.text_input().focused(), "login_pass");
  key(GLFW_KEY_TAB);  // wraps round to the name box
  EXPECT_EQ(screens.text_input().focused(), "login_user");
  type("ann");
  key(GLFW_KEY_TAB);
  type("pw1");
  EXPECT_EQ(screens.text_input().get("login_pass"), "pw1");
  key(GLFW_KEY_ENTER);
  settle();
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0], std::make_pair(std::string("ann"), std::string("pw1")));
  EXPECT_TRUE(active("Profile"));
  EXPECT_TRUE(active("Friends, Chat closed"));
  EXPECT_NE(std::find(console.begin(), console.end(), "[client] Login 4: Signed in"), console.end());
}

TEST_F(ScreensLoop, RefusedSignInShowsTheBannerAndStaysOnLogin) {
  // Replaces the accepting login from SetUp after the loop has been built, so it must be in place
  // before the first Enter.
  context.services.login = [](std::string_view, std::string_view) { return OpResult{false, "Invalid credentials"}; };
  press_object("Rect 66");
  type("ann");
  key(GLFW_KEY_ENTER);  // the password is still empty: nothing is sent
  EXPECT_FALSE(loop->auth_pending());
  press_object("Rect 68");
  type("bad");
  key(GLFW_KEY_ENTER);
  settle();
  EXPECT_EQ(screens.text_input().form_error(), "Invalid credentials");
  // A refusal must leave the conditions as they were: Login still active and Profile not.
  EXPECT_TRUE(active("Login"));
  EXPECT_FALSE(active("Profile"));
}

}  // namespace
}  // namespace morlo::shell
