// shell/runtime/tests/persistence_test.cpp — pages and the Friends/Chat panel keep each other, and the
// visible-object cache follows every input of the visibility rules.
#include <gtest/gtest.h>

#include "shell/runtime/play_project.h"
#include "shell/runtime/tests/runtime_fixture.h"

namespace morlo::runtime {
namespace {

using testing::active;
using testing::ProjectBuilder;
using testing::TestContext;

// Puts a loaded project into an exact set of active conditions, performs one action, and compares
// the full list that remains. The order here matters, since active names are reported in project
// order and not in the order they were requested. The rules under test are installed by the load,
// so every fixture goes through it. The cache tests then change one visibility input at a time and
// ask for the visible objects again.
const std::vector<std::string> kConditions = {
    "Login", "Register", "Home", "Store", "Profile", "Events: Are you Sure?", "Friends List", "Chat: Friends On",
    "Chat: Friends Off", "Friends, Chat closed", "Friends: Delete Confirm", "Change Password"};

struct Fixture {
  TestContext ctx;
  std::unique_ptr<PlayProject> p;
  // The callback adds objects before the load, so they receive the same patching as any authored
  // object.
  explicit Fixture(std::function<void(ProjectBuilder&)> more = {}) {
    ctx.context.services.is_logged_in = [] { return true; };
    ProjectBuilder b(kConditions);
    if (more) more(b);
    p = testing::load(ctx, b);
  }
  EditorModel& m() { return *p->model; }
  void only(std::vector<std::string> on) {
    // Writes the flags directly, past the model's switching calls, so the persistence rules cannot
    // alter the starting state.
    for (auto& c : m().current().conditions) c.active = std::find(on.begin(), on.end(), c.name) != on.end();
  }
};

TEST(PersistenceTest, ClosingTheChatKeepsThePage) {
  Fixture f([](ProjectBuilder& b) {
    auto& close = b.rect("Chat Close", 900, 500, 20, 20, {"Chat: Friends On"});
    close.has_hitbox = true;
    close.hitbox_defaults_seeded = true;
    // The first action switches off the object's own tag, the open chat; the second turns on the
    // closed mode. Neither names a page, so "Store" must survive both.
    close.hitbox_actions = {Json{{"type", "disable_current_condition"}, {"event", "click"}},
                            Json{{"type", "condition"}, {"condition_id", "Friends, Chat closed"}, {"mode", "on"}}};
  });
  f.only({"Store", "Chat: Friends On"});
  f.m().run_hitbox_actions(f.p->find("Chat Close"));
  EXPECT_EQ(active(*f.p), (std::vector<std::string>{"Store", "Friends, Chat closed"}));
}

TEST(PersistenceTest, NavigationLeavesOnePageAndKeepsTheMode) {
  // No actions are given here; the load supplies them from the label, leaving "Home" and opening
  // "Store".
  Fixture f([](ProjectBuilder& b) { b.text("Store 2", "Store", 300, 600, {"Home"}); });
  f.only({"Home", "Events: Are you Sure?", "Friends List"});
  f.m().run_hitbox_actions(f.p->find("Store 2"));
  // The confirm dialog of the old page goes too, while the panel mode stays.
  EXPECT_EQ(active(*f.p), (std::vector<std::string>{"Store", "Friends List"}));
}

TEST(PersistenceTest, SignInPagesRetainNothing) {
  Fixture f;
  f.only({"Home", "Friends List", "Friends: Delete Confirm"});
  // A sign-in page clears everything, even the panel mode and the open dialog that an ordinary
  // page change would keep.
  f.m().set_active_conditions(std::vector<std::string>{"Login"});
  EXPECT_EQ(active(*f.p), (std::vector<std::string>{"Login"}));
}

TEST(PersistenceTest, SettingAPageKeepsDialogsAndPasswordChange) {
  Fixture f;
  f.only({"Store", "Friends List", "Friends: Delete Confirm", "Change Password"});
  f.m().set_active_conditions(std::vector<std::string>{"Home"});
  EXPECT_EQ(active(*f.p), (std::vector<std::string>{"Home", "Friends List", "Friends: Delete Confirm", "Change Password"}));
}

TEST(PersistenceTest, AskedModeReplacesTheModeOn) {
  Fixture f;
  f.only({"Store", "Friends List"});
  // The request names a panel mode itself, so "Friends List" is replaced rather than retained
  // beside it. The result lists "Home" first because the project does.
  f.m().set_active_conditions(std::vector<std::string>{"Chat: Friends On", "Home"});
  EXPECT_EQ(active(*f.p), (std::vector<std::string>{"Home", "Chat: Friends On"}));
}

TEST(PersistenceTest, SwitchingOneCondition) {
  Fixture f;
  f.only({"Home", "Chat: Friends Off"});
  // Retention must not bring back the very condition that the caller is switching off.
  f.m().set_condition_mode("Chat: Friends Off", "off");
  EXPECT_EQ(active(*f.p), (std::vector<std::string>{"Home"})) << "a persist condition's own switch stands";
  f.only({"Home", "Friends List"});
  // The model's relaxed match finds "home"; a page switched off never takes the panel along.
  f.m().set_condition_mode("home", "off");
  f.m().set_condition_mode("Friends List", "off");
  f.m().set_condition_mode("Store", "on");
  EXPECT_EQ(active(*f.p), (std::vector<std::string>{"Store"}));
  f.only({"Home", "Friends List", "Friends: Delete Confirm"});
  f.m().set_active_conditions(std::vector<std::string>{"Store"});
  // With its page gone, the panel and its dialog remain on, since switching off a single page does
  // not clear them.
  f.m().set_condition_mode("Store", "off");
  EXPECT_EQ(active(*f.p), (std::vector<std::string>{"Friends List", "Friends: Delete Confirm"}));
}

TEST(VisibleCacheTest, SameListUntilAnInputChanges) {
  Fixture f([](ProjectBuilder& b) {
    b.rect("Home Panel", 100, 100, 10, 10, {"Home"});
    b.rect("Store Panel", 100, 100, 10, 10, {"Store"});
    b.rect("Badge", 100, 100, 10, 10);
  });
  f.only({"Home"});
  auto names = [&] {
    std::vector<std::string> out;
    for (auto* o : visible(*f.p)) out.push_back(o->name);
    return out;
  };
  const auto* first = &visible(*f.p);
  // Compares addresses, not contents: with no input changed, the second call must return the very
  // same list object.
  EXPECT_EQ(first, &visible(*f.p));
  EXPECT_EQ(names(), (std::vector<std::string>{"Home Panel", "Badge"}));
  f.m().set_active_conditions(std::vector<std::string>{"Store"});
  EXPECT_EQ(names(), (std::vector<std::string>{"Store Panel", "Badge"}));
  // A hide-when list rewritten at run time, announced: the next list shows it.
  f.p->find("Badge")->hide_when_conditions = {"Store"};
  note_visibility_changed(*f.p);
  EXPECT_EQ(names(), (std::vector<std::string>{"Store Panel"}));
  // The installed model operation answers the same, as a copy.
  auto copy = f.m().visible_objects();
  EXPECT_EQ(copy, visible(*f.p));
}

TEST(VisibleCacheTest, VariableValuesAreInTheKey) {
  Fixture f([](ProjectBuilder& b) {
    // Starts at 1 while the object asks for 2, so it is hidden at first.
    b.model.current().variables.push_back({.name = "tab", .value = 1, .values = {1, 2}});
    auto& gated = b.rect("Gated", 100, 100, 10, 10);
    gated.show_when_var = "tab";
    gated.show_when_equals = 2;
  });
  auto has_gated = [&] {
    for (auto* o : visible(*f.p)) {
      if (o->name == "Gated") return true;
    }
    return false;
  };
  // This first query also fills the cache. Only the variable changes before the next one, so a key
  // without its value would return the old list.
  EXPECT_FALSE(has_gated());
  f.m().set_variable_value("tab", 2);
  EXPECT_TRUE(has_gated());
}

}  // namespace
}  // namespace morlo::runtime
