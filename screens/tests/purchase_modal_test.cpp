// screens/tests/purchase_modal_test.cpp — the Payment Methods menu and the purchase modal: opening
// and its refusals, the stored cards, the menu's centring and bindings, presses and one-shots.
#include <gtest/gtest.h>

#include "screens/tests/purchase_fixture.h"
#include "shell/services/catalog.h"

namespace morlo::screens {
namespace {

using testing::PurchaseWorld;
using testing::PurchaseWorldOptions;

// Drives the purchase modal through a PurchaseWorld and checks both its own state and the objects
// of the played project. A test usually opens the modal by store button, product id, tournament or
// for Profile, changes the stored cards or the modal's public fields, and calls apply_to_model,
// which writes that state into the scene. Presses go in through handle_scene_button and come out
// as one-shot take calls, which read empty after the first take. Opening needs a signed-in profile
// and a game that is not owned, so MenuTest signs in before its tests open anything.
TEST(PurchaseModalOpen, RefusalsComeInTheirOrder) {
  {
    // Owned counts before the sign-in: every game is free, nobody is signed in.
    PurchaseWorld w({.priced = false});
    EXPECT_FALSE(w.flow->modal().open("Purchase"));
    EXPECT_EQ(w.flow->modal().last_error, "owned");
    // An owned refusal leaves nothing pending, unlike the two login refusals below, which keep the
    // pressed button.
    EXPECT_EQ(w.flow->take_pending_purchase(), std::nullopt);
  }
  {
    PurchaseWorld w;
    EXPECT_FALSE(w.flow->modal().open("Purchase 2"));
    EXPECT_EQ(w.flow->modal().last_error, "login_required");
    // What is kept is the button's name as it was passed in, not the product id it stands for.
    EXPECT_EQ(w.flow->take_pending_purchase(), "Purchase 2");
    EXPECT_EQ(w.flow->take_pending_purchase(), std::nullopt) << "taking clears it";
    // The previous open left "login_required" behind, so the empty error also shows that a new
    // open drops the old refusal.
    EXPECT_FALSE(w.flow->modal().open("Store Button"));
    EXPECT_EQ(w.flow->modal().last_error, "") << "an unknown button tells nothing";
  }
  {
    // A server is configured and the session says signed in, but holds no API token.
    PurchaseWorld w({.online = true});
    // Writing the session straight into the store skips the server sign-in, which is how the
    // profile ends up logged in without a token.
    w.svc->profile.store.update([](Json& s) { s["session"] = Json{{"logged_in", true}, {"username", "ann"}}; });
    // Guards the case: were the profile not logged in at all, the same refusal would come for the
    // simpler reason and prove nothing about the token.
    ASSERT_TRUE(w.svc->profile.accounts.is_logged_in());
    EXPECT_FALSE(w.flow->modal().open("Purchase"));
    EXPECT_EQ(w.flow->modal().last_error, "login_required");
    EXPECT_EQ(w.flow->take_pending_purchase(), "Purchase");
  }
}

// The fixture prices both games at 499 cents, which the modal formats as "$4.99". The return
// condition is the game's own page when a store button opens the modal, and the caller's choice
// when open_product is given one.
TEST(PurchaseModalOpen, OpensWithTheCatalogPriceAndTheGamePage) {
  PurchaseWorld w;
  w.sign_in();
  PurchaseModal& m = w.flow->modal();
  ASSERT_TRUE(m.open("Purchase"));
  EXPECT_TRUE(m.active);
  EXPECT_EQ(m.product_id, "com.local.3d-tavlo");
  EXPECT_EQ(m.title, "3D Tavlo");
  EXPECT_EQ(m.price, "$4.99");
  EXPECT_EQ(m.return_condition, "Game: 3D Tavlo");
  // With no card stored there is no row to select, so the index is -1 and the overlay is the
  // variant without a payment method.
  EXPECT_EQ(m.selected, -1);
  EXPECT_EQ(m.overlay_condition(), COND_NO_PAYMENT);
  // The id is trimmed before the lookup, and opening over an already open modal replaces its
  // return condition.
  ASSERT_TRUE(m.open_product(" com.local.3d-stakkor ", "Events: Detail"));
  EXPECT_EQ(m.return_condition, "Events: Detail");
  // A product outside the catalog is refused without an error text, just like an unknown button.
  EXPECT_FALSE(m.open_product("com.other.game"));
  EXPECT_EQ(m.last_error, "");
}

// Reading repairs what it can. " mc " is trimmed to "mc", the number 123456 becomes "3456", an
// empty brand without digits becomes "Card" and "0000", and a short "9" stays as it is. The bare 7
// is skipped without using up a place, so VISA is still the third card and "x" falls past the
// limit.
TEST(PaymentMethodStore, ReadsLenientlyAndWritesAtMostThree) {
  PurchaseWorld w;
  auto& store = w.svc->profile.store;
  // A value of the wrong type reads as no cards instead of failing.
  w.svc->profile.store.update([](Json& s) { s["payment_methods"] = "not a list"; });
  EXPECT_TRUE(load_payment_methods(store).empty());
  w.store_cards(Json::array({{{"brand", " mc "}, {"last4", 123456}}, 7, {{"brand", ""}}, {{"brand", "VISA"}, {"last4", "9"}},
                             {{"brand", "x"}}}));
  const auto cards = load_payment_methods(store);
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(cards[0], (PaymentMethod{"mc", "3456"}));
  EXPECT_EQ(cards[1], (PaymentMethod{"Card", "0000"}));
  EXPECT_EQ(cards[2], (PaymentMethod{"VISA", "9"}));
  EXPECT_EQ(add_payment_method(store).size(), 3u) << "a fourth card is refused";
  save_payment_methods(store, cards);
  EXPECT_EQ(store.load()["payment_methods"].size(), 3u);
  // Empties the list, since the add that follows would be refused while three cards are stored.
  save_payment_methods(store, {});
  const auto added = add_payment_method(store, "Amex", "378282246310005");
  ASSERT_EQ(added.size(), 1u);
  // Given a full number, the card keeps its last four digits: 378282246310005 ends in 0005.
  EXPECT_EQ(added[0].last4, "0005");
}

// An offline world, signed in and standing on the Tavlo game page, with the modal at hand but not
// yet open.
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w.sign_in();
    // The second condition has nothing to do with the menu; it is on so that tests can see it
    // survive apply and close.
    w.show({"Game: 3D Tavlo", "Friends, Chat closed"});
  }
  PurchaseWorld w;
  // Members are initialised in the order they are declared, so this reference must stay below the
  // world whose flow it is taken from.
  PurchaseModal& m = w.flow->modal();
};

// The variant is chosen anew on each apply: storing a card while the menu is open swaps the
// overlay without reopening, and the "waiting" mode outranks the stored card.
TEST_F(MenuTest, ApplyWantsThePageTheVariantAndTheKeptConditionsOnly) {
  ASSERT_TRUE(m.open("Purchase"));
  m.apply_to_model(w.pr());
  EXPECT_EQ(w.active(), (std::vector<std::string>{"Friends, Chat closed", "Game: 3D Tavlo", COND_NO_PAYMENT}));
  w.store_cards(Json::array({{{"brand", "Visa"}, {"last4", "4242"}}}));
  m.apply_to_model(w.pr());
  EXPECT_EQ(w.active(), (std::vector<std::string>{"Friends, Chat closed", "Game: 3D Tavlo", COND_HAS_PAYMENT}));
  m.mode = "waiting";
  m.apply_to_model(w.pr());
  EXPECT_EQ(w.active(), (std::vector<std::string>{"Friends, Chat closed", "Game: 3D Tavlo", COND_COMPLETE}));
}

// An object's x and y are its centre, so centring the outer panel means matching the middle of the
// view. The designed place has to be remembered apart from the object, because apply overwrites
// the object's own position.
TEST_F(MenuTest, APurchaseCentresTheVisibleVariantOnTheViewFromItsDesignedPlace) {
  w.store_cards(Json::array({{{"brand", "Visa"}, {"last4", "4242"}}}));
  // This is a reference and follows the moves, so the designed numbers are copied out before the
  // first apply.
  const auto& panel = w.obj("Rect 87");
  const double designed_x = panel.x, designed_y = panel.y;
  ASSERT_TRUE(m.open("Purchase"));
  m.apply_to_model(w.pr());
  EXPECT_EQ(m.designed_position("Rect 87"), std::make_pair(designed_x, designed_y));
  const auto& view = w.pr().view;
  // The outer panel bounds the group, so its centre is the view's.
  EXPECT_NEAR(panel.x, view.x0 + view.w / 2, 1e-6);
  EXPECT_NEAR(panel.y, view.y0 + view.h / 2, 1e-6);
  const double first_x = panel.x, first_y = panel.y;
  const double label_x = w.obj("Visa 2").x;
  m.apply_to_model(w.pr());
  // Compared exactly, since apply runs repeatedly and even a rounding step per run would make the
  // menu creep.
  EXPECT_EQ(panel.x, first_x);
  EXPECT_EQ(panel.y, first_y);
  EXPECT_EQ(w.obj("Visa 2").x, label_x) << "a second apply moves nothing";
  // On Profile the menu goes back to where it was designed.
  ASSERT_TRUE(m.open_for_profile());
  m.apply_to_model(w.pr());
  EXPECT_EQ(panel.x, designed_x);
  EXPECT_EQ(panel.y, designed_y);
}

// One stored card as raw JSON and the three texts the first slot must show for it.
struct SlotCase {
  Json card;
  const char* brand;
  const char* type;
  const char* number;
};

class SlotBindingTest : public MenuTest, public ::testing::WithParamInterface<SlotCase> {};

// Brands are tidied for display here, not on loading, where "mc" stays "mc". The number label
// joins fixed stars, two spaces and the digits, as in "**** **** ****  3456".
TEST_P(SlotBindingTest, TheFirstSlotShowsTheStoredCard) {
  w.store_cards(Json::array({GetParam().card}));
  ASSERT_TRUE(m.open("Purchase"));
  m.apply_to_model(w.pr());
  EXPECT_EQ(w.obj("Visa 2").text, GetParam().brand);
  EXPECT_EQ(w.obj("Debit Card: 2").text, GetParam().type);
  EXPECT_EQ(w.obj("**** **** **** 1234 3").text, std::string("**** **** ****  ") + GetParam().number);
  EXPECT_FALSE(w.obj("**** **** **** 1234 3").border);
  EXPECT_EQ(w.obj("Default 2").text, "Default");
  // These belong to the second and third slots. With one card they must be invisible and also lose
  // their hitboxes, or an unseen row could still be pressed.
  for (const char* hidden : {"Rect 77", "Mastercard 2", "Rect 88", "Credit Card: 3"}) {
    EXPECT_EQ(w.obj(hidden).transparency, 0) << hidden;
    EXPECT_FALSE(w.obj(hidden).has_hitbox) << hidden;
  }
  EXPECT_TRUE(w.obj("Rect 75").has_hitbox);
  // The row takes the press but has no scene action of its own, which leaves the reaction to the
  // modal's handle_scene_button.
  EXPECT_TRUE(w.obj("Rect 75").hitbox_actions.empty());
}

// Covers an alias, a brand in capitals, a blank brand that falls back to "Card", and a card
// without digits that shows "0000". Of these, Visa is the one labelled as a debit card.
INSTANTIATE_TEST_SUITE_P(
    Cards, SlotBindingTest,
    ::testing::Values(SlotCase{{{"brand", "mc"}, {"last4", 123456}}, "Mastercard", "Credit Card:", "3456"},
                      SlotCase{{{"brand", "VISA"}, {"last4", "1111"}}, "Visa", "Debit Card:", "1111"},
                      SlotCase{{{"brand", "  "}, {"last4", "2222"}}, "Card", "Credit Card:", "2222"},
                      SlotCase{{{"brand", "Discover"}}, "Discover", "Credit Card:", "0000"}));

TEST_F(MenuTest, RowsArePaintedAndTheSelectionClamped) {
  w.store_cards(Json::array({{{"brand", "Visa"}}, {{"brand", "mc"}}, {{"brand", "amex"}}}));
  ASSERT_TRUE(m.open("Purchase"));
  // Past the end on purpose: three cards give the indices 0 to 2, so apply must pull 5 back to 2.
  m.selected = 5;
  m.apply_to_model(w.pr());
  EXPECT_EQ(m.selected, 2);
  const auto& slot0 = w.obj("Rect 75");
  const auto& slot2 = w.obj("Rect 88");
  EXPECT_TRUE(slot0.rect_fill);
  EXPECT_EQ(slot0.rect_layers, 2);
  // Stops the test here if the second layer is absent, because the next check indexes it.
  ASSERT_EQ(slot0.rect_layer_colors.size(), 2u);
  // Colour components are fractions of one, so 54 of 255 is about 0.212. This row is unselected,
  // while the third row below is the selected one.
  EXPECT_NEAR(slot0.rect_layer_colors[1].stops[0][0], 54 / 255.0, 1e-9);
  EXPECT_NEAR(slot2.rect_layer_colors[1].stops[0][1], 81 / 255.0, 1e-9);
  // Object names are just handles from the scene: the third slot's label keeps its name while its
  // text follows the third card.
  EXPECT_EQ(w.obj("Mastercard 3").text, "Amex");
}

struct BuyCase {
  const char* how;  // "purchase", "profile" or "tournament"
  double transparency;
  const char* text;
};

class BuyButtonTest : public MenuTest, public ::testing::WithParamInterface<BuyCase> {};

// A value of `how` other than the first two opens the tournament purpose. On Profile the button is
// hidden together with its hitbox, yet its text is still set.
TEST_P(BuyButtonTest, ReadsAndShowsByPurposeAndSource) {
  w.store_cards(Json::array({{{"brand", "Visa"}}}));
  const std::string how = GetParam().how;
  const bool opened = how == "purchase"  ? m.open("Purchase")
                      : how == "profile" ? m.open_for_profile()
                                         : m.open_for_tournament("t1", "", "");
  ASSERT_TRUE(opened);
  m.apply_to_model(w.pr());
  const auto& buy = *w.pr().find_first("Purchase Game");
  EXPECT_EQ(buy.transparency, GetParam().transparency);
  EXPECT_EQ(buy.has_hitbox, GetParam().transparency > 0);
  EXPECT_EQ(buy.text, GetParam().text);
  // Outer panels and Back buttons belong to a purchase only.
  EXPECT_EQ(w.obj("Back 2").transparency > 0, how != "profile");
}

INSTANTIATE_TEST_SUITE_P(Purposes, BuyButtonTest,
                         ::testing::Values(BuyCase{"purchase", 1, "Download Game"}, BuyCase{"profile", 0, "Download Game"},
                                           BuyCase{"tournament", 1, "Join Tournament"}));

struct CompleteCase {
  const char* mode;
  std::string last_error;
  const char* title;
  std::string sub;
};

class CompletePanelTest : public MenuTest, public ::testing::WithParamInterface<CompleteCase> {};

TEST_P(CompletePanelTest, TextsFollowTheModeAndTheError) {
  ASSERT_TRUE(m.open("Purchase"));
  // Mode and error are set by hand, so the panel can be checked without running a checkout.
  m.mode = GetParam().mode;
  m.last_error = GetParam().last_error;
  m.apply_to_model(w.pr());
  EXPECT_EQ(w.obj("Purchase complete").text, GetParam().title);
  EXPECT_EQ(w.obj("Find it in Library.").text, GetParam().sub);
}

// "owned" and "login_required" are refusal codes and do not turn the panel into a failure. Other
// error text does, whatever the mode, and is shown cut to 64 characters, so 70 letters lose their
// last six.
INSTANTIATE_TEST_SUITE_P(
    Modes, CompletePanelTest,
    ::testing::Values(
        CompleteCase{"waiting", "", "Finish payment in browser", "This window updates when Stripe is done."},
        CompleteCase{"waiting", "owned", "Finish payment in browser", "This window updates when Stripe is done."},
        CompleteCase{"success", "login_required", "Download complete", "Find it in Library."},
        CompleteCase{"waiting", "Checkout failed: boom", "Download failed", "Checkout failed: boom"},
        CompleteCase{"success", std::string(70, 'e'), "Download failed", std::string(64, 'e')}));

// The return value says whether the menu took the press; what it led to is read separately from
// the one-shots. Two cards are stored so that the second row is live and the third slot is unused.
TEST_F(MenuTest, PressesTakeTheFirstRuleThatFits) {
  w.store_cards(Json::array({{{"brand", "Visa"}}, {{"brand", "mc"}}}));
  ASSERT_TRUE(m.open("Purchase"));
  // The name is trimmed first, and this rectangle is the second row, hence index 1; -1 means no
  // row is waiting to be taken.
  EXPECT_TRUE(m.handle_scene_button(" Rect 77 "));
  EXPECT_EQ(m.take_row_click(), 1);
  EXPECT_EQ(m.take_row_click(), -1);
  EXPECT_TRUE(m.handle_scene_button("Credit Card: 3")) << "an unused slot is still the menu's";
  EXPECT_EQ(m.take_row_click(), -1);
  EXPECT_TRUE(m.handle_scene_button("Purchase Game"));
  EXPECT_TRUE(m.take_buy_confirm());
  EXPECT_FALSE(m.take_buy_confirm());
  // A name the menu does not know is handed back as not taken, so another handler can have it.
  EXPECT_FALSE(m.handle_scene_button("Yes"));
  EXPECT_TRUE(m.handle_scene_button("Add payment method 2"));
  EXPECT_TRUE(w.flow->form().active);
  // The form remembers where it was opened from and which page to return to.
  EXPECT_EQ(w.flow->form().source, "purchase");
  EXPECT_EQ(w.flow->form().return_condition, "Game: 3D Tavlo");
  w.flow->form().close();
  EXPECT_TRUE(m.handle_scene_button("Go to Library"));
  EXPECT_FALSE(m.active);
  EXPECT_TRUE(m.take_go_library());
  EXPECT_FALSE(m.handle_scene_button("Back")) << "a closed menu takes nothing";
  // Going to the Library closed the modal, so it has to be opened again for the Profile half of
  // the test.
  ASSERT_TRUE(m.open_for_profile());
  EXPECT_TRUE(m.handle_scene_button("Go to Library"));
  EXPECT_FALSE(m.take_go_library()) << "on Profile the page stays";
  ASSERT_TRUE(m.open_for_profile());
  EXPECT_TRUE(m.handle_scene_button("Purchase Game"));
  EXPECT_FALSE(m.take_buy_confirm()) << "nothing to buy on Profile";
  EXPECT_TRUE(m.handle_key("ESCAPE"));
  EXPECT_FALSE(m.active);
}

// The press is still taken, so it cannot fall through to something behind the menu, but no
// confirmation is asked for.
TEST_F(MenuTest, WithoutACardAndWithoutHostedCheckoutTheBuyButtonDoesNothing) {
  ASSERT_TRUE(m.open("Purchase"));
  EXPECT_TRUE(m.handle_scene_button("Purchase Game"));
  EXPECT_FALSE(m.take_buy_confirm());
}

// The online world uses hosted checkout, where a stored card is not needed, so the same press that
// does nothing offline leads to the confirmation here.
TEST(PurchaseModalHosted, TheBuyButtonAsksForTheConfirmationWithoutACard) {
  PurchaseWorld w({.online = true});
  w.sign_in();
  ASSERT_TRUE(w.flow->uses_hosted_checkout());
  ASSERT_TRUE(w.flow->modal().open("Purchase"));
  EXPECT_TRUE(w.flow->modal().handle_scene_button("Purchase Game"));
  EXPECT_TRUE(w.flow->modal().take_buy_confirm());
}

TEST_F(MenuTest, ClosingSwitchesTheMenuConditionsOffAndKeepsWhatItHeld) {
  ASSERT_TRUE(m.open("Purchase"));
  m.apply_to_model(w.pr());
  // Passing the project lets the close switch its conditions off at once, with no further apply.
  // The product and mode stay readable afterwards.
  m.close(false, &w.pr());
  EXPECT_EQ(w.active(), (std::vector<std::string>{"Friends, Chat closed", "Game: 3D Tavlo"}));
  EXPECT_EQ(m.product_id, "com.local.3d-tavlo");
  EXPECT_EQ(m.mode, "choose");
}

}  // namespace
}  // namespace morlo::screens
