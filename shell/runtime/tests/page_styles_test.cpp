// shell/runtime/tests/page_styles_test.cpp — the tab styles of the active page, hide-when objects, the
// tournament gate turned off and on again, and the display-mode switch on a fake window.
#include <gtest/gtest.h>

#include "shell/runtime/page_styles.h"
#include "shell/runtime/tests/runtime_fixture.h"

namespace morlo::runtime {
namespace {

using testing::ProjectBuilder;
using testing::TestContext;

// Switches pages on a loaded project, reapplies the styles, and checks the opacity, hitbox and
// fill that each object ends up with. Styling hides an object by changing its own fields, so the
// earlier values must be remembered once and given back later, even after repeated passes. The
// fill helper expects exactly two colour layers and otherwise returns a colour of -1, which
// matches no real fill. The display tests press buttons by name against a fake window and
// in-memory settings, to see that both change together or not at all.
Rgb fill_of(const EditorObject& o) {
  return o.rect_layer_colors.size() == 2 ? o.rect_layer_colors[1].stops.at(0) : Rgb{-1, -1, -1};
}

struct StyleFixture {
  TestContext ctx;
  bool tournaments = true;
  std::unique_ptr<PlayProject> p;
  StyleFixture() {
    ctx.context.services.is_logged_in = [] { return true; };
    // Reads the flag at each call, so a test can flip it between two styling passes. The lambda
    // holds this fixture's address, which is why the fixture must stay where it was built.
    ctx.context.services.tournaments_enabled = [this] { return tournaments; };
    ProjectBuilder b({"Home", "Store", "Profile", "Events Base", "Friends List", "Friends, Chat closed", "Login"});
    // These tabs carry no tags, so they belong to no single page and remain candidates on all of
    // them.
    for (const char* n : {"Store", "Home", "Events", "Profile"}) {
      auto& tab = b.text(n, n, 300, 60);
      tab.border = true;
      tab.has_hitbox = true;
    }
    // Placed at the origin on purpose: finding it at x 300 later proves that styling moved it onto
    // the light tab.
    auto& dark = b.text("Store Dark", "Store", 0, 0, {"Store"});
    dark.border = true;
    auto& badge = b.rect("Badge", 700, 700, 40, 40, {"Home", "Store"});
    badge.hide_when_conditions = {"Store"};
    badge.has_hitbox = true;
    // Differs from both 0 and 1, so a restore that simply made the object opaque would be noticed.
    badge.transparency = 0.6;
    b.rect("Create New Tournament", 900, 900, 40, 40, {"Events Base"}).has_hitbox = true;
    p = testing::load(ctx, b);
  }
  // Goes through the model's own switch, so panel modes survive the page change as they do in use.
  void page(const char* name) { p->model->set_active_conditions(std::vector<std::string>{name}); }
  void style() { apply_active_page_styles(*p, ctx.context); }
  EditorObject& o(const char* name) { return *p->find(name); }
};

TEST(PageStylesTest, ActiveTabGivesWayToItsDarkTwinAndComesBack) {
  StyleFixture f;
  f.page("Store");
  f.style();
  EXPECT_EQ(f.o("Store").transparency, 0.0);
  EXPECT_FALSE(f.o("Store").has_hitbox);
  EXPECT_EQ(fill_of(f.o("Store Dark")), NAV_FILL_ACTIVE);
  EXPECT_DOUBLE_EQ(f.o("Store Dark").x, 300) << "the dark twin sits on its light tab";
  EXPECT_EQ(fill_of(f.o("Home")), NAV_FILL_IDLE);
  // Leaving the page has to undo the hiding: opacity, hitbox and the idle fill all return to the
  // light tab.
  f.page("Home");
  f.style();
  EXPECT_EQ(f.o("Store").transparency, 1.0);
  EXPECT_TRUE(f.o("Store").has_hitbox);
  EXPECT_EQ(fill_of(f.o("Store")), NAV_FILL_IDLE);
  f.page("Profile");
  f.style();
  EXPECT_EQ(fill_of(f.o("Profile")), NAV_FILL_ACTIVE) << "no twin: the tab itself turns dark";
}

TEST(PageStylesTest, HideWhenGivesBackOpacityAndHitbox) {
  StyleFixture f;
  f.page("Store");
  f.style();
  EXPECT_EQ(f.o("Badge").transparency, 0.0);
  EXPECT_FALSE(f.o("Badge").has_hitbox);
  // A second pass while the badge is already hidden. If it saved the current state again, it would
  // store opacity 0 and lose the 0.6.
  f.style();
  f.page("Home");
  f.style();
  EXPECT_DOUBLE_EQ(f.o("Badge").transparency, 0.6) << "its own opacity, not 1";
  EXPECT_TRUE(f.o("Badge").has_hitbox);
}

TEST(PageStylesTest, TournamentGateOffOnOffAgain) {
  StyleFixture f;
  // Starts on the page that the gate closes, so switching it off must also move the user to
  // "Home".
  f.page("Events Base");
  f.tournaments = false;
  f.style();
  EXPECT_TRUE(cond_on(*f.p->model, "Home"));
  EXPECT_FALSE(cond_on(*f.p->model, "Events Base"));
  EXPECT_TRUE(cond_on(*f.p->model, "Friends, Chat closed")) << "the panel mode is kept";
  EXPECT_EQ(f.o("Events").transparency, 0.0);
  EXPECT_FALSE(f.o("Events").has_hitbox);
  EXPECT_FALSE(f.o("Create New Tournament").has_hitbox);
  // Repeats the pass with the gate still off, so the saved hitboxes must not be overwritten by the
  // disabled ones.
  f.style();
  f.tournaments = true;
  f.style();
  EXPECT_EQ(f.o("Events").transparency, 1.0);
  EXPECT_TRUE(f.o("Events").has_hitbox) << "the gate gives the hitbox back";
  EXPECT_TRUE(f.o("Create New Tournament").has_hitbox);
  // A second closing shows that giving the state back also readies it to be taken away again.
  f.tournaments = false;
  f.style();
  EXPECT_FALSE(f.o("Events").has_hitbox);
}

class FakeWindow final : public ClientWindow {
 public:
  std::pair<int, int> pos{200, 100}, sz{1000, 714};
  std::optional<VideoMode> monitor = VideoMode{1920, 1080, 60};
  bool full = false, fail = false;
  std::pair<int, int> position() override { return pos; }
  std::pair<int, int> size() override { return sz; }
  std::optional<VideoMode> primary_video_mode() override { return monitor; }
  bool attached_full_screen() override { return full; }
  void enter_full_screen(const VideoMode& m) override {
    // Throws before any field changes, so a refused switch leaves the position, size and mode as
    // they were.
    if (fail) throw std::runtime_error("mode refused");
    full = true;
    pos = {0, 0};
    sz = {m.width, m.height};
  }
  void leave_full_screen(int x, int y, int w, int h) override {
    if (fail) throw std::runtime_error("mode refused");
    full = false;
    pos = {x, y};
    sz = {w, h};
  }
};

struct DisplayFixture {
  TestContext ctx;
  Json settings = Json{{"fullscreen", false}, {"vsync", true}};
  PlayProject p;
  FakeWindow window;
  DisplayFixture() {
    ctx.context.services.get_settings = [this] { return settings; };
    ctx.context.services.set_setting = [this](const std::string& k, const Json& v) { settings[k] = v; };
    // Only the view is filled in, because its size serves as the window size when no earlier
    // placement is known.
    p.view = {50, 60, 1400, 1000};
  }
  std::optional<std::string> press(const char* name, ClientWindow* w) {
    return set_display_mode_from_button(name, p, ctx.context, w);
  }
};

TEST(DisplayModeTest, FullScreenAndBack) {
  DisplayFixture f;
  EXPECT_EQ(f.press("Full Screen", &f.window), "Full Screen");
  EXPECT_TRUE(f.window.full);
  EXPECT_EQ(f.window.sz, (std::pair<int, int>{1920, 1080}));
  EXPECT_EQ(f.settings["fullscreen"], true);
  EXPECT_TRUE(is_fullscreen(f.ctx.context, &f.window));
  EXPECT_EQ(f.press(" Windowed ", &f.window), "Windowed");
  // The placement from before full screen comes back, so it must have been recorded before the
  // window was moved to 0, 0.
  EXPECT_EQ(f.window.pos, (std::pair<int, int>{200, 100}));
  EXPECT_EQ(f.window.sz, (std::pair<int, int>{1000, 714}));
  EXPECT_EQ(f.settings["fullscreen"], false);
  EXPECT_EQ(f.press("Store", &f.window), std::nullopt);
}

TEST(DisplayModeTest, FirstWindowedWithoutAPlacement) {
  DisplayFixture f;
  // The window is already full screen and no placement was ever recorded, so the switch uses the
  // fixed position 120, 80 and the view's 1400 by 1000.
  f.window.full = true;
  EXPECT_EQ(f.press("Windowed", &f.window), "Windowed");
  EXPECT_EQ(f.window.pos, (std::pair<int, int>{120, 80}));
  EXPECT_EQ(f.window.sz, (std::pair<int, int>{1400, 1000}));
}

TEST(DisplayModeTest, FailedSwitchKeepsTheSavedMode) {
  DisplayFixture f;
  // Two different failures follow: no monitor to ask for a mode, then a window that refuses it. In
  // both the setting stays false, so it is written only after the switch has worked.
  f.window.monitor.reset();
  EXPECT_EQ(f.press("Full Screen", &f.window), "Full Screen failed: no monitor");
  EXPECT_EQ(f.settings["fullscreen"], false);
  f.window.monitor = ClientWindow::VideoMode{1920, 1080, 60};
  f.window.fail = true;
  EXPECT_EQ(f.press("Full Screen", &f.window), "Display mode failed: mode refused");
  EXPECT_EQ(f.settings["fullscreen"], false);
  EXPECT_FALSE(is_fullscreen(f.ctx.context, &f.window));
}

TEST(DisplayModeTest, WithoutAWindowOnlyTheSettingChanges) {
  DisplayFixture f;
  // A missing window is not an error; the choice is saved and the same text is returned.
  EXPECT_EQ(f.press("Full Screen", nullptr), "Full Screen");
  EXPECT_EQ(f.settings["fullscreen"], true);
}

TEST(DisplayModeTest, ButtonsFollowTheSavedSetting) {
  TestContext ctx;
  Json settings = Json{{"fullscreen", true}};
  // Set before the load, because the load itself styles the two buttons; no styling call follows.
  ctx.context.services.get_settings = [&] { return settings; };
  ProjectBuilder b({"Settings"});
  b.text("Full Screen", "Full Screen", 500, 500, {"Settings"});
  b.text("Windowed", "Windowed", 700, 500, {"Settings"});
  auto p = testing::load(ctx, b);
  EXPECT_EQ(fill_of(*p->find("Full Screen")), NAV_FILL_ACTIVE);
  EXPECT_EQ(fill_of(*p->find("Windowed")), NAV_FILL_IDLE);
  EXPECT_TRUE(p->find("Windowed")->border);
}

}  // namespace
}  // namespace morlo::runtime
