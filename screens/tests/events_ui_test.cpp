// screens/tests/events_ui_test.cpp — the Events screens on the generated project with the real
// tournament service: the screen machine and its conditions, the join flow and its gate, the
// automatic game start, the lists, the form, the detail, match and results screens, and dispatch.
#include "screens/events_ui.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "designer/scene/object_geometry.h"
#include "screens/tests/events_fixture.h"
#include "shell/runtime/classify.h"
#include "tests/support/recording_renderer/recording_renderer.h"

namespace morlo::screens {
namespace {

using testing::EventsWorld;
using testing::ZoneScope;
using morlo::testing::RecordingRenderer;

// Ordinary textboxes come first and overlay ones after them, so the result shows what was drawn
// and how often, but not the drawing order across the two kinds.
std::vector<std::string> texts_of(const RecordingRenderer& r) {
  std::vector<std::string> out;
  for (const auto* t : r.args_of<morlo::testing::TextboxCall>(morlo::testing::DrawCall::Textbox)) out.push_back(t->text);
  for (const auto* t : r.args_of<morlo::testing::TextboxCall>(morlo::testing::DrawCall::OverlayTextbox))
    out.push_back(t->text);
  return out;
}

// Looks at overlay draws alone. A null result therefore also covers a text that was drawn as an
// ordinary textbox, which the refused-join test depends on.
const morlo::testing::TextboxCall* overlay_text(const RecordingRenderer& r, std::string_view text) {
  for (const auto* t : r.args_of<morlo::testing::TextboxCall>(morlo::testing::DrawCall::OverlayTextbox))
    if (t->text == text) return t;
  return nullptr;
}

// Compares whole strings; a text that merely contains `s` does not count.
bool has(const std::vector<std::string>& v, std::string_view s) { return std::find(v.begin(), v.end(), s) != v.end(); }

// ---- conditions and the screen machine ---------------------------------------------------------

TEST(EventsScreens, EveryScreenShowsItsConditionAndTurnsTheShellPagesOff) {
  EventsWorld w;
  // The arguments are the seconds until the start and the cap. A cap of 6 belongs on the small
  // results page, a cap of 40 on the 64 page.
  const std::string small = w.bob_creates(3600, 6);
  const std::string large = w.bob_creates(3600, 40);
  struct Case {
    Screen screen;
    std::string tid;
    const char* condition;
  };
  // Results is the one screen whose condition depends on the tournament. An id that no longer
  // exists falls back to the 16 page instead of leaving the screen without one.
  const Case cases[] = {{Screen::List, "", COND_EVENTS},         {Screen::Create, "", COND_CREATE},
                        {Screen::Detail, small, COND_DETAIL},    {Screen::Match, small, COND_MATCH},
                        {Screen::Results, small, COND_RESULTS},  {Screen::Results, large, COND_B64},
                        {Screen::Results, "gone", COND_B16}};
  for (const auto& c : cases) {
    // The shell pages are switched on again for each case, so their being off afterwards is the
    // work of apply_conditions.
    w.show({"Events Base", "Home", "Store"});
    w.ui.go_to(c.screen, c.tid);
    w.ui.apply_conditions(*w.project);
    EXPECT_TRUE(w.on(c.condition)) << c.condition;
    EXPECT_FALSE(w.on("Home"));
    EXPECT_FALSE(w.on("Store"));
    EXPECT_EQ(w.on(COND_EVENTS), c.screen == Screen::List) << c.condition;
    // No second Events page may be left on beside the expected one, or two pages would show over
    // each other.
    for (std::string_view s : EVENT_SUBCONDS)
      if (s != c.condition) {
        EXPECT_FALSE(w.on(s)) << s << " under " << c.condition;
      }
  }
}

TEST(EventsScreens, TheListScreenLeavesAnotherPageAlone) {
  EventsWorld w;
  // On the list screen while another page is up, the page stays.
  w.show({"Store"});
  // A new world starts on the list screen, so no go_to is needed before this call.
  w.ui.apply_conditions(*w.project);
  EXPECT_TRUE(w.on("Store"));
  EXPECT_FALSE(w.on(COND_EVENTS));
  // Any other screen takes over from the page.
  w.ui.go_to(Screen::Create);
  w.ui.apply_conditions(*w.project);
  EXPECT_FALSE(w.on("Store"));
  EXPECT_TRUE(w.on(COND_CREATE));
  // Back on the list with an Events page up, the list's own condition comes on.
  w.show({"Store", COND_CREATE});
  w.ui.go_to(Screen::List);
  w.ui.apply_conditions(*w.project);
  EXPECT_TRUE(w.on(COND_EVENTS));
  EXPECT_FALSE(w.on(COND_CREATE));
  EXPECT_FALSE(w.on("Store"));
}

TEST(EventsScreens, TopNavigationAwayAndBackShowsTheList) {
  EventsWorld w;
  const std::string id = w.bob_creates();
  w.show({COND_EVENTS});
  w.ui.go_to(Screen::Detail, id);
  w.ui.apply_conditions(*w.project);
  // Leaving resets the screen, switches the detail page off and clears the cover, but it does not
  // touch the selected id.
  w.ui.on_leave(*w.project);
  EXPECT_EQ(w.ui.screen(), Screen::List);
  EXPECT_FALSE(w.on(COND_DETAIL));
  EXPECT_EQ(w.ui.cover_product(), "");
  // A scroll offset left from an earlier visit, which the navigation back has to reset.
  w.ui.events_list().scroll = 50;
  w.show({"Home"});
  w.ui.on_events_nav(*w.project);
  EXPECT_EQ(w.ui.screen(), Screen::List);
  EXPECT_EQ(w.ui.events_list().scroll, 0);
  EXPECT_EQ(w.ui.selected(), id);  // the selection outlives the screens
}

TEST(EventsScreens, TournamentsOffGiveWayToHomeAndTakeNothing) {
  EventsWorld w;
  w.bob_creates();
  w.show({COND_EVENTS, COND_DETAIL});
  w.ui.go_to(Screen::Detail, "x");
  w.me.enabled = false;
  // Switching tournaments off has no effect on the screens by itself; the next prepare resets the
  // screen and brings Home on.
  w.ui.prepare(*w.project);
  EXPECT_EQ(w.ui.screen(), Screen::List);
  EXPECT_TRUE(w.on("Home"));
  EXPECT_FALSE(w.ui.events_page_active(*w.project));
  // One name of each sort: the create button, the join button, a way back to the list, a form
  // field and a card. False leaves the press to whoever handles it next.
  for (const char* name : {"Create New Tournament", "Sign Up", "Events 5", "8", "Rect 174"})
    EXPECT_FALSE(w.ui.handle_scene_button(*w.project, name, 0, 0)) << name;
  EXPECT_FALSE(w.ui.handle_click(*w.project, 410, 368));
  // The Home cards are laid out for no tournaments.
  ASSERT_TRUE(w.ui.home_list().geom());
  // The layout exists with zero items; a missing layout would make the dereference here invalid,
  // hence the ASSERT above.
  EXPECT_EQ(w.ui.home_list().geom()->n_items, 0);
}

TEST(EventsScreens, OwnershipGateHoldsOnlyWhenEveryPartHolds) {
  EventsWorld w;
  const std::string id = w.bob_creates();
  w.me.owned = {};
  w.show({COND_DETAIL});
  w.ui.go_to(Screen::Detail, id);
  // The starting point for the cases below: detail screen, existing tournament with room, not on
  // its roster, game not owned, no modal and no confirmation.
  EXPECT_TRUE(w.ui.need_purchase_game());
  struct Breaker {
    const char* what;
    std::function<void(EventsWorld&)> apply;
  };
  // Each entry spoils exactly one part of the gate and leaves the rest standing, so a failure
  // names the part that is no longer checked.
  const Breaker breakers[] = {
      {"owned", [](EventsWorld& x) { x.me.owned = {services::test::TAVLO}; }},
      {"another screen", [](EventsWorld& x) { x.ui.go_to(Screen::Match); }},
      {"modal open", [](EventsWorld& x) { x.purchase.open = true; }},
      {"confirmation", [](EventsWorld& x) { x.ui.open_join_confirm(*x.project); }},
      {"missing", [](EventsWorld& x) { x.ui.go_to(Screen::Detail, "gone"); }},
  };
  for (const auto& b : breakers) {
    // A world per case keeps one breaker's change out of the next case. The ASSERT proves that the
    // gate held before, so the false afterwards comes from the breaker.
    EventsWorld x;
    const std::string tid = x.bob_creates();
    x.me.owned = {};
    x.show({COND_DETAIL});
    x.ui.go_to(Screen::Detail, tid);
    ASSERT_TRUE(x.ui.need_purchase_game());
    b.apply(x);
    EXPECT_FALSE(x.ui.need_purchase_game()) << b.what;
  }
  // On the roster, or the tournament full: no prompt either.
  EventsWorld full;
  const std::string two = full.bob_creates(3600, 2);
  ASSERT_TRUE(full.bob.events.join(two).ok);
  // Bob's client signs in as a second user to take the last of the two places. The local player is
  // not on the roster, so fullness alone closes the gate.
  full.bob.as("user:carl", "Carl");
  ASSERT_TRUE(full.bob.events.join(two).ok);
  full.me.owned = {};
  full.ui.go_to(Screen::Detail, two);
  EXPECT_FALSE(full.ui.need_purchase_game());
}

TEST(EventsScreens, JoinLadder) {
  EventsWorld w;
  // Two places are enough for the whole ladder: the local player takes one, a second user the
  // other, and a third finds the tournament full.
  const std::string id = w.bob_creates(3600, 2);
  w.show({COND_EVENTS});
  w.ui.go_to(Screen::Detail, id);
  w.ui.apply_conditions(*w.project);
  // Signed out: the Login page alone, and it stays on the next frame.
  w.logged_in = false;
  // The press counts as handled although nobody is signed in, since it led to the Login page.
  EXPECT_TRUE(w.ui.handle_scene_button(*w.project, "Sign Up", 0, 0));
  EXPECT_EQ(w.active(), std::vector<std::string>{"Login"});
  // prepare runs each frame and must not put the detail page back over Login.
  w.ui.prepare(*w.project);
  EXPECT_TRUE(w.on("Login"));
  EXPECT_FALSE(w.on(COND_DETAIL));
  // Signed in: the confirmation over the detail screen.
  w.logged_in = true;
  w.show({COND_DETAIL});
  w.ui.go_to(Screen::Detail, id);
  w.ui.handle_scene_button(*w.project, "Sign Up", 0, 0);
  EXPECT_TRUE(w.ui.confirm());
  // The same confirmation panel serves joining and creating; join_pending tells which of the two
  // Yes will carry out.
  EXPECT_TRUE(w.ui.join_pending());
  EXPECT_TRUE(w.on(COND_SURE));
  EXPECT_TRUE(w.on(COND_DETAIL));
  // The three escaped bytes are the UTF-8 form of the right arrow.
  EXPECT_TRUE(std::find(w.lines.begin(), w.lines.end(), "[events] free Sign Up \xE2\x86\x92 Are you Sure?") != w.lines.end());
  // The subtitle names the tournament that Yes joins.
  EXPECT_EQ(w.obj("Events Sure Sub").text, "Join the 3D Tavlo tournament? Entry is free.");
  // "No 2" closes it on the same screen; "Yes 2" joins and opens the match screen.
  w.press("No 2");
  EXPECT_FALSE(w.ui.confirm());
  EXPECT_FALSE(w.on(COND_SURE));
  // After No the button has to open the confirmation afresh, which shows that closing it left no
  // pending state behind.
  w.ui.handle_scene_button(*w.project, "Sign Up", 0, 0);
  w.press("Yes 2");
  EXPECT_EQ(w.ui.screen(), Screen::Match);
  // Checked with the service itself, as the match screen alone would not prove that the join went
  // through.
  EXPECT_TRUE(w.me.events.on_roster(id));
  // Already on the roster: straight to the match screen, no confirmation.
  w.ui.go_to(Screen::Detail, id);
  w.ui.handle_scene_button(*w.project, "Sign Up", 0, 0);
  EXPECT_EQ(w.ui.screen(), Screen::Match);
  EXPECT_FALSE(w.ui.confirm());
  // Full: nothing at all.
  w.me.as("user:dora", "Dora");
  ASSERT_TRUE(w.me.events.join(id).ok);
  w.me.as("user:erin", "Erin");
  w.ui.go_to(Screen::Detail, id);
  // Still true: a press on a full tournament is taken, so it cannot reach anything else, yet
  // nothing changes.
  EXPECT_TRUE(w.ui.handle_scene_button(*w.project, "Sign Up", 0, 0));
  EXPECT_EQ(w.ui.screen(), Screen::Detail);
  EXPECT_FALSE(w.ui.confirm());
}

TEST(EventsScreens, ARefusedJoinStaysOnTheDetailScreenAndIsDrawn) {
  EventsWorld w;
  const std::string id = w.bob_creates();
  w.show({COND_DETAIL});
  w.ui.go_to(Screen::Detail, id);
  // The confirmation is opened while the game is still owned. Removing the ownership afterwards
  // makes the refusal come from the service on Yes, not from the gate in front of it.
  w.ui.open_join_confirm(*w.project);
  w.me.enabled = true;
  ASSERT_TRUE(w.bob.events.start_now(id).ok == false);  // nobody joined: it cannot start
  w.me.owned = {};  // the service now refuses: the game is not owned
  w.press("Yes 2");
  EXPECT_EQ(w.ui.screen(), Screen::Detail);
  EXPECT_EQ(w.ui.status(), "Must Download Game.");
  RecordingRenderer r;
  w.ui.draw(r, *w.project);
  // The purchase prompt already says it: the page shows the words once.
  const auto t = texts_of(r);
  // The prompt draws the words as an ordinary textbox. The count covers both kinds of text, and
  // the overlay lookup after it shows that the status line was the one left out.
  EXPECT_EQ(std::count(t.begin(), t.end(), "Must Download Game."), 1);
  EXPECT_EQ(overlay_text(r, "Must Download Game."), nullptr);
  // Without the prompt the status is the line under the join button, wherever that stands.
  w.me.owned = {services::test::TAVLO};
  // Moving the button to a place it does not have in the project proves that the line takes its
  // position from the object and not from fixed numbers.
  runtime::EditorObject& join = w.obj("Sign Up");
  join.x = 900;
  r.reset();
  w.ui.draw(r, *w.project);
  const auto* line = overlay_text(r, "Must Download Game.");
  ASSERT_NE(line, nullptr);
  EXPECT_DOUBLE_EQ(line->options.position.x, 900);
  // y is the button's centre, so half its height leads to the lower edge and the gap is added from
  // there.
  EXPECT_DOUBLE_EQ(line->options.position.y, join.y + join.box_height / 2 + DETAIL_STATUS_GAP);
  EXPECT_EQ(line->options.font_type, "lilitaone");
  EXPECT_DOUBLE_EQ(line->options.font_size, 16);
}

TEST(EventsScreens, GamePurchaseFromThePrompt) {
  EventsWorld w;
  const std::string id = w.bob_creates();
  w.me.owned = {};
  w.show({COND_DETAIL});
  w.ui.go_to(Screen::Detail, id);
  // Runs before the draw as in a normal frame, so that the detail screen's objects are filled in
  // when the prompt is drawn.
  w.ui.prepare(*w.project);
  RecordingRenderer r;
  w.ui.draw(r, *w.project);
  const auto t = texts_of(r);
  EXPECT_TRUE(has(t, "Must Download Game."));
  EXPECT_TRUE(has(t, "Download Game"));
  // The borrowed button is put back.
  if (auto* p = w.project->find("Purchase")) {
    EXPECT_NE(p->text, "Download Game");
  }
  // The press on the drawn button opens the modal for the game, back to the detail screen.
  const auto& b = w.obj("Sign Up");
  // Finds the prompt's text line from the button's centre: half of the first known height, or of
  // 40 if none is set, plus 18. Without any height that is 38 below the centre, and the press
  // lands 30 lower, on the drawn button.
  const double line = b.y + (b.box_height > 0 ? b.box_height : b.rect_h > 0 ? b.rect_h : 40) / 2 + 18;
  EXPECT_TRUE(w.ui.handle_click(*w.project, b.x, line + 30));
  ASSERT_EQ(w.purchases_opened.size(), 1u);
  // The recorded string joins the product and the page to come back to with a bar.
  EXPECT_EQ(w.purchases_opened[0], std::string(services::test::TAVLO) + "|Events: Detail");
  EXPECT_EQ(w.purchase.applied, 1);
  // With the modal open the gate no longer holds: the old hit box takes nothing.
  EXPECT_FALSE(w.ui.handle_click(*w.project, b.x, line + 30));
  // A refusal is logged and shown; a sign-in refusal shows the Login page.
  EventsWorld refused;
  const std::string rid = refused.bob_creates();
  refused.me.owned = {};
  refused.show({COND_DETAIL});
  refused.ui.go_to(Screen::Detail, rid);
  RecordingRenderer r2;
  // The prompt has to be drawn before the press, because the press is tested against the button as
  // drawn.
  refused.ui.draw(r2, *refused.project);
  refused.purchase_answer = {false, "network down"};
  EXPECT_TRUE(refused.ui.handle_click(*refused.project, b.x, line + 30));
  EXPECT_EQ(refused.ui.status(), "network down");
  EXPECT_TRUE(std::find(refused.lines.begin(), refused.lines.end(), "[events] game purchase: network down") !=
              refused.lines.end());
  // This answer is a code and not a message for the player: it leads to the Login page instead of
  // the status line.
  refused.purchase_answer = {false, "login_required"};
  refused.ui.draw(r2, *refused.project);
  refused.ui.handle_click(*refused.project, b.x, line + 30);
  EXPECT_EQ(refused.active(), std::vector<std::string>{"Login"});
}

TEST(EventsScreens, AutomaticStartOnlyForAStartThisClientSawAndOnce) {
  EventsWorld w;
  // The start is an hour away, so the tournament is still upcoming when prepare first sees it.
  // Both users join because a match needs two players.
  const std::string seen = w.bob_creates(3600);
  ASSERT_TRUE(w.me.events.join(seen).ok);
  ASSERT_TRUE(w.bob.events.join(seen).ok);
  // An unrelated page is up on purpose: the game has to open wherever the player happens to be.
  w.show({"Store"});
  w.ui.prepare(*w.project);  // seen upcoming
  ASSERT_TRUE(w.bob.events.start_now(seen).ok);
  w.world.clock->advance(1);
  w.ui.prepare(*w.project);
  // The launch comes from the change between two prepare calls, upcoming in the first and live in
  // the second. The third call sees live after live and must not launch again.
  EXPECT_EQ(w.me.launched, std::vector<std::string>{services::test::TAVLO});
  w.world.clock->advance(1);
  w.ui.prepare(*w.project);
  EXPECT_EQ(w.me.launched.size(), 1u);
  // A tournament first seen live is not opened.
  EventsWorld late;
  const std::string id = late.bob_creates(3600);
  ASSERT_TRUE(late.me.events.join(id).ok);
  ASSERT_TRUE(late.bob.events.join(id).ok);
  ASSERT_TRUE(late.bob.events.start_now(id).ok);
  // No earlier prepare saw this tournament upcoming, so there is no change to react to, neither
  // now nor on the second call.
  late.ui.prepare(*late.project);
  late.world.clock->advance(1);
  late.ui.prepare(*late.project);
  EXPECT_TRUE(late.me.launched.empty());
}

TEST(EventsScreens, AFailedAutomaticStartReachesTheStatusAndTheBanner) {
  EventsWorld w;
  const std::string id = w.bob_creates(3600);
  ASSERT_TRUE(w.me.events.join(id).ok);
  ASSERT_TRUE(w.bob.events.join(id).ok);
  // Set before the prepare that launches, because the automatic start happens inside that call.
  w.me.launch_answer = {false, "Could not start 3D Tavlo."};
  w.ui.prepare(*w.project);
  ASSERT_TRUE(w.bob.events.start_now(id).ok);
  w.world.clock->advance(1);
  w.ui.prepare(*w.project);
  EXPECT_EQ(w.ui.status(), "Could not start 3D Tavlo.");
  // Comparing the whole list also checks that the failure was reported once. The banner matters
  // because the player may be on a page that does not show the Events status.
  EXPECT_EQ(w.banner.errors, std::vector<std::string>{"Could not start 3D Tavlo."});
}

// ---- lists -------------------------------------------------------------------------------------

TEST(EventsScreens, HomeAndListCardsShowTheTournaments) {
  // The zone stays in force until the end of the test, so preparing and drawing both use the same
  // clock.
  ZoneScope zone("UTC");
  EventsWorld w;
  // Starts one minute apart give the five tournaments distinct times.
  for (int i = 0; i < 5; ++i) w.bob_creates(3600 + i * 60);
  w.ui.prepare(*w.project);
  RecordingRenderer home;
  w.ui.draw(home, *w.project);
  const auto h = texts_of(home);
  EXPECT_TRUE(has(h, "Tournament: 3D Tavlo"));
  EXPECT_TRUE(has(h, "Entry:  Free"));
  EXPECT_GE(w.ui.home_list().hits().size(), 1u);
  // The authored Home cards stay hidden.
  EXPECT_EQ(w.obj("Rect 188").transparency, 0);
  EXPECT_EQ(w.obj("Tournament: 3D Stakkor").transparency, 0);
  // The Events list: five cards in two columns.
  w.show({COND_EVENTS});
  w.ui.prepare(*w.project);
  RecordingRenderer list;
  w.ui.draw(list, *w.project);
  const auto l = texts_of(list);
  EXPECT_TRUE(has(l, "Entry: Free"));
  EXPECT_TRUE(has(l, "3D Tavlo"));
  EXPECT_EQ(w.ui.events_list().geom()->n_cols, 2);
  // A press on a drawn card opens its detail screen.
  const auto& hit = w.ui.events_list().hits().front();
  EXPECT_TRUE(w.ui.handle_click(*w.project, (hit.box.x0 + hit.box.x1) / 2, (hit.box.y0 + hit.box.y1) / 2));
  EXPECT_EQ(w.ui.screen(), Screen::Detail);
  // A hit carries an index into the service's list. Drawing the cards in any other order than
  // list_tournaments returns would open the wrong tournament.
  EXPECT_EQ(w.ui.selected(), w.me.events.list_tournaments()[hit.index].id);
}

TEST(EventsScreens, AnEmptyListSaysHowToStartATournament) {
  EventsWorld w;
  w.show({COND_EVENTS});
  w.ui.prepare(*w.project);
  RecordingRenderer empty;
  w.ui.draw(empty, *w.project);
  EXPECT_TRUE(has(texts_of(empty), std::string(NO_TOURNAMENTS)));
  EXPECT_TRUE(has(texts_of(empty), std::string(NO_TOURNAMENTS_HINT)));
  w.bob_creates();
  // The hint depends on the list as prepare found it, so the new tournament needs a prepare and a
  // draw before the hint goes.
  w.ui.prepare(*w.project);
  RecordingRenderer one;
  w.ui.draw(one, *w.project);
  EXPECT_FALSE(has(texts_of(one), std::string(NO_TOURNAMENTS)));
}

TEST(EventsScreens, TheFrameFitOnlyGrows) {
  EventsWorld w;
  w.show({COND_EVENTS});
  auto& frame = w.obj("Events Rect 2");
  auto& outline = w.obj("Rect 173");
  // The outline is made 100 taller than the frame, so the first prepare has a difference to make
  // up.
  outline.rect_h = frame.rect_h + 100;
  w.ui.prepare(*w.project);
  EXPECT_NEAR(frame.rect_h, outline.rect_h, 0.01);
  const double grown = frame.rect_h;
  // Now the outline is far shorter. The frame keeps the height it had reached, so it does not jump
  // when the outline's height falls.
  outline.rect_h = 10;
  w.ui.prepare(*w.project);
  EXPECT_NEAR(frame.rect_h, grown, 0.01);
  EXPECT_FALSE(frame.rect_fill);
}

// ---- the form ----------------------------------------------------------------------------------

TEST(EventsForm, DateClampsWhileTypingAndOnCommit) {
  ZoneScope zone("UTC");
  EventsWorld w;
  w.ui.go_to(Screen::Create);
  // Taken from the form's own default, so the year limits below follow the world's clock instead
  // of a fixed year.
  const std::string this_year = w.ui.form()["year"];
  struct Case {
    const char* key;
    std::string typed;
    std::string typing;     // after the characters (final unset)
    std::string committed;  // after the commit
  };
  const std::string next = std::to_string(std::stoi(this_year) + 1);
  // The limits already apply while typing, but a single "0" is left alone since a second digit may
  // follow; the commit turns it into 1. Years are held between this one and the next.
  const Case cases[] = {
      {"month", "13", "12", "12"},
      {"month", "00", "1", "1"},
      {"month", "0", "0", "1"},
      {"year", "2099", next, next},
      {"year", "1999", this_year, this_year},
  };
  for (const auto& c : cases) {
    // Characters go to the focused field alone, so the focus must be set before typing. The commit
    // in the loop drops nothing the next case needs, as each case focuses again.
    w.ui.focus_field(c.key, std::nullopt, nullptr);
    w.ui.form()[c.key] = "";
    for (char ch : c.typed) w.ui.handle_char(std::string(1, ch));
    EXPECT_EQ(w.ui.form()[c.key], c.typing) << c.key << " " << c.typed;
    // A value that can be brought into range still counts as a valid commit.
    EXPECT_TRUE(w.ui.commit_field(c.key));
    EXPECT_EQ(w.ui.form()[c.key], c.committed) << c.key << " " << c.typed;
  }
  // 31 February becomes the month's last day.
  w.ui.form()["year"] = "2028";
  w.ui.form()["month"] = "2";
  w.ui.form()["day"] = "31";
  w.ui.validate_date(false);
  EXPECT_EQ(w.ui.form()["day"], "29");
  w.ui.form()["year"] = this_year;
  w.ui.form()["day"] = "3";
  w.ui.validate_date(false);
  EXPECT_EQ(w.ui.form()["day"], "3");  // one digit: left alone while typing
}

TEST(EventsForm, CommitsReportTheirLabelAndFixTheirValue) {
  EventsWorld w;
  w.ui.go_to(Screen::Create);
  struct Case {
    const char* key;
    const char* value;
    bool ok;
    const char* stored;  // nullptr: left as typed
    const char* status;
  };
  // Numbers out of range are corrected, such as 1 to 2 for the minimum and 200 to 128 for the cap.
  // Texts that cannot be read are refused and left as typed, so the player can correct them.
  const Case cases[] = {
      {"month", "", false, nullptr, "Invalid Month"},   {"day", "x", false, nullptr, "Invalid Day"},
      {"year", "26", false, nullptr, "Invalid Year"},   {"start", "1:2:3", false, nullptr, "Invalid Time"},
      {"start", "930", true, "9:30", ""},               {"ampm", "m", false, nullptr, "Invalid AM/PM"},
      {"ampm2", "P", true, "pm", ""},                   {"min", "1", true, "2", ""},
      {"cap", "200", true, "128", ""},                  {"min", "abc", false, nullptr, "Invalid Min Users"},
  };
  for (const auto& c : cases) {
    w.ui.form()[c.key] = c.value;
    EXPECT_EQ(w.ui.commit_field(c.key), c.ok) << c.key << "=" << c.value;
    EXPECT_EQ(w.ui.form()[c.key], c.stored ? c.stored : c.value) << c.key;
    if (!c.ok) {
      EXPECT_EQ(w.ui.status(), c.status);
      EXPECT_TRUE(w.ui.status_invalid());
      // Puts in a value that is valid for the kind of field: "am", a four-digit year, or "5",
      // which is a good month, day, hour and number of users. The std::string makes == compare the
      // characters and not the pointers.
      w.ui.form()[c.key] = c.key == std::string("ampm") ? "am" : c.key == std::string("year") ? "2026" : "5";
      EXPECT_TRUE(w.ui.commit_field(c.key));
      EXPECT_EQ(w.ui.status(), "") << "a valid commit clears its own message";
    }
  }
  // A maximum below the minimum is raised to it.
  w.ui.form()["min"] = "10";
  w.ui.form()["cap"] = "4";
  // The minimum is committed first, so the cap is compared with a value that has already been
  // checked.
  w.ui.commit_field("min");
  w.ui.commit_field("cap");
  EXPECT_EQ(w.ui.form()["cap"], "10");
}

TEST(EventsForm, AmPmShowsItsNormalFormOnlyWhileValid) {
  EventsWorld w;
  w.ui.go_to(Screen::Create);
  struct Case {
    const char* raw;
    const char* shown;
  };
  // Unlike norm_ampm, which turns "m" and an empty text into "am", the box shows such input
  // unchanged. Otherwise a value that the commit refuses would look valid.
  const Case cases[] = {{"m", "m"}, {"P", "pm"}, {"a", "am"}, {"", ""}, {"pM", "pm"}};
  for (const auto& c : cases) {
    w.ui.form()["ampm"] = c.raw;
    EXPECT_EQ(w.ui.form_box_text("ampm"), c.shown) << c.raw;
  }
  w.ui.form()["start"] = "930";
  EXPECT_EQ(w.ui.form_box_text("start"), "9:30");
  w.ui.form()["start"] = "1:2:3";
  EXPECT_EQ(w.ui.form_box_text("start"), "1:2:3");
  // The focus comes before the new text on purpose: the same "930" that showed as 9:30 above must
  // now stay as it is.
  w.ui.focus_field("start", std::nullopt, nullptr);
  w.ui.form()["start"] = "930";
  EXPECT_EQ(w.ui.form_box_text("start"), "930");  // the focused field shows what is typed
}

TEST(EventsForm, TimestampsOfMidnightAndNoonHours) {
  for (const char* zone_name : {"UTC", "America/New_York"}) {
    ZoneScope zone(zone_name);
    EventsWorld w;
    w.ui.go_to(Screen::Create);
    w.ui.form()["year"] = "2026";
    w.ui.form()["month"] = "3";
    // On this day New York moves its clocks forward at 2 am, so 12:15 am and 12:15 pm have
    // different offsets from UTC. A fixed offset would get one of the two wrong.
    w.ui.form()["day"] = "8";
    w.ui.form()["start"] = "12:15";
    // Twelve is the exception in the twelve-hour clock: 12 am is hour 0 and 12 pm is hour 12.
    // Adding 12 for each pm would give 24.
    for (const auto& [ampm, hour] : {std::pair{"am", 0}, std::pair{"pm", 12}}) {
      w.ui.form()["ampm"] = ampm;
      const auto t = w.ui.form_timestamp("start", "ampm");
      ASSERT_TRUE(t);
      const std::time_t s = static_cast<std::time_t>(*t);
      std::tm tm{};
      localtime_r(&s, &tm);
      EXPECT_EQ(tm.tm_hour, hour) << zone_name << " " << ampm;
      EXPECT_EQ(tm.tm_min, 15);
      EXPECT_EQ(tm.tm_mday, 8);
    }
    // mktime on its own would roll month 13 over into January of the next year; the form has to
    // give no timestamp instead.
    w.ui.form()["month"] = "13";
    EXPECT_FALSE(w.ui.form_timestamp("start", "ampm"));
  }
}

TEST(EventsForm, CreateFlowWithTheYearLimitAndAnEndOnTheNextDay) {
  ZoneScope zone("UTC");
  EventsWorld w;
  w.show({COND_EVENTS});
  EXPECT_TRUE(w.press("Create New Tournament"));
  EXPECT_TRUE(w.on(COND_CREATE));
  // Invalid month: red, no confirmation.
  w.ui.form()["month"] = "";
  w.press("Create Tournament");
  EXPECT_EQ(w.ui.status(), "Invalid Month");
  EXPECT_TRUE(w.ui.status_invalid());
  EXPECT_FALSE(w.ui.confirm());
  // More than a year ahead: grey.
  w.ui.go_to(Screen::Create);
  const std::tm now_tm = [&] {
    const std::time_t s = static_cast<std::time_t>(w.now());
    std::tm tm{};
    localtime_r(&s, &tm);
    return tm;
  }();
  // tm_year counts from 1900, and one more gives next year. Its 31 December is over a year away
  // from any day but 31 December itself.
  w.ui.form()["year"] = std::to_string(now_tm.tm_year + 1900 + 1);
  w.ui.form()["month"] = "12";
  w.ui.form()["day"] = "31";
  w.press("Create Tournament");
  EXPECT_EQ(w.ui.status(), ONE_YEAR_LIMIT);
  // The limit uses the same status line as the errors but is not marked invalid, which keeps it
  // from being shown in red.
  EXPECT_FALSE(w.ui.status_invalid());
  EXPECT_FALSE(w.ui.confirm());
  // Start in an hour, end at the same time: the end moves a day later.
  w.ui.go_to(Screen::Create);
  // An end equal to the start cannot mean a tournament of no length, so it is read as the same
  // time on the next day.
  w.ui.form()["end"] = w.ui.form()["start"];
  w.ui.form()["ampm2"] = w.ui.form()["ampm"];
  w.world.clock->advance(-7200);  // the form's start now lies two hours ahead
  w.press("Create Tournament");
  ASSERT_TRUE(w.ui.confirm()) << w.ui.status();
  EXPECT_TRUE(w.on(COND_SURE));
  EXPECT_TRUE(w.on(COND_CREATE));
  // Under the dim the form's own button does not answer: the press is taken and nothing is created.
  const auto created_before = w.me.events.list_tournaments().size();
  const runtime::EditorObject& create = w.obj("Create Tournament");
  // Pressed at the button's own centre, where it would certainly answer if the confirmation did
  // not cover it.
  EXPECT_TRUE(w.ui.handle_click(*w.project, create.x, create.y));
  EXPECT_TRUE(w.ui.confirm());
  EXPECT_EQ(w.me.events.list_tournaments().size(), created_before);
  // False is the right answer here: the loop handles the panel's buttons by name, and taking the
  // press would make Yes impossible to reach.
  EXPECT_FALSE(w.ui.handle_click(*w.project, w.obj("Yes 2").x, w.obj("Yes 2").y)) << "the panel's Yes is the loop's";
  // The Friends List open beside the form lies under the same dim: a press on it is taken too.
  std::vector<std::string> shown = w.project->model->active_condition_names();
  shown.push_back("Friends List");
  w.project->model->set_active_conditions(shown);
  const runtime::EditorObject* panel_part = nullptr;
  // Picks a control of the Friends List from what is really visible instead of naming one, so the
  // test does not depend on that panel's layout.
  for (runtime::EditorObject* o : runtime::visible(*w.project)) {
    if (runtime::is_friends_or_chat_ui_object(*o) && o->has_hitbox) panel_part = o;
  }
  ASSERT_NE(panel_part, nullptr) << "the Friends List shows a control";
  // Makes sure the point belongs to the Friends List. Without this check the next line could pass
  // on an empty part of the screen.
  ASSERT_TRUE(runtime::friends_chat_covers_point(*w.project, panel_part->x, panel_part->y));
  EXPECT_TRUE(w.ui.handle_click(*w.project, panel_part->x, panel_part->y)) << panel_part->name;
  EXPECT_TRUE(w.ui.confirm());
  shown.pop_back();
  w.project->model->set_active_conditions(shown);
  w.press("Yes 2");
  ASSERT_EQ(w.ui.screen(), Screen::Detail) << w.ui.status();
  const auto t = w.me.events.get_tournament(w.ui.selected());
  ASSERT_TRUE(t);
  // Equal clock times one day apart. In UTC a day is 86400 seconds long; a zone with daylight
  // saving could make it an hour more or less.
  EXPECT_DOUBLE_EQ(t->end_at - t->start_at, 86400);
  EXPECT_EQ(t->entry_cents, 0);
  // The form's default, which nobody changed on the way to the service.
  EXPECT_EQ(t->cap, 16);
}

// Every row's controls start at one left edge, frame after frame and whatever the clocks hold.
TEST(EventsForm, EveryRowStartsInTheOneControlColumn) {
  EventsWorld w;
  w.show({COND_CREATE});
  w.ui.go_to(Screen::Create);
  w.ui.apply_conditions(*w.project);
  // Collects the left edge of the first control in each row, from the object's bounding box, so
  // boxes of different widths can be compared.
  const auto left_edges = [&] {
    std::vector<double> lefts;
    for (const char* first : {"Tri 9", "8", "12", "12 2", "9999", "9999 2", "100"})
      lefts.push_back(scene::object_aabb(w.obj(first)).x0);
    return lefts;
  };
  auto& box = w.obj("12");
  // The laid-out width counts if there is one, otherwise the width of the authored rectangle.
  const auto width = [&] { return box.box_width > 0 ? box.box_width : box.rect_w; };
  // One character makes the clock box narrow; "12:45" further down makes it wide. The left edge
  // must be the same for both.
  w.ui.form()["start"] = "1";
  w.ui.prepare(*w.project);
  const std::vector<double> first = left_edges();
  const double narrow_w = width();
  for (double left : first) EXPECT_NEAR(left, first[0], 0.5);
  w.ui.form()["start"] = "12:45";
  // Prepared twice because a layout that starts from its own earlier result would move a little
  // further with each frame.
  w.ui.prepare(*w.project);
  w.ui.prepare(*w.project);
  const std::vector<double> again = left_edges();
  for (std::size_t i = 0; i < again.size(); ++i) EXPECT_NEAR(again[i], first[i], 0.5) << i;
  w.ui.form()["month"] = "";  // an emptied box narrows its row: the column stays
  w.ui.prepare(*w.project);
  const std::vector<double> emptied = left_edges();
  for (std::size_t i = 0; i < emptied.size(); ++i) EXPECT_NEAR(emptied[i], first[i], 0.5) << i;
  // Confirms that the box really changed its width; otherwise the equal edges would prove nothing.
  EXPECT_GT(width(), narrow_w);
  // The am/pm box follows its clock, still right of it.
  EXPECT_GT(scene::object_aabb(w.obj("am")).x0, scene::object_aabb(box).x1);
  EXPECT_EQ(w.obj("100").text, "Free");
  EXPECT_EQ(w.obj("100").font_size, w.obj("9999").font_size) << "the fee is a box like the others";
  EXPECT_EQ(w.obj("Entry Fee:").text, ENTRY_FEE_LABEL);
  EXPECT_EQ(w.obj("Create Help 3").text, CREATE_PRIZE_LINE);
  // Changed texts still start where the lines beside them do.
  const auto left = [&](std::string_view name) { return w.obj(name).x - w.obj(name).rect_w / 2; };
  EXPECT_NEAR(left("Entry Fee:"), left("Game Label"), 0.01);
  EXPECT_NEAR(left("Create Help 3"), left("Create Help 1"), 0.01);
  // The separate dollar sign is hidden, since it would otherwise stand next to the word "Free".
  EXPECT_EQ(w.obj("$").transparency, 0);
}

// ---- detail, match, results -------------------------------------------------------------------

TEST(EventsScreens, DetailButtonLabel) {
  EventsWorld w;
  w.show({COND_DETAIL});
  const std::string open = w.bob_creates(3600, 4);
  const std::string full = w.bob_creates(3600, 2);
  // Bob and a second user fill both places, so the local player sees a full tournament without
  // being on its roster.
  ASSERT_TRUE(w.bob.events.join(full).ok);
  w.bob.as("user:carl", "Carl");
  ASSERT_TRUE(w.bob.events.join(full).ok);
  const std::string mine = w.bob_creates(3600, 4);
  ASSERT_TRUE(w.me.events.join(mine).ok);
  // The label follows the player's own standing first: on the roster it offers the check-in,
  // otherwise it depends on whether a place is left. A missing tournament keeps the ordinary
  // label.
  const std::pair<std::string, const char*> cases[] = {{open, "Sign Up"}, {full, "Full"}, {mine, "Check In"},
                                                       {"gone", "Sign Up"}};
  for (const auto& [id, label] : cases) {
    w.ui.go_to(Screen::Detail, id);
    w.ui.prepare(*w.project);
    EXPECT_EQ(w.obj("Sign Up").text, label) << id;
    // Even "Full" keeps its hit box, so the press is still taken by the button and does not fall
    // through.
    EXPECT_TRUE(w.obj("Sign Up").has_hitbox);
  }
  // "gone" was the last case in the loop, so the objects still hold its values.
  EXPECT_EQ(w.obj("9999 4").text, "0");  // the missing tournament
  w.ui.go_to(Screen::Detail, open);
  w.ui.prepare(*w.project);
  EXPECT_EQ(w.obj("Detail Entry Label").text, "Entry");
  EXPECT_EQ(w.obj("Entry Fee: $100").text, "Free") << "the label already says \"Entry\"";
  w.ui.go_to(Screen::Detail, full);
  w.ui.prepare(*w.project);
  EXPECT_EQ(w.obj("9999 4").text, "2");
  EXPECT_EQ(w.obj("9999 3").text, "2");
  EXPECT_EQ(w.ui.cover_product(), services::test::TAVLO);
}

TEST(EventsScreens, MatchScreenTexts) {
  struct Case {
    const char* what;
    std::function<std::string(EventsWorld&)> setup;
    const char* label;
    const char* status;
    const char* primary;
  };
  // Each setup brings a new world one step further and returns the tournament's id. The steps
  // follow the service's own order: join, check in, start, report.
  const Case cases[] = {
      {"not joined", [](EventsWorld& w) { return w.bob_creates(); }, "Starts in:",
       "Sign up on Join Tournament first.", "Join Tournament"},
      {"joined",
       [](EventsWorld& w) {
         auto id = w.bob_creates();
         w.me.events.join(id);
         return id;
       },
       "Starts in:", "Check in so you are in the bracket.", "Check In"},
      {"checked in",
       [](EventsWorld& w) {
         auto id = w.bob_creates();
         w.me.events.join(id);
         w.me.events.check_in(id);
         return id;
       },
       "Starts in:", "You are in. The game will open at start time.", "Waiting"},
      {"match ready",
       [](EventsWorld& w) {
         auto id = w.bob_creates();
         w.me.events.join(id);
         w.bob.events.join(id);
         // start_now needs the two players joined just above; with nobody on the roster it is
         // refused.
         w.bob.events.start_now(id);
         return id;
       },
       "Connect in:", "Your match is ready. Open the game before the timer hits 0.", "Waiting"},
      {"done",
       [](EventsWorld& w) {
         auto id = w.bob_creates();
         w.me.events.join(id);
         w.bob.events.join(id);
         w.bob.events.start_now(id);
         // With two players the one match is also the final, so Bob's report ends the tournament
         // and leaves the local player out.
         w.bob.events.report_result(id);
         return id;
       },
       "Starts in:", "You are out.", "View Bracket"},
  };
  for (const auto& c : cases) {
    EventsWorld w;
    w.show({COND_MATCH});
    // The setup runs before the screen is opened, so the first prepare already sees the final
    // state of the case.
    const std::string id = c.setup(w);
    w.ui.go_to(Screen::Match, id);
    w.ui.prepare(*w.project);
    EXPECT_EQ(w.obj("Match Countdown Label").text, c.label) << c.what;
    EXPECT_EQ(w.obj("Match Status").text, c.status) << c.what;
    EXPECT_EQ(w.obj("Check In 2").text, c.primary) << c.what;
    if (std::string(c.what) == "match ready") {
      EXPECT_EQ(w.obj("Match Opponent").text, "Bob");
      EXPECT_TRUE(w.obj("Open Game").has_hitbox);
    }
    if (std::string(c.what) == "done") {
      // The countdown itself shows that it is over; the label before it stays "Starts in:".
      EXPECT_EQ(w.obj("Match Countdown").text, "ended");
    }
    // The status is centred on the match card like its other lines, its buttons' margin inside it.
    const auto& s = w.obj("Match Status");
    const auto& card = w.obj("Match Card");
    // x is the centre of both objects, so equal values mean centred. The two checks after it keep
    // at least 24 free on each side of the card.
    EXPECT_DOUBLE_EQ(s.x, card.x) << c.what;
    EXPECT_GE(s.x - s.box_width / 2, card.x - card.rect_w / 2 + 24) << c.what;
    EXPECT_LE(s.x + s.box_width / 2, card.x + card.rect_w / 2 - 24) << c.what;
    EXPECT_GE(s.box_width, 80);
  }
}

TEST(EventsScreens, AByeShowsAsTheOpponent) {
  EventsWorld w;
  w.show({COND_MATCH});
  const std::string id = w.bob_creates();
  w.me.events.join(id);
  w.bob.events.join(id);
  w.bob.as("user:carl", "Carl");
  // Three players in a bracket of four leave one without an opponent.
  w.bob.events.join(id);
  for (const char* user : {"user:alice", "user:bob", "user:carl"}) {
    // The one local client signs in as each user in turn, which checks in all three.
    w.me.as(user, "x");
    w.me.events.check_in(id);
  }
  // Bob created the tournament and his client is still signed in as Carl, so it has to change back
  // before the start.
  w.bob.as("user:bob", "Bob");
  ASSERT_TRUE(w.bob.events.start_now(id).ok);
  bool found = false;
  // The test does not assume who gets the bye. It is the player whose match is already won
  // although nobody has reported a result.
  for (const char* user : {"user:alice", "user:bob", "user:carl"}) {
    w.me.as(user, "x");
    const auto m = w.me.events.my_match(id);
    if (!m || m->result != "win") continue;
    found = true;
    w.ui.go_to(Screen::Match, id);
    w.ui.prepare(*w.project);
    EXPECT_EQ(w.obj("Match Opponent").text, "(bye)");
    EXPECT_EQ(w.obj("Match Status").text, "You are in. The game will open at start time.");
  }
  // Without this the loop could skip every user and the test would pass without having checked a
  // screen.
  EXPECT_TRUE(found);
}

TEST(EventsScreens, MatchPrimaryAction) {
  EventsWorld w;
  w.show({COND_MATCH});
  // Missing: the list. Not on the roster: the detail screen.
  w.ui.go_to(Screen::Match, "gone");
  EXPECT_TRUE(w.press("Check In 2"));
  EXPECT_EQ(w.ui.screen(), Screen::List);
  const std::string id = w.bob_creates();
  w.ui.go_to(Screen::Match, id);
  w.press("Check In 2");
  EXPECT_EQ(w.ui.screen(), Screen::Detail);
  // Joined: checks in; the message shows in the match card's line.
  w.me.events.join(id);
  w.show({COND_MATCH});
  w.ui.go_to(Screen::Match, id);
  w.press("Check In 2");
  EXPECT_EQ(w.ui.status(), "Checked in.");
  EXPECT_TRUE(w.me.events.is_checked_in(id));
  RecordingRenderer r;
  w.ui.draw(r, *w.project);
  const auto* line = overlay_text(r, "Checked in.");
  ASSERT_NE(line, nullptr);
  // Unlike the detail screen's status, which follows the join button, this line is expected at a
  // fixed place.
  EXPECT_DOUBLE_EQ(line->options.position.x, 362);
  EXPECT_DOUBLE_EQ(line->options.position.y, 686);
  // Live with an open match: opens the game.
  w.bob.events.join(id);
  w.bob.events.start_now(id);
  // The same button does a different thing at each stage of the tournament, so the name of the
  // pressed object stays the same throughout this test.
  w.press("Check In 2");
  EXPECT_EQ(w.me.launched.size(), 1u);
  // Done: the results.
  w.bob.events.report_result(id);
  w.press("Check In 2");
  EXPECT_EQ(w.ui.screen(), Screen::Results);
}

TEST(EventsScreens, OpenGameRefusedBeforeTheStart) {
  EventsWorld w;
  w.show({COND_MATCH});
  const std::string id = w.bob_creates();
  w.ui.go_to(Screen::Match, id);
  // The press is taken although the game is not opened; the reason appears in the status and
  // nothing is launched.
  EXPECT_TRUE(w.ui.handle_scene_button(*w.project, "Open Game", 0, 0));
  EXPECT_EQ(w.ui.status(), NOT_STARTED);
  EXPECT_TRUE(w.me.launched.empty());
}

TEST(EventsScreens, ResultsFillTheBracketSlots) {
  EventsWorld w;
  // Room for four but only two join. The title goes by the cap while the slots go by the matches
  // that were really made.
  const std::string id = w.bob_creates(3600, 4);
  w.me.events.join(id);
  w.bob.events.join(id);
  ASSERT_TRUE(w.bob.events.start_now(id).ok);
  w.show({COND_RESULTS});
  w.ui.go_to(Screen::Results, id);
  w.ui.apply_conditions(*w.project);
  EXPECT_TRUE(w.on(COND_RESULTS));
  w.ui.prepare(*w.project);
  EXPECT_EQ(w.obj("Bracket Title").text, "Bracket: 4");
  // Computed from the centre and the width, so a title whose text changed is checked at its left
  // edge.
  const auto left = [&](std::string_view name) { return w.obj(name).x - w.obj(name).rect_w / 2; };
  EXPECT_NEAR(left("Bracket Title"), left("Events Title"), 0.01) << "the title starts where every page title does";
  // Two players: the one match is the final, in pair 7.
  const std::string a = w.obj("Bracket M7 A").text, b = w.obj("Bracket M7 B").text;
  // Which of the two stands on side A is left to the service, so both orders are accepted.
  EXPECT_TRUE((a == "Alice" && b == "Bob") || (a == "Bob" && b == "Alice")) << a << " / " << b;
  w.bob.events.report_result(id);
  w.ui.prepare(*w.project);
  // The mark is added to the winner's name; a prepare after the report is needed for it to appear.
  EXPECT_TRUE(w.obj("Bracket M7 A").text.ends_with("  (won)") || w.obj("Bracket M7 B").text.ends_with("  (won)"));
}

// ---- dispatch ---------------------------------------------------------------------------------

TEST(EventsDispatch, NameTable) {
  struct Case {
    const char* name;
    Screen from;
    Screen to;
  };
  // Several objects lead to the same place because the pages carry copies under different names.
  // "Rect 185" is pressed on the detail screen, where it is taken but leads nowhere new.
  const Case cases[] = {
      {"Create New Tournament", Screen::List, Screen::Create}, {" + ", Screen::List, Screen::Create},
      {"Events 5", Screen::Create, Screen::List},              {"Events 6", Screen::Detail, Screen::List},
      {"Events 7", Screen::Match, Screen::List},               {"B16 Events", Screen::Results, Screen::List},
      {"Bracket", Screen::Match, Screen::Results},             {"Match Bracket", Screen::Match, Screen::Results},
      {"Bracket Back Match", Screen::Results, Screen::Match},  {"B64 Check In", Screen::Results, Screen::Match},
      {"Rect 174", Screen::List, Screen::Detail},              {"Entry Fee: $5 3", Screen::List, Screen::Detail},
      {"Rect 189", Screen::List, Screen::Detail},              {"Rect 185", Screen::Detail, Screen::Detail},
  };
  for (const auto& c : cases) {
    EventsWorld w;
    // Two tournaments, because some of the card names stand for the second card, which does
    // nothing without one.
    w.bob_creates(3600);
    w.bob_creates(3700);
    w.show({COND_EVENTS});
    // No tournament has the id "x", so moving between screens must work without looking it up. The
    // cards pick their own tournament.
    w.ui.go_to(c.from, "x");
    EXPECT_TRUE(w.ui.handle_scene_button(*w.project, c.name, 0, 0)) << c.name;
    EXPECT_EQ(w.ui.screen(), c.to) << c.name;
  }
  EventsWorld w;
  // A name of the shell is not taken, so the shell can act on it.
  EXPECT_FALSE(w.ui.handle_scene_button(*w.project, "Store", 0, 0));
  // The game and am/pm toggles.
  w.ui.go_to(Screen::Create);
  w.ui.handle_scene_button(*w.project, "Tri 10", 0, 0);
  EXPECT_EQ(w.ui.form()["product"], "com.local.3d-stakkor");
  w.ui.handle_scene_button(*w.project, "3D Tavlo 7", 0, 0);
  EXPECT_EQ(w.ui.form()["product"], "com.local.3d-tavlo");
  const std::string before = w.ui.form()["ampm2"];
  w.ui.handle_scene_button(*w.project, "Tri 13", 0, 0);
  // Compared with the value before and not with a fixed one, since the default end may fall in
  // either half of the day.
  EXPECT_NE(w.ui.form()["ampm2"], before);
  // The second authored card needs two tournaments.
  EventsWorld one;
  one.bob_creates();
  one.ui.handle_scene_button(*one.project, "Rect 177", 0, 0);
  EXPECT_EQ(one.ui.screen(), Screen::List);
}

TEST(EventsDispatch, EscapeLadder) {
  EventsWorld w;
  const std::string id = w.bob_creates();
  w.ui.go_to(Screen::Create);
  w.ui.focus_field("month", std::nullopt, nullptr);
  w.ui.form()["month"] = "13";
  // Escape undoes one layer at a time: first the focus, then the confirmation, then the screen.
  // Leaving the field commits it, which is why 13 turns into 12.
  EXPECT_TRUE(w.ui.handle_key("ESCAPE"));
  EXPECT_EQ(w.ui.focus(), "");
  EXPECT_EQ(w.ui.form()["month"], "12");  // committed
  EXPECT_EQ(w.ui.screen(), Screen::Create);
  w.ui.open_join_confirm(*w.project);
  EXPECT_TRUE(w.ui.handle_key("ESCAPE"));
  EXPECT_FALSE(w.ui.confirm());
  EXPECT_EQ(w.ui.screen(), Screen::Create);
  // Match and results both go back to the detail screen, whichever screen the player came from,
  // and the selection is kept so that it has something to show.
  const std::pair<Screen, Screen> back[] = {{Screen::Create, Screen::List},
                                            {Screen::Detail, Screen::List},
                                            {Screen::Match, Screen::Detail},
                                            {Screen::Results, Screen::Detail}};
  for (const auto& [from, to] : back) {
    w.ui.go_to(from, id);
    EXPECT_TRUE(w.ui.handle_key("ESCAPE"));
    EXPECT_EQ(w.ui.screen(), to);
    EXPECT_EQ(w.ui.selected(), id);
  }
  w.ui.go_to(Screen::List);
  // The list is the bottom of the ladder, so the key is left for others to handle.
  EXPECT_FALSE(w.ui.handle_key("ESCAPE"));
  EXPECT_FALSE(w.ui.handle_key("LEFT"));  // no focus
}

TEST(EventsDispatch, TypingLimitsAndEditingKeys) {
  EventsWorld w;
  w.ui.go_to(Screen::Create);
  w.ui.focus_field("year", std::nullopt, nullptr);
  const std::string year = w.ui.form()["year"];
  // The year already has four digits. The press is still taken, so the digit does not end up in
  // another field.
  EXPECT_TRUE(w.ui.handle_char("7"));  // a fifth digit: taken, nothing changes
  EXPECT_EQ(w.ui.form()["year"], year);
  w.ui.focus_field("min", std::nullopt, nullptr);
  EXPECT_TRUE(w.ui.handle_char("x"));  // a letter: taken, nothing changes
  EXPECT_EQ(w.ui.form()["min"], "2");
  // Input is handled one character at a time; a longer string is not taken at all.
  EXPECT_FALSE(w.ui.handle_char("ab"));
  // The caret goes in front of the "2", so typing "1" gives 12 and not 21, and leaves the caret
  // between the two digits.
  EXPECT_TRUE(w.ui.handle_key("HOME"));
  EXPECT_TRUE(w.ui.handle_char("1"));
  EXPECT_EQ(w.ui.form()["min"], "12");
  EXPECT_EQ(w.ui.caret(), 1);
  // DELETE removes the digit after the caret and BACKSPACE the one before it, so from 1|2 they
  // leave "1" and then nothing.
  EXPECT_TRUE(w.ui.handle_key("DELETE"));
  EXPECT_EQ(w.ui.form()["min"], "1");
  EXPECT_TRUE(w.ui.handle_key("BACKSPACE"));
  EXPECT_EQ(w.ui.form()["min"], "");
  EXPECT_FALSE(w.ui.handle_key("TAB"));
  // Month: 1 then 3 leaves 12 with the caret at the end; 0 twice leaves 1.
  w.ui.focus_field("month", std::nullopt, nullptr);
  // Emptied directly, without a key press; the typing that follows has to cope with a caret that
  // may lie beyond the text.
  w.ui.form()["month"] = "";
  w.ui.handle_char("1");
  w.ui.handle_char("3");
  EXPECT_EQ(w.ui.form()["month"], "12");
  EXPECT_EQ(w.ui.caret(), 2);
  w.ui.form()["month"] = "";
  w.ui.handle_char("0");
  w.ui.handle_char("0");
  EXPECT_EQ(w.ui.form()["month"], "1");
  EXPECT_TRUE(w.ui.handle_key("ENTER"));
  EXPECT_EQ(w.ui.focus(), "");
  EXPECT_FALSE(w.ui.handle_char("1"));  // no focus: goes on to other fields
}

TEST(EventsDispatch, APressElsewhereCommitsAndDropsTheFocus) {
  EventsWorld w;
  w.show({COND_CREATE});
  w.ui.go_to(Screen::Create);
  w.ui.apply_conditions(*w.project);
  w.ui.prepare(*w.project);
  auto& field = w.obj("12");
  // The press position sets the caret. 200 to the right of the field's centre is past its text, so
  // the caret goes to the end.
  EXPECT_TRUE(w.ui.handle_scene_button(*w.project, "12", field.x + 200, field.y));
  EXPECT_EQ(w.ui.focus(), "start");
  EXPECT_EQ(w.ui.caret(), static_cast<int>(w.ui.form()["start"].size()));  // nearest the press: the end
  w.ui.form()["start"] = "930";
  // The press hits nothing and is passed on, yet it still ends the editing: the commit turns 930
  // into 9:30 before the focus goes.
  EXPECT_FALSE(w.ui.handle_click(*w.project, 1200, 900));
  EXPECT_EQ(w.ui.focus(), "");
  EXPECT_EQ(w.ui.form()["start"], "9:30");
  // The create press commits a focused field before validating it.
  w.ui.focus_field("month", std::nullopt, nullptr);
  // The focused field holds the invalid value, so the message shows that the commit and the
  // validation both read the current text.
  w.ui.form()["month"] = "";
  w.ui.handle_scene_button(*w.project, "Create Tournament", 0, 0);
  EXPECT_EQ(w.ui.status(), "Invalid Month");
  EXPECT_EQ(w.ui.focus(), "");
}

TEST(EventsDispatch, WheelScrollsTheVisibleList) {
  EventsWorld w;
  // Thirty cards make the list longer than its window, so there is room to scroll.
  for (int i = 0; i < 30; ++i) w.bob_creates(3600 + i * 60);
  w.show({COND_EVENTS});
  w.ui.prepare(*w.project);
  const auto clip = w.ui.events_list().clip_box(*w.project);
  ASSERT_TRUE(clip);
  w.ui.handle_wheel(*w.project, (clip->x0 + clip->x1) / 2, (clip->y0 + clip->y1) / 2, -2);
  // Two steps of 48 each; a negative wheel value moves down the list and raises the offset.
  EXPECT_DOUBLE_EQ(w.ui.events_list().scroll, 96);
  // This point lies outside the list's window, so the same wheel movement must leave the offset at
  // 96.
  w.ui.handle_wheel(*w.project, 5, 5, -2);
  EXPECT_DOUBLE_EQ(w.ui.events_list().scroll, 96);
}

}  // namespace
}  // namespace morlo::screens
