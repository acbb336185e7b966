// The press's dispatch rows, the hitbox-over-list pick, the Events gate, the purchase overlay sync
// and the friends-search caret, each against a small project built in code and recording screens.
#include <gtest/gtest.h>

#include "designer/model/records.h"
#include "designer/scene/list_widget.h"
#include "shell/runtime/tests/runtime_fixture.h"
#include "shell/tests/loop_fakes.h"

namespace morlo::shell {
namespace {

using runtime::EditorObject;
using runtime::PlayProject;

// Every screen the rows reach, writing what it was asked into one log.
struct Screens {
  // Holds the notes of the screens and also the console lines, which SmallLoop routes here. The
  // tests look entries up by exact text or count them, and none checks their order.
  std::vector<std::string> log;
  void note(std::string s) { log.push_back(std::move(s)); }
};

// A scripted purchase screen. Tests set its flags to choose what it answers, and it notes just the
// calls that a case looks for. The remaining overrides report nothing open and nothing taken, so
// they don't stop a press on its way to the row under test.
struct RowPurchase : runtime::PurchaseSlot {
  Screens* s;
  // The flag scene_takes is the answer to a scene button and launch_opens the answer to a launch
  // request. Neither changes by itself, while modal also follows close_modal and open_for_profile.
  bool modal = false, scene_takes = false, launch_opens = true, confirm_up = false;
  std::string last_error, ret, source;
  void apply_store_prices(PlayProject&) override {}
  void apply_owned_purchase_buttons(PlayProject&) override {}
  void apply_library_owned(PlayProject&) override {}
  void apply_confirm_overlay(PlayProject&) override {}
  std::vector<EditorObject*> collect_confirm_objects(PlayProject&) override { return {}; }
  std::optional<bool> is_purchase_confirm_object(const EditorObject&) override { return std::nullopt; }
  bool purchase_confirm_active(PlayProject&) override { return confirm_up; }
  bool handle_purchase_confirm_click(PlayProject&, double, double) override { return false; }
  void close_purchase_confirm(PlayProject&) override { s->note("close_confirm"); }
  bool launch_confirm_pending() override { return false; }
  void set_pending_purchase(std::string_view) override {}
  // Lowers the flag as well as noting the call, so the menu counts as shut for the rest of the
  // turn. The case that leaves the return page relies on this: it wants close_modal in the log and
  // no apply_modal after it.
  void close_modal(PlayProject&) override {
    s->note("close_modal");
    modal = false;
  }
  void tick_checkout(PlayProject&) override {}
  std::optional<std::string> play_game_at_point(PlayProject&, double, double) override { return std::nullopt; }
  bool modal_open() override { return modal; }
  std::string modal_last_error() override { return last_error; }
  std::string modal_return_condition() override { return ret; }
  // The name is also an entry of CONDITIONS, so the built project knows it. The modal_default case
  // expects this same text at the end of its console line, "[client] Purchase:Payment Methods".
  std::string modal_overlay_condition() override { return "Payment Methods"; }
  std::string modal_source() override { return source; }
  bool handle_scene_button(std::string_view) override { return scene_takes; }
  // Notes the product and not the button. The play_game case presses "Play Game 2" and expects a
  // product id here, which shows that the loop turned the button's name into a product before
  // asking.
  bool open_launch_confirm(PlayProject&, std::string_view product) override {
    s->note("launch:" + std::string(product));
    return launch_opens;
  }
  // Leaves the menu open with "profile" as its source. The Profile case of OverlaySync expects
  // both this note and apply_modal from a single turn, so the opened menu has to be visible to the
  // loop at once.
  bool open_for_profile(PlayProject&) override {
    s->note("open_for_profile");
    modal = true;
    source = "profile";
    return true;
  }
  void apply_to_model(PlayProject&) override { s->note("apply_modal"); }
  void clear_overlay_conditions(PlayProject&) override { s->note("clear_overlays"); }
};

struct RowFields : runtime::TextFieldsSlot {
  Screens* s;
  std::string field_value(std::string_view) override { return "x"; }
  void clear_value(std::string_view) override {}
  void clear_all_values() override {}
  void clear_focus() override { s->note("clear_focus"); }
  void sync_from_session() override {}
  // Accepts whatever name it is given and notes it, so the input case can tell that the pressed
  // object's own name was passed on.
  bool focus_object(std::string_view name, std::optional<double>) override {
    s->note("focus:" + std::string(name));
    return true;
  }
  void draw(engine::DrawApi&, PlayProject&) override {}
  bool chat_draft_drag() override { return false; }
};

struct RowFormError : runtime::FormErrorSlot {
  Screens* s;
  void set_form_error(std::string_view m) override { s->note("form_error:" + std::string(m)); }
  void clear_form_error() override {}
  void draw_form_error(engine::DrawApi&, PlayProject&) override {}
  void ensure_input_hitboxes(PlayProject&) override {}
  // Rect 66 is the one object that counts as an input, and the input case presses a button of that
  // name. Other names are denied here and go on to later rows.
  bool is_input_object(std::string_view name) override { return name == "Rect 66"; }
  std::optional<std::string> field_at_point(PlayProject&, double, double) override { return std::nullopt; }
  bool try_profile_click_outside(PlayProject&, double, double) override { return false; }
  bool profile_edit_pending() override { return false; }
};

struct RowProfile : runtime::ProfileSlot {
  Screens* s;
  void apply_profile_ui(PlayProject&) override {}
  bool is_profile_chrome_hidden_by_change_password(const EditorObject&, PlayProject&) override { return false; }
  bool change_password_active(PlayProject&) override { return false; }
  void change_password_close(PlayProject&) override {}
  // The returned text becomes a console line with "[client] " in front, which is what the
  // password_change case looks for. An empty optional means the press was not taken.
  std::optional<std::string> handle_change_password_click(PlayProject&, std::string_view name) override {
    if (name == "Change Password") return "Change Password: opened";
    return std::nullopt;
  }
};

// Notes entering, leaving and re-applying the Events screen under separate words, so EventsGate
// can prove that a paused press caused neither an enter nor a leave.
struct RowEvents : runtime::EventsSlot {
  Screens* s;
  bool sure_up = false;
  void prepare(PlayProject&) override {}
  void draw(engine::DrawApi&, PlayProject&) override {}
  bool events_sure_active(PlayProject&) override { return sure_up; }
  bool handle_click(PlayProject&, double, double) override { return false; }
  void apply_conditions(PlayProject&) override { s->note("events_apply"); }
  std::string cover_product() override { return {}; }
  // Takes one name only. The events_button case then expects events_apply, so a taken button must
  // be followed by a fresh apply_conditions.
  bool handle_scene_button(PlayProject&, std::string_view name, double, double) override {
    return name == "Create Event";
  }
  void on_leave(PlayProject&) override { s->note("events_leave"); }
  void on_events_nav(PlayProject&) override { s->note("events_enter"); }
};

struct RowFriends : runtime::FriendsSlot {
  Screens* s;
  void apply(PlayProject&) override {}
  // Takes every press it is offered. The note in the log is therefore the proof that the list was
  // asked, which HitboxOverList compares with its expected winner.
  bool handle_click(PlayProject&, double, double) override {
    s->note("friends_click");
    return true;
  }
  void draw_friends_status(engine::DrawApi&, PlayProject&) override {}
  void draw_delete_confirm(engine::DrawApi&, PlayProject&) override {}
  void draw_incoming_request(engine::DrawApi&, PlayProject&) override {}
  bool handle_delete_confirm_click(PlayProject&, double, double) override { return false; }
  bool handle_incoming_request_click(PlayProject&, double, double) override { return false; }
};

const std::vector<std::string> CONDITIONS = {"Home", "Store", "Login", "Profile", "Library", "Payment Methods"};

// A loop over a project that holds only what the test adds. Fill the builder, the services and the
// slots' answers first, then call start, then press. The loop is declared last so that it is
// destroyed first, while the window, slots and context it was given still exist.
struct SmallLoop {
  runtime::testing::TestContext ctx;
  runtime::ScreenSlots slots;
  Screens screens;
  RowPurchase purchase;
  RowFields fields;
  RowFormError form;
  RowProfile profile;
  RowEvents events;
  RowFriends friends;
  runtime::testing::ProjectBuilder builder{CONDITIONS};
  test::FakeWindow window;
  test::FakeFrame frame;
  LoopServices services;
  std::unique_ptr<ClientLoop> loop;

  SmallLoop() {
    // The screens hold bare pointers without an initial value, so each one must be set here before
    // the loop can call it. A new recording screen needs its entry in this list too.
    for (auto* slot : std::initializer_list<Screens**>{&purchase.s, &fields.s, &form.s, &profile.s, &events.s, &friends.s})
      *slot = &screens;
    // The slots are filled by position, so the order must match the members of ScreenSlots. The
    // last one stays null, and the loop has to run without that screen.
    slots = {&fields, &form, &profile, &purchase, &events, &friends, nullptr};
    ctx.context.slots = &slots;
    ctx.context.console = [this](std::string_view l) { screens.note(std::string(l)); };
    ctx.context.services.is_logged_in = [] { return true; };
  }
  // The default position is the point that the tests press. Dispatch goes by the object's name, so
  // a test picks its row simply by naming the button.
  EditorObject& button(const std::string& name, double x = 700, double y = 600) {
    EditorObject& o = builder.rect(name, x, y, 120, 60);
    o.has_hitbox = true;
    return o;
  }
  // Loads the project from the builder, so objects added to the builder afterwards are not part of
  // it. The turn run here means that a test begins with a loop that has already drawn once with
  // the mouse up.
  void start() {
    loop = std::make_unique<ClientLoop>(window, frame, ctx.context, runtime::testing::load(ctx, builder), services);
    window.loop = loop.get();
    loop->turn();
  }
  // Turns a design point into window pixels by undoing the view's offset and scale, then runs one
  // turn with the button down and one with it up. The second turn ends the press, so the next
  // click_at counts as a new one.
  void click_at(double sx, double sy) {
    const runtime::ViewCrop& v = loop->project().view;
    window.mx = (sx - v.x0) * window.w / v.w;
    window.my = (sy - v.y0) * window.h / v.h;
    window.down = true;
    loop->turn();
    window.down = false;
    loop->turn();
  }
  bool logged(std::string_view entry) const {
    return std::find(screens.log.begin(), screens.log.end(), entry) != screens.log.end();
  }
  bool active(std::string_view cond) {
    auto names = loop->project().model->active_condition_names();
    return std::find(names.begin(), names.end(), cond) != names.end();
  }
};

struct RowCase {
  const char* label;
  std::string name;
  // Runs before start, so the window and screens already have these values in the loop's first
  // turn. SyncCase's setup differs: it runs after the first turn.
  std::function<void(SmallLoop&)> setup;
  std::vector<std::string> want;  // log entries and console lines, in any order
  std::function<void(SmallLoop&)> check = {};
};
// GoogleTest uses this to print the parameter of a failing case. Without it the struct would be
// shown as raw bytes.
std::ostream& operator<<(std::ostream& os, const RowCase& c) { return os << c.label; }

class DispatchRow : public ::testing::TestWithParam<RowCase> {};
TEST_P(DispatchRow, ActsAndStopsTheWindowDrag) {
  const RowCase& c = GetParam();
  SmallLoop w;
  w.button(c.name);
  if (c.setup) c.setup(w);
  w.start();
  w.loop->state().dragging = true;  // any row up to the navigation stops a move under way
  w.click_at(700, 600);
  // The log is not cleared between the first turn and the press, and entries beyond the wanted
  // ones don't fail a case. Wanted texts should therefore be ones that the press itself brings
  // about.
  for (const std::string& entry : c.want) EXPECT_TRUE(w.logged(entry)) << entry;
  EXPECT_FALSE(w.loop->state().dragging);
  if (c.check) c.check(w);
}
INSTANTIATE_TEST_SUITE_P(
    Rows, DispatchRow,
    ::testing::Values(
        RowCase{"minimise", "Rect 61", {}, {"[client] Minimized"}, [](SmallLoop& w) { EXPECT_EQ(w.window.iconified, 1); }},
        RowCase{"maximise", "Rect 60", {}, {"[client] Maximize"}, [](SmallLoop& w) { EXPECT_TRUE(w.window.is_max); }},
        RowCase{"restore", "Rect 60", [](SmallLoop& w) { w.window.is_max = true; }, {"[client] Restore"},
                [](SmallLoop& w) { EXPECT_FALSE(w.window.is_max); }},
        RowCase{"purchase_signed_out",
                "Purchase",
                [](SmallLoop& w) { w.purchase.last_error = "login_required"; },
                {"clear_focus", "form_error:Sign in to purchase", "[client] Purchase requires login"},
                [](SmallLoop& w) { EXPECT_TRUE(w.active("Login")); }},
        RowCase{"purchase_owned", "Purchase 2", {}, {"[client] Purchase ignored (owned): Purchase 2"}},
        RowCase{"input", "Rect 66", {}, {"focus:Rect 66"}},
        RowCase{"password_change", "Change Password", {}, {"[client] Change Password: opened"}},
        RowCase{"update", "Update", {}, {"[client] You're up to date."}},
        RowCase{"modal_default",
                "Pay Row",
                [](SmallLoop& w) {
                  // With the menu open and the scene button taken, but no error and no return page
                  // set, no special outcome applies. The loop then prints its general line with
                  // the overlay's condition.
                  w.purchase.modal = true;
                  w.purchase.scene_takes = true;
                },
                {"[client] Purchase:Payment Methods"}},
        RowCase{"add_payment_full", "Add payment method", {}, {"open_for_profile", "[client] payment methods full (3/3)"}},
        RowCase{"events_button", "Create Event", {}, {"events_apply"}},
        RowCase{"play_game", "Play Game 2", {}, {"launch:com.local.3d-stakkor", "[client] Library Play Game 2 \xE2\x86\x92 Are you sure?"}},
        RowCase{"full_screen", "Full Screen", {}, {"[client] Full Screen"}},
        RowCase{"navigation", "Home Button", {}, {"[client] click Home Button"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(EventsGate, PausedTournamentsShowHomeAndRunNoAction) {
  SmallLoop w;
  w.button("Events Card").text = "Events";  // below the top band, so the gate leaves it shown
  w.ctx.context.services.tournaments_enabled = [] { return false; };
  w.start();
  w.click_at(700, 600);
  EXPECT_TRUE(w.active("Home"));
  // The count must be exactly one: click_at runs two turns, and only the press may report the
  // gate, not the release.
  EXPECT_EQ(std::count(w.screens.log.begin(), w.screens.log.end(), "[client] Events hidden \xE2\x80\x94 tournaments paused"), 1);
  EXPECT_FALSE(w.logged("[client] click Events Card"));
  EXPECT_FALSE(w.logged("events_enter"));
  EXPECT_FALSE(w.logged("events_leave"));
  // With tournaments on the same press enters the Events screen.
  w.ctx.context.services.tournaments_enabled = [] { return true; };
  // The log needs no clearing here, because the checks above have shown that neither of the two
  // entries is in it yet.
  w.click_at(700, 600);
  EXPECT_TRUE(w.logged("events_enter"));
  EXPECT_TRUE(w.logged("[client] click Events Card"));
}

// A list drawn over a hitbox takes the press; a hitbox drawn over the list keeps it.
struct OnTopCase {
  const char* label;
  // Objects added later lie on top. True puts the list below the button, false puts it above.
  bool list_first;
  bool with_hitbox;
  bool friends_asked;
};
class HitboxOverList : public ::testing::TestWithParam<OnTopCase> {};
TEST_P(HitboxOverList, DecidesWhoTakesThePress) {
  const OnTopCase c = GetParam();
  SmallLoop w;
  auto add_list = [&] {
    // The list shares its position with the button and is larger than the button's 120 x 60, so
    // the order of adding is all that differs between the first two cases.
    EditorObject& l = w.builder.add({.name = "Friend List", .kind = std::string(model::KIND_LIST), .x = 700, .y = 600});
    l.list_w = 400;
    l.list_h = 400;
  };
  if (c.list_first) add_list();
  if (c.with_hitbox) w.button("Row Button", 700, 600);
  if (!c.list_first) add_list();
  w.start();
  w.click_at(700, 600);
  EXPECT_EQ(w.logged("friends_click"), c.friends_asked);
  // The button may act only if it exists and the list did not take the press. Under the list this
  // gives true && !true, so no click line may appear, and the same press never acts twice.
  EXPECT_EQ(w.logged("[client] click Row Button"), c.with_hitbox && !c.friends_asked);
}
INSTANTIATE_TEST_SUITE_P(Order, HitboxOverList,
                         ::testing::Values(OnTopCase{"hitbox_above_list", true, true, false},
                                           OnTopCase{"hitbox_under_list", false, true, true},
                                           OnTopCase{"no_hitbox", true, false, true}),
                         [](const auto& info) { return std::string(info.param.label); });

// The purchase overlays follow the page on every turn.
struct SyncCase {
  const char* label;
  std::vector<std::string> on;
  std::function<void(RowPurchase&, RowEvents&)> setup;
  std::vector<std::string> want;
  std::vector<std::string> not_want;
};
class OverlaySync : public ::testing::TestWithParam<SyncCase> {};
TEST_P(OverlaySync, OneTurn) {
  const SyncCase c = GetParam();
  SmallLoop w;
  w.start();
  // Exactly the conditions named in the case end up active, whatever the first turn switched on.
  for (auto& cond : w.loop->project().model->current().conditions)
    cond.active = std::find(c.on.begin(), c.on.end(), cond.name) != c.on.end();
  // The flags were written straight into the model, so the project has to be told that what is
  // visible may have changed before the next turn uses it.
  runtime::note_visibility_changed(w.loop->project());
  if (c.setup) c.setup(w.purchase, w.events);
  // Drops what the first turn noted. The unwanted entries can then be checked against this one
  // turn alone.
  w.screens.log.clear();
  w.loop->turn();
  for (const auto& e : c.want) EXPECT_TRUE(w.logged(e)) << e;
  for (const auto& e : c.not_want) EXPECT_FALSE(w.logged(e)) << e;
}
INSTANTIATE_TEST_SUITE_P(
    Turns, OverlaySync,
    ::testing::Values(
        SyncCase{"profile_opens_its_list", {"Profile"}, {}, {"open_for_profile", "apply_modal"}, {}},
        SyncCase{"left_return_page_closes_modal",
                 {"Home"},
                 [](RowPurchase& p, RowEvents&) {
                   // The menu belongs to Store but only Home is active, so its page has been left.
                   // The menu must close and must not be applied again in the same turn.
                   p.modal = true;
                   p.ret = "Store";
                 },
                 {"close_confirm", "close_modal"},
                 {"apply_modal"}},
        SyncCase{"modal_shown_again_on_its_page",
                 {"Store"},
                 [](RowPurchase& p, RowEvents&) {
                   p.modal = true;
                   p.ret = "Store";
                 },
                 {"apply_modal"},
                 {"close_modal"}},
        SyncCase{"events_confirmation_keeps_the_page",
                 {"Store"},
                 [](RowPurchase& p, RowEvents& e) {
                   p.modal = true;
                   p.ret = "Store";
                   // The menu and its page are as in the case before, where it is applied again.
                   // Raising this one flag must hold back both the applying and the closing.
                   e.sure_up = true;
                 },
                 {},
                 {"apply_modal", "close_modal"}},
        SyncCase{"stray_menu_conditions_cleared", {"Store", "Payment Methods"}, {}, {"clear_overlays"}, {}},
        SyncCase{"no_menu_nothing_cleared", {"Store"}, {}, {}, {"clear_overlays", "open_for_profile"}}),
    [](const auto& info) { return std::string(info.param.label); });

struct CaretCase {
  bool focused;
  // Time in seconds, of which the fraction decides: 100.0 and 101.2 show the caret, 100.5 and
  // 100.99 hide it. The half second itself already counts as hidden. Without focus the caret stays
  // shown even at 100.5.
  double wall;
  bool shown;
};
class FriendsSearchCaret : public ::testing::TestWithParam<CaretCase> {};
TEST_P(FriendsSearchCaret, BlinksTwiceASecondWhileFocused) {
  const CaretCase c = GetParam();
  SmallLoop w;
  EditorObject& l = w.builder.add({.name = "Friends Search", .kind = std::string(model::KIND_LIST), .x = 300, .y = 300});
  l.list_type = "friends_search";
  w.services.wall_clock = [&] { return c.wall; };
  w.start();
  // The focus flag is set on the loaded project's own object, since the loop draws from that
  // project and not from the builder.
  for (EditorObject* o : runtime::visible(w.loop->project()))
    if (o->name == "Friends Search") o->list_friends_query_focus = c.focused;
  // The caret state lives outside the loop and would carry over from an earlier case. Starting
  // from the opposite value means the check passes only if this turn wrote the state.
  scene::set_friends_search_caret_on(!c.shown);
  w.loop->turn();
  EXPECT_EQ(scene::friends_search_caret_on(), c.shown);
}
INSTANTIATE_TEST_SUITE_P(Phases, FriendsSearchCaret,
                         ::testing::Values(CaretCase{true, 100.0, true}, CaretCase{true, 100.5, false},
                                           CaretCase{true, 100.99, false}, CaretCase{true, 101.2, true},
                                           CaretCase{false, 100.5, true}));

}  // namespace
}  // namespace morlo::shell
