// screens/tests/payment_form_test.cpp — the add and edit form for demo cards: the demo cycle, the
// limit refusal and its banner, deletion and the default card, presses and keys.
#include <gtest/gtest.h>

#include "screens/payment_banner.h"
#include "screens/tests/purchase_fixture.h"

namespace morlo::screens {
namespace {

using testing::PurchaseWorld;

// Drives the payment form of a PurchaseWorld from opening to storing, deleting, reordering or
// closing, with real reads of the stored card list after each step. Scene presses and keys go in
// through handle_scene_button and handle_key, and apply_to_model carries the form's state to the
// scene objects and page conditions. The results are read back in four places: the form's own
// fields, the stored cards, the banner text and the active conditions. The form reference points
// into the world's flow, so the world has to stay declared above it.
class PaymentFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w.sign_in();
    w.show({"Profile"});
  }
  // Loads the list from the profile store at each call, so an expectation sees what was stored and
  // not what the form holds.
  std::vector<PaymentMethod> cards() { return load_payment_methods(w.svc->profile.store); }
  // Fills the list exactly to the limit of three. The differing brands and digits let a test
  // follow each card through a move or a deletion.
  void three_cards() {
    w.store_cards(Json::array({{{"brand", "Visa"}, {"last4", "0000"}},
                               {{"brand", "Mastercard"}, {"last4", "1111"}},
                               {{"brand", "Amex"}, {"last4", "2222"}}}));
  }
  PurchaseWorld w;
  PaymentForm& f = w.flow->form();
};

TEST_F(PaymentFormTest, TheCardLabelCyclesTheDemoCards) {
  ASSERT_TRUE(f.open_add_from_profile());
  EXPECT_EQ(f.card_label(), "Visa  \xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7 4242");
  EXPECT_TRUE(f.handle_scene_button("PayAdd Card Label Profile"));
  EXPECT_EQ(f.card_label(), "Mastercard  \xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7 4444");
  EXPECT_TRUE(f.handle_scene_button("PayAdd Card Label Profile"));
  EXPECT_EQ(f.card_label(), "Amex  \xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7 0005");
  // The label object and the conditions are compared after this call because it is what writes the
  // form's state to the model.
  f.apply_to_model(w.pr());
  EXPECT_EQ(w.obj("PayAdd Card Label Profile").text, "Amex  \xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7 0005");
  EXPECT_EQ(w.active(), (std::vector<std::string>{COND_ADD_PROFILE, "Profile"}));
  // The third press wraps round from Amex to Visa 4242, the card the form opened with, and that is
  // the card stored below.
  EXPECT_TRUE(f.handle_scene_button("PayAdd Card Label Profile"));
  EXPECT_EQ(f.brand, "Visa");
  EXPECT_EQ(f.last4, "4242");
  EXPECT_TRUE(f.handle_scene_button("Continue with Stripe"));
  EXPECT_FALSE(f.active);
  EXPECT_EQ(cards(), (std::vector<PaymentMethod>{{"Visa", "4242"}}));
}

TEST_F(PaymentFormTest, StoringOverAnOpenPurchaseSelectsTheDefaultCard) {
  w.store_cards(Json::array({{{"brand", "Visa"}}, {{"brand", "mc"}}}));
  PurchaseModal& m = w.flow->modal();
  ASSERT_TRUE(m.open("Purchase"));
  // Both values differ from the ones expected at the end, so the checks pass only if storing
  // really resets the selection and the mode.
  m.selected = -1;
  m.mode = "waiting";
  ASSERT_TRUE(f.open_add_from_purchase("Game: 3D Tavlo"));
  EXPECT_EQ(f.overlay_condition(), COND_ADD_PURCHASE);
  ASSERT_TRUE(f.confirm_stripe());
  // Two stored cards plus the new one make three, which the limit still allows.
  EXPECT_EQ(cards().size(), 3u);
  EXPECT_EQ(cards().back().last4, "4242") << "the new card goes last";
  // The selection goes to index 0, the default card, although the new card was added at index 2.
  EXPECT_EQ(m.selected, 0);
  EXPECT_EQ(m.mode, "choose");
}

TEST_F(PaymentFormTest, TheLimitIsRecordedAndShownInTheBanner) {
  three_cards();
  EXPECT_FALSE(f.open_add_from_profile());
  EXPECT_EQ(f.error, "Maximum 3 payment methods");
  EXPECT_EQ(w.error(), "Maximum 3 payment methods");
  EXPECT_FALSE(f.active);
  // A card removed by another window lets the form open; the banner goes with the next form.
  w.store_cards(Json::array({{{"brand", "Visa"}}, {{"brand", "mc"}}}));
  ASSERT_TRUE(f.open_add_from_profile());
  EXPECT_EQ(w.error(), "");
  // The list fills up while the form is open, so confirming has to check the limit again; the
  // check made on opening saw two cards.
  three_cards();
  EXPECT_FALSE(f.confirm_stripe());
  EXPECT_TRUE(f.active) << "the form stays open";
  EXPECT_EQ(w.error(), "Maximum 3 payment methods");
  EXPECT_EQ(cards().size(), 3u);
  // A deletion clears it too, but another message stays.
  f.close();
  ASSERT_TRUE(f.open_edit(2));
  // Put there by hand, so the clearing below can be credited to the deletion, which takes the list
  // from three cards to two.
  w.fields->set_form_error("Maximum 3 payment methods");
  ASSERT_TRUE(f.remove());
  EXPECT_EQ(w.error(), "");
  w.fields->set_form_error("Sign in to purchase");
  // This message does not concern the card limit, so opening an edit form must leave it standing.
  ASSERT_TRUE(f.open_edit(0));
  EXPECT_EQ(w.error(), "Sign in to purchase");
}

TEST_F(PaymentFormTest, WhileTheAddFormShowsTheBannerTakesTheLineBelowItsCancel) {
  PaymentFormBanner banner(*w.fields, f);
  EXPECT_FALSE(banner.add_form_position(w.pr())) << "no form: the page's place";
  w.show({"Game: 3D Tavlo"});
  ASSERT_TRUE(f.open_add_from_purchase("Game: 3D Tavlo"));
  f.apply_to_model(w.pr());
  const auto at = banner.add_form_position(w.pr());
  ASSERT_TRUE(at);
  EXPECT_NEAR(at->x, 750, 0.5);
  EXPECT_NEAR(at->y, 720, 0.5);
  f.close();
  ASSERT_TRUE(f.open_add_from_profile());
  EXPECT_TRUE(banner.add_form_position(w.pr()));
  f.close();
  EXPECT_FALSE(banner.add_form_position(w.pr()));
}

TEST_F(PaymentFormTest, DeleteAndMakeDefaultFollowTheEditedIndex) {
  three_cards();
  ASSERT_TRUE(f.open_edit(2));
  EXPECT_EQ(f.overlay_condition(), COND_EDIT_SECONDARY);
  EXPECT_TRUE(f.handle_scene_button("Make Default"));
  EXPECT_FALSE(f.active);
  // The chosen card moves to the front and the others keep their order: Visa, Mastercard, Amex
  // becomes Amex, Visa, Mastercard.
  EXPECT_EQ(cards(), (std::vector<PaymentMethod>{{"Amex", "2222"}, {"Visa", "0000"}, {"Mastercard", "1111"}}));
  ASSERT_TRUE(f.open_edit(0));
  EXPECT_EQ(f.overlay_condition(), COND_EDIT_DEFAULT);
  // The press counts as handled although nothing changes, so it does not fall through to the page
  // below.
  EXPECT_TRUE(f.handle_scene_button("Make Default"));
  EXPECT_TRUE(f.active) << "the default cannot be made the default";
  EXPECT_FALSE(f.handle_scene_button("Delete 2")) << "Delete 2 is the other card's";
  EXPECT_TRUE(f.handle_scene_button("PayEdit Delete"));
  EXPECT_EQ(cards(), (std::vector<PaymentMethod>{{"Visa", "0000"}, {"Mastercard", "1111"}}));
  ASSERT_TRUE(f.open_edit(1));
  EXPECT_FALSE(f.handle_scene_button("Delete")) << "Delete is card 0's";
  EXPECT_EQ(cards().size(), 2u);
  // Index 1 is a secondary card, whose form answers to this button name; the default card's form
  // refused it above.
  EXPECT_TRUE(f.handle_scene_button("Delete 2"));
  EXPECT_EQ(cards(), (std::vector<PaymentMethod>{{"Visa", "0000"}}));
  EXPECT_FALSE(f.open_edit(1)) << "an index no longer stored";
  EXPECT_FALSE(f.open_edit(-1));
}

TEST_F(PaymentFormTest, TheEditFormWritesTheCardsLabels) {
  // The stored values are deliberately untidy: the long brand name has to come out as "Amex", and
  // of the five digits 98765 the label keeps the last four, 8765.
  w.store_cards(Json::array({{{"brand", "Visa"}, {"last4", "0000"}}, {{"brand", "american express"}, {"last4", "98765"}}}));
  ASSERT_TRUE(f.open_edit(1, "Profile", "profile"));
  f.apply_to_model(w.pr());
  EXPECT_EQ(w.obj("Visa 4").text, "Amex");
  EXPECT_EQ(w.obj("Debit Card: 4").text, "Credit Card:");
  EXPECT_EQ(w.obj("**** **** **** 1234 8").text, "**** **** ****  8765");
  EXPECT_EQ(w.active(), (std::vector<std::string>{COND_EDIT_SECONDARY, "Profile"}));
}

TEST_F(PaymentFormTest, KeysAreSwallowedWhileOpen) {
  // The result says whether the form took the key; while it is closed the key is left to others.
  EXPECT_FALSE(f.handle_key("a"));
  ASSERT_TRUE(f.open_add_from_profile());
  EXPECT_TRUE(f.handle_key("x"));
  EXPECT_TRUE(f.handle_key("BACKSPACE"));
  EXPECT_TRUE(f.active);
  EXPECT_TRUE(f.handle_key("ENTER"));
  EXPECT_FALSE(f.active);
  EXPECT_EQ(cards().size(), 1u);
  ASSERT_TRUE(f.open_edit(0));
  // Enter is swallowed here as well, but an edit has no new card to store, so the count stays at
  // one.
  EXPECT_TRUE(f.handle_key("ENTER"));
  EXPECT_EQ(cards().size(), 1u) << "Enter stores only while adding";
  EXPECT_TRUE(f.handle_key("ESCAPE"));
  EXPECT_FALSE(f.active);
}

}  // namespace
}  // namespace morlo::screens
