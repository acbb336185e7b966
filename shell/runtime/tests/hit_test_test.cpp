// shell/runtime/tests/hit_test_test.cpp — hit priority and hit areas, the window mapping, and the
// shell hooks against fake services and a fake text-field slot.
#include <gtest/gtest.h>

#include <map>

#include "shell/runtime/hit_test.h"
#include "shell/runtime/screen_slots.h"
#include "shell/runtime/tests/runtime_fixture.h"

namespace morlo::runtime {
namespace {

using testing::ProjectBuilder;
using testing::TestContext;

// Builds small projects in memory, loads them, and probes single scene points to see which object
// takes the click. One helper marks an object clickable before the load; the other turns the
// result into a name, with "(none)" for no hit, so a failed comparison shows names. Overlapping
// shapes settle priority, and points just inside or outside an edge settle the area of each kind.
// The last test calls the shell hooks by button name, with lambdas as services, and judges them by
// the returned text and the field values.
EditorObject& hit(EditorObject& o) {
  o.has_hitbox = true;
  o.hitbox_defaults_seeded = true;
  return o;
}

std::string name_at(PlayProject& p, TestContext& ctx, double x, double y) {
  EditorObject* o = hitbox_at(p, ctx.context, x, y);
  return o ? o->name : std::string("(none)");
}

struct Placed {
  std::string name;
  std::vector<std::string> tags;
};

struct PriorityCase {
  const char* name;
  std::vector<Placed> objects;  // in project order; the expected winner is never the last
  std::string expected;
};

class HitPriorityTest : public ::testing::TestWithParam<PriorityCase> {};

// Every condition is on; project order alone would pick the last object, the groups pick another.
TEST_P(HitPriorityTest, GroupsWinInTheirOrder) {
  TestContext ctx;
  ProjectBuilder b({"Home", "Friends List", "Purchase: Card", "Change Password", "Purchase: Are you Sure",
                    "Events: Are you Sure?", "Add Payment Method: Profile"});
  // All objects share one 100 by 100 rectangle centred on the probed point, so geometry cannot
  // decide the winner; only group and project order can.
  for (const auto& o : GetParam().objects) hit(b.rect(o.name, 500, 500, 100, 100, o.tags));
  auto p = testing::load(ctx, b);
  // The load switches on just its start conditions, which would leave most tagged objects out of
  // the contest.
  for (auto& c : p->model->current().conditions) c.active = true;
  EXPECT_EQ(name_at(*p, ctx, 500, 500), GetParam().expected);
}

// Read together the cases form a chain: events confirm, page tab, purchase confirm, password,
// payment, page button. Each case lists the stronger object before the weaker one, so a plain
// "last object wins" rule would fail it.
INSTANTIATE_TEST_SUITE_P(
    Cases, HitPriorityTest,
    ::testing::Values(
        PriorityCase{"events_confirm_over_tab", {{"Events Yes", {"Events: Are you Sure?"}}, {"Store", {}}}, "Events Yes"},
        PriorityCase{"tab_over_confirm", {{"Store", {}}, {"Rect 172", {"Purchase: Are you Sure"}}}, "Store"},
        PriorityCase{"toggle_over_confirm", {{"Rect 128", {"Friends List"}}, {"Rect 172", {"Purchase: Are you Sure"}}}, "Rect 128"},
        PriorityCase{"confirm_over_password", {{"Rect 172", {"Purchase: Are you Sure"}}, {"Old Password", {"Change Password"}}}, "Rect 172"},
        PriorityCase{"password_over_payment", {{"Old Password", {"Change Password"}}, {"Card Row", {"Purchase: Card"}}}, "Old Password"},
        PriorityCase{"higher_tier_first", {{"Add Card", {"Add Payment Method: Profile"}}, {"Card Row", {"Purchase: Card"}}}, "Add Card"},
        PriorityCase{"payment_over_page", {{"Card Row", {"Purchase: Card"}}, {"Page Button", {"Home"}}}, "Card Row"},
        PriorityCase{"panel_over_page", {{"Panel Button", {"Friends List"}}, {"Page Button", {"Home"}}}, "Panel Button"},
        // A panel object under the point covers the tab as well: the panel's own toggle is hit.
        PriorityCase{"covered_tab_loses", {{"Store", {}}, {"Rect 128", {"Friends List"}}, {"Page Button", {"Home"}}}, "Rect 128"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HitTest, OpenPanelHidesThePageTabsAndPayments) {
  TestContext ctx;
  ProjectBuilder b({"Home", "Friends List", "Purchase: Card"});
  // Centred at 500, the panel covers 350 to 650 on both axes and has no hitbox of its own. The
  // three clickable objects lie wholly under it, so the click finds nothing instead of falling
  // through.
  b.rect("Friends Panel", 500, 500, 300, 300, {"Friends List"});
  hit(b.rect("Page Over Panel", 500, 500, 50, 50, {"Home"}));
  hit(b.rect("Store", 500, 500, 50, 50));
  hit(b.rect("Card Row", 500, 500, 50, 50, {"Purchase: Card"}));
  auto p = testing::load(ctx, b);
  for (auto& c : p->model->current().conditions) c.active = true;
  EXPECT_EQ(name_at(*p, ctx, 500, 500), "(none)");
  EXPECT_EQ(name_at(*p, ctx, 500, 700), "(none)");
}

TEST(HitTest, AreasPerKind) {
  TestContext ctx;
  ProjectBuilder b({"Home"});
  auto& faint = hit(b.rect("Faint", 100, 100, 50, 50));
  faint.transparency = 0.001;
  auto& line = hit(b.add({.name = "Line", .kind = std::string(model::KIND_LINE)}));
  // The stroke is 2 wide, yet a point 5 units from the line still hits and one 5.5 away does not,
  // so thin lines keep a usable click area.
  line.x0 = 200, line.y0 = 300, line.x1 = 400, line.y1 = 300, line.line_width = 2;
  auto& dot = hit(b.add({.name = "Dot", .kind = std::string(model::KIND_LINE)}));
  // Both ends coincide, so the segment has no length or direction; the hit must then depend on the
  // distance to the point, here exactly 5.
  dot.x0 = dot.x1 = 800, dot.y0 = dot.y1 = 800, dot.line_width = 2;
  // Unrotated, the box spans 900 to 1100 by 250 to 350 and holds the probe (1099, 349) in its
  // corner. Turned by 45 degrees it would miss that point, so the hit proves the angle is ignored.
  auto& list = hit(b.add({.name = "List", .kind = std::string(model::KIND_LIST), .x = 1000, .y = 300, .rotation = 45}));
  list.list_w = 200, list.list_h = 100;
  auto& tri = hit(b.add({.name = "Tri", .kind = std::string(model::KIND_TRIANGLE)}));
  // The probe (620, 910) is inside the bounding box, but at y 910 the triangle only spans x 690 to
  // 710, so a box test alone would wrongly accept it.
  tri.tx0 = 600, tri.ty0 = 1000, tri.tx1 = 800, tri.ty1 = 1000, tri.tx2 = 700, tri.ty2 = 900;
  auto& tab = hit(b.text("Home", "Home", 300, 60));
  tab.box_width = 200, tab.font_size = 18;
  auto& turned = hit(b.rect("Turned", 1200, 1200, 100, 20));
  // A quarter turn makes the 100 by 20 bar narrow and tall: y 1245 is inside it, while x 1245 lies
  // only in the unturned shape.
  turned.rotation = 90;
  auto p = testing::load(ctx, b);
  EXPECT_EQ(name_at(*p, ctx, 100, 100), "(none)") << "opacity 0.001 is never hit";
  EXPECT_EQ(name_at(*p, ctx, 300, 305), "Line");
  EXPECT_EQ(name_at(*p, ctx, 300, 305.5), "(none)");
  EXPECT_EQ(name_at(*p, ctx, 805, 800), "Dot");
  EXPECT_EQ(name_at(*p, ctx, 1099, 349), "List") << "a list's box ignores its rotation";
  EXPECT_EQ(name_at(*p, ctx, 700, 950), "Tri");
  EXPECT_EQ(name_at(*p, ctx, 620, 910), "(none)");
  EXPECT_EQ(name_at(*p, ctx, 395, 60), "Home") << "a wide tab is hit across its authored width";
  EXPECT_EQ(name_at(*p, ctx, 1200, 1245), "Turned");
  EXPECT_EQ(name_at(*p, ctx, 1245, 1200), "(none)");
}

TEST(HitTest, LaterObjectWinsAndUnsetOpacityCounts) {
  TestContext ctx;
  ProjectBuilder b({"Home"});
  hit(b.rect("Under", 500, 500, 100, 100));
  hit(b.rect("Over", 500, 500, 100, 100));
  auto p = testing::load(ctx, b);
  EXPECT_EQ(name_at(*p, ctx, 500, 500), "Over");
}

TEST(WindowToSceneTest, StretchesTheViewOverTheWindow) {
  PlayProject p;
  p.view = {50, 60, 1400, 1000};
  // The scene point is the view's origin plus the window point scaled by view size over window
  // size: 50 + 700 * 1400 / 1400 = 750. The half-size window below doubles the scale and lands on
  // the same point.
  EXPECT_EQ(window_to_scene(p, 700, 500, 1400, 1000), (std::pair<double, double>{750, 560}));
  EXPECT_EQ(window_to_scene(p, 350, 250, 700, 500), (std::pair<double, double>{750, 560}));
  // A window only 1 unit wide switches scaling off on both axes, leaving the origin offset: 60 + 4
  // = 64, although the height of 500 alone would have given 68.
  EXPECT_EQ(window_to_scene(p, 3, 4, 1, 500), (std::pair<double, double>{53, 64}));
}

class FakeFields final : public TextFieldsSlot {
 public:
  // The transparent comparator lets a lookup take a string view directly, without building a
  // string first.
  std::map<std::string, std::string, std::less<>> values;
  int focus_cleared = 0, synced = 0;
  std::string field_value(std::string_view id) override {
    auto it = values.find(id);
    return it == values.end() ? std::string() : it->second;
  }
  void clear_value(std::string_view id) override { values.erase(std::string(id)); }
  void clear_all_values() override { values.clear(); }
  void clear_focus() override { ++focus_cleared; }
  void sync_from_session() override { ++synced; }
  bool focus_object(std::string_view, std::optional<double>) override { return false; }
  void draw(engine::DrawApi&, PlayProject&) override {}
  bool chat_draft_drag() override { return false; }
};

TEST(ShellHooksTest, SignInRegisterSignOutAndLaunch) {
  TestContext ctx;
  FakeFields fields;
  ScreenSlots slots{.text_fields = &fields};
  ctx.context.slots = &slots;
  std::string got_user, got_pass;
  // The arguments arrive as views, so the stub copies them into strings before the test inspects
  // them later.
  ctx.context.services.login = [&](std::string_view u, std::string_view pw) {
    got_user = u;
    got_pass = pw;
    return OpResult{pw == "right", pw == "right" ? "" : "Wrong password"};
  };
  services::RegisterForm seen;
  ctx.context.services.register_account = [&](const services::RegisterForm& f) {
    seen = f;
    return OpResult{true, ""};
  };
  bool logged_out = false;
  ctx.context.services.logout = [&] { logged_out = true; };
  std::string launched;
  ctx.context.services.launch_by_id = [&](std::string_view id) {
    launched = id;
    return OpResult{false, "Not installed"};
  };
  PlayProject p;

  fields.values = {{"login_user", "ann"}, {"login_pass", "wrong"}};
  EXPECT_EQ(handle_shell_hooks(p, ctx.context, "Login 4"), "Wrong password");
  EXPECT_EQ(fields.field_value("login_pass"), "wrong") << "a failed sign-in keeps the typed password";
  fields.values["login_pass"] = "right";
  // The spaces around the name show that hooks trim it before matching. Success also empties the
  // password field, unlike the failed attempt above.
  EXPECT_EQ(handle_shell_hooks(p, ctx.context, " Login 4 "), "Signed in");
  EXPECT_EQ(got_user, "ann");
  EXPECT_EQ(fields.field_value("login_pass"), "");

  fields.values = {{"reg_user", "bob"}, {"reg_pass", "pw"}, {"reg_email", "b@x.com"}, {"reg_referral", "R1"}};
  EXPECT_EQ(handle_shell_hooks(p, ctx.context, "Register 5"), "Registered");
  EXPECT_EQ(seen.username, "bob");
  EXPECT_EQ(seen.referral_code, "R1");
  EXPECT_FALSE(seen.require_invite);
  // The counter runs from the start of the test, so two sign-in attempts and one registration
  // together make exactly one sync.
  EXPECT_EQ(fields.synced, 1);

  fields.values = {{"login_user", "ann"}};
  EXPECT_EQ(handle_shell_hooks(p, ctx.context, "Settings Log Out"), "Logged out");
  EXPECT_TRUE(logged_out);
  EXPECT_TRUE(fields.values.empty());

  // The game is picked by the name in parentheses, and a failed launch hands its message back as
  // the hook's result.
  EXPECT_EQ(handle_shell_hooks(p, ctx.context, "Play Game (Stakkor)"), "Not installed");
  EXPECT_EQ(launched, "com.local.3d-stakkor");
  // No value means that no hook claimed the name, which callers can tell apart from a hook that
  // answered with text.
  EXPECT_EQ(handle_shell_hooks(p, ctx.context, "Store"), std::nullopt);

  // From here the services throw or give no reason; the hooks must turn both into a message rather
  // than let the exception out. The fields are still empty after the sign-out, so sign-in reaches
  // the service even without credentials.
  ctx.context.services.logout = [] { throw std::runtime_error("disk full"); };
  EXPECT_EQ(handle_shell_hooks(p, ctx.context, "Log Out"), "Logout failed: disk full");
  ctx.context.services.login = [](std::string_view, std::string_view) -> OpResult { throw std::runtime_error("boom"); };
  EXPECT_EQ(handle_shell_hooks(p, ctx.context, "Login 4"), "Sign-in failed: boom");
  ctx.context.services.login = [](std::string_view, std::string_view) { return OpResult{false, ""}; };
  EXPECT_EQ(handle_shell_hooks(p, ctx.context, "Login 4"), "username + password not found");
}

}  // namespace
}  // namespace morlo::runtime
