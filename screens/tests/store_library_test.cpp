// screens/tests/store_library_test.cpp — the store's price labels and purchase buttons, the Library
// grid and its empty card, the Play Game hit test and the per-turn checkout follow-up.
#include <gtest/gtest.h>

#include "screens/tests/purchase_fixture.h"
#include "designer/scene/list_layout.h"
#include "shell/runtime/hit_test.h"
#include "shell/services/catalog.h"

namespace morlo::screens {
namespace {

using testing::PurchaseWorld;
using services::STAKKOR_ID;
using services::TAVLO_ID;

// Checks what the purchase flow writes into the Store and Library pages and how it follows a
// checkout. Tests change ownership, prices, the search text or the fake server's sessions, then
// call one of the flow's apply or tick methods and read the scene objects. Those methods act on
// the current state when called, so a change shows after the next call and not before. Visibility
// is judged by on_show, which wants the object on the current page and its transparency above
// 0.01, because the flow hides things by setting transparency to 0.
bool on_show(runtime::PlayProject& p, std::string_view name) {
  for (const EditorObject* o : runtime::visible(p))
    if (o->name == name && o->transparency > 0.01) return true;
  return false;
}

struct LabelCase {
  const char* name;
  const char* text;
  std::vector<std::string> tags;
  bool label;
  const char* product;
};

class PriceLabelTest : public ::testing::TestWithParam<LabelCase> {};

// Whether an object is a price label and which game it belongs to are separate answers: a label
// may name no game, and an entry fee is no label though its tag names one.
TEST_P(PriceLabelTest, NamesTextsAndTagsDecide) {
  EditorObject o{.name = GetParam().name, .condition_tags = GetParam().tags};
  o.text = GetParam().text;
  EXPECT_EQ(is_price_label(o), GetParam().label);
  EXPECT_EQ(price_label_product(o), GetParam().product);
}

// A name that starts with a dollar sign is enough, whatever the text. Otherwise the text decides
// for an object such as "Price", but not for "Title" with "$4.99". The game comes from the name or
// from a condition tag, in either case of letters.
INSTANTIATE_TEST_SUITE_P(
    Labels, PriceLabelTest,
    ::testing::Values(LabelCase{"$5 Tavlo", "$9", {}, true, TAVLO_ID},
                      LabelCase{"$ 5 2", "x", {"Game: 3D Stakkor"}, true, STAKKOR_ID},
                      LabelCase{"Price", " $ 5.00 ", {}, true, ""}, LabelCase{"Price", "Free", {"STAKKOR"}, true, STAKKOR_ID},
                      LabelCase{"Entry Fee: $5", "$5", {"Game: 3D Tavlo"}, false, TAVLO_ID},
                      LabelCase{"entry fee 2", "Free", {}, false, ""}, LabelCase{"Title", "$4.99", {}, false, ""}));

TEST(StorePrices, TheCatalogPriceOrFreeEveryFrame) {
  PurchaseWorld w;
  w.show({"Game: 3D Tavlo"});
  auto& named = w.obj("$5 Tavlo");
  auto& by_text = w.obj("$ 5");
  w.flow->apply_store_prices(w.pr());
  EXPECT_EQ(named.text, "$4.99");
  EXPECT_EQ(by_text.text, "$4.99");
  // Puts the designed text back, as if the scene had been reset, to show that the label is
  // recognised again by its name.
  named.text = "$5";
  w.flow->apply_store_prices(w.pr());
  EXPECT_EQ(named.text, "$4.99") << "a label named for its price is found on every frame";
  // Borrows the scene's first object and renames it, which gives a label by text with no game in
  // its name.
  EditorObject& stray = *w.pr().model->states.front()->objects.front();
  stray.name = "Badge";
  stray.text = "$5";
  w.flow->apply_store_prices(w.pr());
  EXPECT_EQ(stray.text, "$5") << "a price label that names no game keeps its text";
}

// With the free flag on, a label needs no game to become "Free", so the stray one changes here
// while it kept its text in the priced world. Nobody is signed in, and the games still count as
// owned.
TEST(StorePrices, TheFreeFlagMakesEveryLabelFreeAndEveryGameOwned) {
  PurchaseWorld w({.priced = false});
  w.show({"Store"});
  EditorObject& stray = *w.pr().model->states.front()->objects.front();
  stray.name = "Badge";
  stray.text = "$5";
  w.flow->apply_store_prices(w.pr());
  EXPECT_EQ(w.obj("$5 Stakkor").text, "Free");
  EXPECT_EQ(stray.text, "Free");
  w.flow->apply_owned_purchase_buttons(w.pr());
  for (const char* b : {"Purchase", "Purchase 2"}) {
    EXPECT_EQ(w.obj(b).text, "In Library");
    EXPECT_FALSE(w.obj(b).has_hitbox);
  }
}

TEST(StoreButtons, OwnedAndNotOwnedLooks) {
  PurchaseWorld w;
  w.sign_in();
  // Buys one of the two games, so both looks can be compared in the same pass.
  ASSERT_TRUE(w.svc->catalog.mock_purchase(STAKKOR_ID).ok);
  w.flow->apply_owned_purchase_buttons(w.pr());
  const auto& tavlo = w.obj("Purchase");
  const auto& stakkor = w.obj("Purchase 2");
  EXPECT_EQ(tavlo.text, "Download");
  EXPECT_TRUE(tavlo.has_hitbox);
  // The game still for sale has an unfilled button with one layer that can be pressed. The owned
  // one is filled, has a second layer with a gap of 4, and no longer takes presses.
  EXPECT_FALSE(tavlo.rect_fill);
  EXPECT_EQ(tavlo.rect_layers, 1);
  EXPECT_TRUE(tavlo.rect_layer_gaps.empty());
  EXPECT_EQ(stakkor.text, "In Library");
  EXPECT_FALSE(stakkor.has_hitbox);
  EXPECT_TRUE(stakkor.rect_fill);
  EXPECT_EQ(stakkor.rect_layers, 2);
  EXPECT_EQ(stakkor.rect_layer_gaps, (model::RealList{4}));
  EXPECT_TRUE(stakkor.border);
  EXPECT_TRUE(stakkor.hitbox_defaults_seeded);
}

// Slots are filled in the order of purchase, not in the order of the cards. Stakkor is bought
// first and takes the slot at x 217; Tavlo follows in the next one at 529, which is 312 further
// right.
TEST(Library, CardsFollowThePurchaseOrder) {
  PurchaseWorld w;
  w.sign_in();
  w.show({"Library"});
  w.flow->apply_library_owned(w.pr());
  for (const char* n : {"Game: Stakkor [Cont]", "3D Stakkor Elo", "Play Game 2"})
    EXPECT_EQ(w.obj(n).transparency, 0) << "no game owned, no card: " << n;
  ASSERT_TRUE(w.svc->catalog.mock_purchase(STAKKOR_ID).ok);
  // A rating is stored for Stakkor alone, so its card reads 1234 while Tavlo falls back to 1000.
  w.svc->profile.store.update([](Json& s) { s["_elo_ratings"] = Json{{STAKKOR_ID, 1234}}; });
  w.flow->apply_library_owned(w.pr());
  EXPECT_EQ(w.obj("Game: Stakkor [Cont]").x, 217);
  EXPECT_EQ(w.obj("Game: Stakkor [Cont]").y, 393);
  EXPECT_EQ(w.obj("3D Stakkor 3").y, 331);
  EXPECT_EQ(w.obj("3D Stakkor Elo").text, "Elo: 1234");
  EXPECT_TRUE(w.obj("Play Game 2").has_hitbox);
  // On a game's card the Play button takes the press and the container does not.
  EXPECT_FALSE(w.obj("Game: Stakkor [Cont]").has_hitbox);
  EXPECT_EQ(w.obj("Play Game").transparency, 0);
  ASSERT_TRUE(w.svc->catalog.mock_purchase(TAVLO_ID).ok);
  w.flow->apply_library_owned(w.pr());
  EXPECT_EQ(w.obj("Game: 3D Tavlo [Cont]").x, 529);
  EXPECT_EQ(w.obj("Play Game").x, 529);
  EXPECT_EQ(w.obj("3D Tavlo Elo").text, "Elo: 1000");
  // Laid out once per owned order: a moved card stays until the order changes.
  w.obj("Play Game").x = 1;
  // The owned list is unchanged, so this call must leave the moved button at 1.
  w.flow->apply_library_owned(w.pr());
  EXPECT_EQ(w.obj("Play Game").x, 1);
}

TEST(Library, AThirdOwnedProductIsNotShown) {
  PurchaseWorld w;
  w.sign_in();
  w.show({"Library"});
  // The unknown product stands first in the list, yet it takes no slot: Stakkor still lands at
  // 217.
  w.svc->profile.store.update([](Json& s) { s["owned_product_ids"] = Json::array({"com.other.game", STAKKOR_ID}); });
  w.flow->apply_library_owned(w.pr());
  EXPECT_EQ(w.obj("Game: Stakkor [Cont]").x, 217);
  EXPECT_EQ(w.obj("Game: 3D Tavlo [Cont]").transparency, 0);
}

// What a press at a point of the Library takes, and where it leads: the hit object's name and the
// pages on after its click actions.
struct LibraryPress {
  // Stays empty when nothing was hit, and also when the press launched a game.
  std::string hit;
  std::vector<std::string> pages;
  // The product id of the launched game, or empty.
  std::string play;
};
// Asks for a game first and looks at the scene's hitboxes only if there is none, so a launch runs
// no page action. After a click the Library is shown again, which lets several presses follow one
// another from the same page.
LibraryPress press_library(PurchaseWorld& w, double x, double y) {
  LibraryPress out;
  out.play = w.flow->play_game_at_point(w.pr(), x, y).value_or("");
  if (!out.play.empty()) return out;
  EditorObject* hit = runtime::hitbox_at(w.pr(), w.ctx.context, x, y);
  if (!hit) return out;
  out.hit = hit->name;
  w.pr().model->run_hitbox_actions(hit, "click");
  out.pages = w.active();
  w.show({"Library"});
  return out;
}

// The objects of the empty card and the Stakkor card that show, by name.
std::vector<std::string> library_on_show(PurchaseWorld& w) {
  // Names come out group by group, as container, title, play button and rating. The expected lists
  // in the tests rely on that order.
  std::vector<std::string> out;
  for (const LibraryCard& card : LIBRARY_GROUPS)
    for (std::string_view n : {card.container, card.title, card.play, card.elo})
      if (on_show(w.pr(), n)) out.emplace_back(n);
  return out;
}

// The empty card borrows the Tavlo card's objects: the title holds the line, the rating holds the
// hint and the button gets a new text. The frame alone takes presses, which is why each point
// tried below reports the frame as hit.
TEST(Library, NoGameShowsTheFirstCardsFrameSayingSoAndItsPressLeadsToTheStore) {
  PurchaseWorld w;
  w.sign_in();
  w.show({"Library"});
  w.flow->apply_library_owned(w.pr());
  EXPECT_EQ(library_on_show(w),
            (std::vector<std::string>{"Game: 3D Tavlo [Cont]", "3D Tavlo 3", "Play Game", "3D Tavlo Elo"}));
  const EditorObject& frame = w.obj("Game: 3D Tavlo [Cont]");
  const EditorObject& line = w.obj("3D Tavlo 3");
  const EditorObject& hint = w.obj("3D Tavlo Elo");
  const EditorObject& button = w.obj("Play Game");
  EXPECT_EQ((std::vector<std::string>{line.text, hint.text, button.text}),
            (std::vector<std::string>{std::string(LIBRARY_EMPTY_LINE), std::string(LIBRARY_EMPTY_HINT),
                                      std::string(LIBRARY_EMPTY_BUTTON)}));
  EXPECT_EQ(std::make_pair(frame.x, frame.y), library_slot_xy(0));
  // Down the middle of the frame, in reading order, the button wholly inside it.
  for (const EditorObject* o : {&line, &hint, &button}) EXPECT_EQ(o->x, frame.x) << o->name;
  // Text positions are centres, so a font size is kept free above the line and below the hint as a
  // margin for the letters.
  EXPECT_LT(frame.y - frame.rect_h / 2, line.y - line.font_size);
  EXPECT_LT(line.y, hint.y);
  EXPECT_LT(hint.y + hint.font_size, button.y - button.box_height / 2);
  EXPECT_LT(button.y + button.box_height / 2, frame.y + frame.rect_h / 2);
  // The frame carries the same actions as the page's own Store button, so both lead to the same
  // place.
  EXPECT_EQ(frame.hitbox_actions, w.obj(LIBRARY_STORE_BUTTON).hitbox_actions);
  // The button, the lines and the frame's corner all take the page's way to the Store; none plays.
  const std::pair<double, double> points[] = {{button.x, button.y}, {line.x, line.y}, {hint.x, hint.y},
                                              {frame.x - 120, frame.y + 70}};
  for (const auto& [x, y] : points) {
    const LibraryPress p = press_library(w, x, y);
    EXPECT_EQ(p.play, "") << "a press on the empty card at " << x << ", " << y << " launches";
    EXPECT_EQ(p.hit, "Game: 3D Tavlo [Cont]") << x << ", " << y;
    EXPECT_EQ(p.pages, std::vector<std::string>{"Store"}) << x << ", " << y;
  }
  // This is the centre of the second slot, where nothing may answer while no game is owned.
  EXPECT_EQ(press_library(w, 529, 393).hit, "") << "the second slot stays empty";
}

// The empty card and the Tavlo card share their objects, so each change of ownership has to undo
// what the other use left behind: texts, heights and the frame's press. The test goes from empty
// to Stakkor, back to empty, and then to Tavlo itself.
TEST(Library, TheEmptyCardFollowsTheOwnedGames) {
  PurchaseWorld w;
  w.sign_in();
  w.show({"Library"});
  // A copy, not a reference, taken before the first apply, since the apply overwrites the designed
  // text.
  const EditorObject before = w.obj("3D Tavlo 3");
  w.flow->apply_library_owned(w.pr());
  ASSERT_EQ(w.obj("3D Tavlo 3").text, LIBRARY_EMPTY_LINE);

  // Bought: the game's card in slot 0, and nothing of the empty card left, not even its press.
  ASSERT_TRUE(w.svc->catalog.mock_purchase(STAKKOR_ID).ok);
  w.flow->apply_library_owned(w.pr());
  EXPECT_EQ(library_on_show(w),
            (std::vector<std::string>{"Game: Stakkor [Cont]", "3D Stakkor 3", "Play Game 2", "3D Stakkor Elo"}));
  EXPECT_EQ(std::make_pair(w.obj("Game: Stakkor [Cont]").x, w.obj("Game: Stakkor [Cont]").y), library_slot_xy(0));
  // Left in place, the Store actions would survive on a frame that can no longer be seen.
  EXPECT_TRUE(w.obj("Game: 3D Tavlo [Cont]").hitbox_actions.empty());
  EXPECT_EQ(w.obj("3D Tavlo 3").text, before.text);
  EXPECT_EQ(w.obj("Play Game").text, "Play");
  // The same point leads to the Store while the library is empty and starts the game once its card
  // is there.
  EXPECT_EQ(press_library(w, 217, 393).play, STAKKOR_ID);
  EXPECT_EQ(press_library(w, 217, 320).hit, "") << "the empty card's press outlived it";

  // A sign-in whose library holds nothing brings it back.
  w.svc->profile.store.update([](Json& s) { s["owned_product_ids"] = Json::array(); });
  w.flow->apply_library_owned(w.pr());
  EXPECT_EQ(w.obj("3D Tavlo 3").text, LIBRARY_EMPTY_LINE);
  EXPECT_EQ(press_library(w, 217, 393).pages, std::vector<std::string>{"Store"});

  // The first card's own game, bought: its card reads as it was designed, at its designed places.
  ASSERT_TRUE(w.svc->catalog.mock_purchase(TAVLO_ID).ok);
  w.flow->apply_library_owned(w.pr());
  EXPECT_EQ(library_on_show(w),
            (std::vector<std::string>{"Game: 3D Tavlo [Cont]", "3D Tavlo 3", "Play Game", "3D Tavlo Elo"}));
  EXPECT_EQ(w.obj("3D Tavlo 3").text, before.text);
  // The empty card had moved these parts down the middle of the frame, so their designed heights
  // must be put back as well.
  EXPECT_EQ(w.obj("3D Tavlo 3").y, 331);
  EXPECT_EQ(w.obj("Play Game").text, "Play");
  EXPECT_EQ(w.obj("Play Game").y, 393);
  EXPECT_EQ(w.obj("3D Tavlo Elo").text, "Elo: 1000");
  EXPECT_EQ(w.obj("3D Tavlo Elo").y, 437);
  EXPECT_TRUE(w.obj("Game: 3D Tavlo [Cont]").hitbox_actions.empty());
  EXPECT_FALSE(w.obj("Game: 3D Tavlo [Cont]").has_hitbox);
  EXPECT_EQ(press_library(w, 217, 393).play, TAVLO_ID);
}

// A button size, a point relative to its centre and whether that point counts as a press on Play.
struct HitCase {
  double box_width;
  double box_height;
  double dx, dy;  // from the button's centre
  bool library;
  bool hit;
};

class PlayHitTest : public ::testing::TestWithParam<HitCase> {};

TEST_P(PlayHitTest, TheButtonsBoxWithItsFallbacksAndMargin) {
  PurchaseWorld w;
  w.show(GetParam().library ? std::vector<std::string>{"Library"} : std::vector<std::string>{"Store"});
  // Hides both buttons and then shows just one, so a hit can come from no other button.
  for (const char* n : {"Play Game", "Play Game 2"}) w.obj(n).transparency = 0;
  EditorObject& play = w.obj("Play Game");
  play.transparency = 1;
  play.box_width = GetParam().box_width;
  play.box_height = GetParam().box_height;
  const auto hit = w.flow->play_game_at_point(w.pr(), play.x + GetParam().dx, play.y + GetParam().dy);
  EXPECT_EQ(hit.has_value(), GetParam().hit);
  if (hit) {
    EXPECT_EQ(*hit, TAVLO_ID);
  }
}

// Width 100 has a half of 50 and is hit at 55.5 but not at 56.5, so there is a margin of about 6
// around the box. Width 4 is hit as far out as 78.5, and height 4 at 25.5, which shows that tiny
// sizes are replaced by larger fallbacks. The last case presses the very centre, but on the Store
// page, where Play does not answer.
INSTANTIATE_TEST_SUITE_P(Points, PlayHitTest,
                         ::testing::Values(HitCase{4, 40, 78.5, 0, true, true}, HitCase{4, 40, 79.5, 0, true, false},
                                           HitCase{100, 40, 55.5, 0, true, true}, HitCase{100, 40, 56.5, 0, true, false},
                                           HitCase{100, 4, 0, 25.5, true, true}, HitCase{100, 4, 0, 26.5, true, false},
                                           HitCase{100, 40, 0, 0, false, false}));

TEST(CheckoutFollowUp, EachOutcomeIsActedOnOnceAndWaitingIsNeverRemembered) {
  PurchaseWorld w({.online = true});
  w.sign_in();
  w.show({"Game: 3D Tavlo"});
  PurchaseModal& m = w.flow->modal();
  ASSERT_TRUE(m.open("Purchase"));
  ASSERT_TRUE(w.svc->checkout.start_checkout(TAVLO_ID).ok);
  // Set by hand, because the checkout was started on the service directly and not through the
  // modal's own buttons.
  m.mode = "waiting";
  w.flow->tick_checkout(w.pr());
  // Had the waiting record been remembered as seen, the tick could take the later result for old
  // news and skip it.
  EXPECT_EQ(w.flow->store().checkout_seen(), "");
  EXPECT_EQ(m.mode, "waiting");
  const auto sessions = w.online->store.sessions();
  // Stops the test before the index below if the server does not hold exactly one session.
  ASSERT_EQ(sessions.size(), 1u);
  w.online->store.pay(sessions[0].id);
  ASSERT_TRUE(w.wait_checkout_status("paid"));
  // One tick does it all: the mode changes, the panel gets its new text and the store button reads
  // as owned, with no separate apply call.
  w.flow->tick_checkout(w.pr());
  EXPECT_EQ(m.mode, "success");
  EXPECT_EQ(w.obj("Purchase complete").text, "Download complete");
  EXPECT_EQ(w.obj("Purchase").text, "In Library");
  // Puts the mode back so that a second handling of the same paid record would show.
  m.mode = "waiting";
  w.flow->tick_checkout(w.pr());
  EXPECT_EQ(m.mode, "waiting") << "the same record is not acted on twice";
}

// An error that arrives with the modal closed is marked as seen and shown nowhere, so it cannot
// surface later over another purchase. The second error comes while a payment is awaited and does
// reach the banner.
TEST(CheckoutFollowUp, AnErrorShowsOnlyWhileAPaymentIsAwaited) {
  PurchaseWorld w({.online = true});
  w.sign_in();
  ASSERT_TRUE(w.svc->checkout.start_checkout(TAVLO_ID).ok);
  w.online->store.end_session(w.online->store.sessions().at(0).id, "expired");
  ASSERT_TRUE(w.wait_checkout_status("error"));
  w.flow->tick_checkout(w.pr());
  EXPECT_EQ(w.error(), "") << "the modal is closed";
  EXPECT_FALSE(w.flow->store().checkout_seen().empty());
  // A second checkout's error while its panel waits goes to the banner.
  PurchaseModal& m = w.flow->modal();
  ASSERT_TRUE(m.open("Purchase 2"));
  m.mode = "waiting";
  ASSERT_TRUE(w.svc->checkout.start_checkout(STAKKOR_ID).ok);
  // Sessions are kept in the order they were started, so index 1 is the second checkout. Both
  // "expired" and "CANCELED" end up as the status "error".
  w.online->store.end_session(w.online->store.sessions().at(1).id, "CANCELED");
  ASSERT_TRUE(w.wait_checkout_status("error"));
  w.flow->tick_checkout(w.pr());
  EXPECT_EQ(w.error(), w.svc->checkout.checkout_status().message);
  EXPECT_FALSE(w.error().empty());
  // The error itself does not move the panel out of its waiting mode.
  EXPECT_EQ(m.mode, "waiting");
}

// ---- the Store search ---------------------------------------------------------------------------

struct SearchCase {
  // Goes into the search field exactly as written, with its spaces and capitals.
  const char* typed;
  std::vector<std::string> cards;  // the shown cards' objects, left to right
};
class StoreSearchTest : public ::testing::TestWithParam<SearchCase> {};

// Matching cards close up from the left, so a lone Stakkor moves into Tavlo's place. The parts of
// a card must travel together, which is checked through their distances to its first part.
TEST_P(StoreSearchTest, TheCardsFollowTheTypedText) {
  PurchaseWorld w;
  w.show({"Store"});
  // Read before the search is applied, as these are the two slots that the shown cards are
  // compared with.
  const double first_x = w.obj("Store Card Tavlo").x, second_x = w.obj("Store Card Stakkor").x;
  // Each part's place on its card, which the card keeps wherever it goes.
  std::map<std::string, double> offset;
  for (const StoreCard& card : STORE_CARDS)
    for (std::string_view part : card.parts) offset[std::string(part)] = w.obj(part).x - w.obj(card.parts[0]).x;
  w.fields->set("store_search", GetParam().typed);
  // The same call that writes the prices also filters and places the cards.
  w.flow->apply_store_prices(w.pr());
  std::vector<std::string> shown;
  for (const StoreCard& card : STORE_CARDS)
    if (on_show(w.pr(), card.parts[0])) shown.emplace_back(card.parts[0]);
  // Sorted by position, so the comparison tests what is seen from left to right and not the order
  // of the card table.
  std::sort(shown.begin(), shown.end(), [&](const std::string& a, const std::string& b) { return w.obj(a).x < w.obj(b).x; });
  EXPECT_EQ(shown, GetParam().cards);
  for (std::size_t k = 0; k < shown.size(); ++k) {
    EXPECT_EQ(w.obj(shown[k]).x, k == 0 ? first_x : second_x) << shown[k] << " is not in slot " << k;
    const StoreCard& card = *std::find_if(STORE_CARDS.begin(), STORE_CARDS.end(),
                                          [&](const StoreCard& c) { return c.parts[0] == shown[k]; });
    for (std::string_view part : card.parts) {
      EXPECT_TRUE(on_show(w.pr(), part)) << part;
      EXPECT_NEAR(w.obj(part).x - w.obj(shown[k]).x, offset[std::string(part)], 1e-9) << part << " left its card";
    }
  }
}

// Case and outer spaces do not count, and part of a word is enough. "PUZZLE" and "strategy" find
// their cards although neither word is in a card's name, while "3d" fits both.
INSTANTIATE_TEST_SUITE_P(
    Queries, StoreSearchTest,
    ::testing::Values(SearchCase{"", {"Store Card Tavlo", "Store Card Stakkor"}},
                      SearchCase{"stak", {"Store Card Stakkor"}}, SearchCase{"  PUZZLE ", {"Store Card Stakkor"}},
                      SearchCase{"tavlo", {"Store Card Tavlo"}}, SearchCase{"3d", {"Store Card Tavlo", "Store Card Stakkor"}},
                      SearchCase{"strategy", {"Store Card Tavlo"}}));

// The message reuses the first card's frame, name and genre line, and the other parts are hidden.
// Clearing the search must therefore restore the texts, places and tags that were borrowed, not
// just show the cards again.
TEST(StoreSearch, NothingMatchingShowsALineAndClearingBringsTheCardsBack) {
  PurchaseWorld w;
  w.show({"Store"});
  // Copied before the search changes the object, to compare against at the end.
  const EditorObject before = w.obj("Store Name Tavlo");
  w.fields->set("store_search", "zzz");
  w.flow->apply_store_prices(w.pr());
  EXPECT_TRUE(on_show(w.pr(), "Store Card Tavlo")) << "the first card's frame holds the line";
  for (const char* gone : {"Tavlo 3D Img", "$5 Tavlo", "Store Card Stakkor", "Stakkor 3D Img", "Store Name Stakkor"})
    EXPECT_FALSE(on_show(w.pr(), gone)) << gone;
  EXPECT_EQ(w.obj("Store Name Tavlo").text, "No games match \"zzz\"");
  EXPECT_EQ(w.obj("Store Genre Tavlo").text, STORE_NO_MATCH_HINT);
  // An object's x is its centre, so the left edge is x less half the measured width. A message
  // wider than the title needs a shifted centre to start at the same place.
  const auto left_edge = [](const EditorObject& o) {
    return o.x - scene::measure_text_width(o.text, o.font_type, o.font_size, o.bold) / 2;
  };
  EXPECT_NEAR(left_edge(w.obj("Store Name Tavlo")), left_edge(before), 0.5) << "the line starts where the title did";
  // A long query is shortened: its first 17 characters stay, followed by three dots.
  EXPECT_EQ(store_no_match_line("a very long query that goes on"), "No games match \"a very long query...\"");

  // Free Games shares the cards and shows them all, whatever the Store's search holds.
  w.show({"Free Games"});
  // The search text is still "zzz" here, so the cards come back because of the page and not
  // because of the field.
  w.flow->apply_store_prices(w.pr());
  EXPECT_TRUE(on_show(w.pr(), "Stakkor 3D Img"));
  EXPECT_EQ(w.obj("Store Name Tavlo").text, before.text);

  w.show({"Store"});
  w.fields->set("store_search", "");
  w.flow->apply_store_prices(w.pr());
  for (const char* back : {"Tavlo 3D Img", "$5 Tavlo", "Store Card Stakkor", "Stakkor 3D Img"})
    EXPECT_TRUE(on_show(w.pr(), back)) << back;
  EXPECT_EQ(w.obj("Store Name Tavlo").text, before.text);
  EXPECT_EQ(w.obj("Store Name Tavlo").y, before.y);
  // The tags tie an object to its pages, so a leftover change would show the name on the wrong
  // ones.
  EXPECT_EQ(w.obj("Store Name Tavlo").condition_tags, before.condition_tags);
}

}  // namespace
}  // namespace morlo::screens
