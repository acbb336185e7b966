// screens/tests/purchase_confirm_test.cpp — the shared "Are you Sure?" dialog: opening per pending
// action, Yes and No for a profile edit, a launch and a purchase (hosted, simulated, failing, slow),
// the swallowed presses and the stale confirmation that must start nothing.
#include <gtest/gtest.h>


#include "designer/scene/list_layout.h"
#include "designer/scene/object_geometry.h"
#include "screens/tests/purchase_fixture.h"
#include "shell/services/catalog.h"
#include "tests/support/fake_server/held_route.h"
#include "tests/support/temp_dir.h"

namespace morlo::screens {
namespace {

using morlo::testing::FakeRequest;
using morlo::testing::FakeResponse;
using morlo::testing::HeldRoute;
using testing::PurchaseWorld;
using testing::PurchaseWorldOptions;
using services::STAKKOR_ID;
using services::TAVLO_ID;
namespace store = services::store_testing;
namespace fs = std::filesystem;

// Tests the shared confirmation dialog by opening it for a purchase, a launch or a profile edit
// and then answering Yes or No. A purchase goes through the modal: open_purchase raises the
// dialog, Yes starts a checkout in the background, and finish_checkout waits for it and lets one
// tick take the answer. Launches and profile edits are opened directly on the confirm object. The
// offline fixture simulates the checkout, while the online one talks to a fake server and records
// the pages opened in the browser. The free functions prepare packages and ownership or count
// checkout requests.
void install_fake_game(PurchaseWorld& w, const std::string& id) {
  morlo::testing::TempDir scratch;
  const std::string bytes = store::fake_game_package();
  morlo::testing::write_text(scratch / "game.zip", bytes);
  // The hash has to be taken from the same bytes as the zip. A failed ASSERT leaves only this
  // helper and not the calling test, as is usual in GoogleTest.
  ASSERT_TRUE(w.svc->packages.install_from_zip(id, scratch / "game.zip", store::sha256_hex(bytes)).ok);
}

// The games here are sold; Play starts only what the profile bought.
void buy(PurchaseWorld& w, const std::string& id) {
  // Writes ownership straight into the profile without a purchase. The list is replaced, so a
  // second call leaves just the later game owned.
  w.svc->profile.store.update([&](Json& state) { state["owned_product_ids"] = Json::array({id}); });
}

// Dereferences the install directory without a check, so the game has to be installed first.
fs::path game_bin(PurchaseWorld& w, const std::string& id) { return *w.svc->packages.install_dir(id) / "bin"; }

// Counts the checkout requests that reached the fake server, adding each comparison as 0 or 1. It
// needs a world created with the online option.
std::size_t checkout_posts(PurchaseWorld& w) {
  std::size_t n = 0;
  for (const auto& r : w.online->server.requests()) n += r.method == "POST" && r.path == "/v1/checkout";
  return n;
}

// Starts each test signed in and on the Tavlo game page. The references m and c point into the
// world's flow, so w has to stay declared before them.
class ConfirmTest : public ::testing::Test {
 protected:
  explicit ConfirmTest(PurchaseWorldOptions options = {}) : w(options) {}
  void SetUp() override {
    w.sign_in();
    w.show({"Game: 3D Tavlo", "Friends, Chat closed"});
  }
  // Opens the menu for the Tavlo game and the dialog over it.
  bool open_purchase() {
    if (!w.flow->open_from_button("Purchase")) return false;
    // With hosted checkout the dialog opens at once, without the list.
    if (!w.flow->uses_hosted_checkout()) w.flow->apply_to_model(w.pr());
    // The result is the dialog's own answer: false when the purchase may not be confirmed, for
    // example without a card when checkout is not hosted.
    return w.flow->open_purchase_confirm_from_modal(w.pr());
  }
  // Turns of the main loop until the checkout answered (the turn takes it).
  void finish_checkout() {
    // Waiting comes first, since a tick made before the answer is there would leave the modal as
    // it is.
    w.flow->wait_checkout();
    w.flow->tick_checkout(w.pr());
  }
  PurchaseWorld w;
  PurchaseModal& m = w.flow->modal();
  PurchaseConfirm& c = w.flow->confirm();
};

// The same fixture with a fake server behind it, where checkout is hosted and needs no stored
// card.
class OnlineConfirmTest : public ConfirmTest {
 protected:
  OnlineConfirmTest() : ConfirmTest({.online = true}) {}
  // Collects the pages opened, so a test can tell one checkout page from none or from two.
  store::BrowserRecorder browser;
};

TEST_F(ConfirmTest, APurchaseConfirmationNeedsAnOpenPurchaseWithACard) {
  EXPECT_FALSE(w.flow->open_purchase_confirm_from_modal(w.pr())) << "no modal";
  ASSERT_TRUE(m.open_for_profile());
  EXPECT_FALSE(w.flow->open_purchase_confirm_from_modal(w.pr())) << "the Profile list buys nothing";
  EXPECT_FALSE(open_purchase()) << "no card and no hosted checkout";
  w.store_cards(Json::array({{{"brand", "Visa"}}}));
  ASSERT_TRUE(open_purchase());
  // The game page's conditions stay on beneath the dialog, and the card list stays on with them.
  EXPECT_EQ(w.active(), (std::vector<std::string>{"Friends, Chat closed", "Game: 3D Tavlo", COND_HAS_PAYMENT,
                                                  COND_PURCHASE_CONFIRM}));
  EXPECT_TRUE(w.printed("[client] purchase confirm open product='com.local.3d-tavlo'"));
  EXPECT_TRUE(w.flow->purchase_confirm_active(w.pr()));
  EXPECT_TRUE(w.flow->confirm_up());
  // The dialog's objects are kept tagged, shown and clickable.
  EXPECT_EQ(w.obj("Are you sure?").text, "Are you Sure?");
  EXPECT_EQ(w.obj("Yes").condition_tags, (model::TextList{COND_PURCHASE_CONFIRM}));
  EXPECT_TRUE(w.obj("Yes").has_hitbox);
  // The question is plain text, so it must not take presses the way Yes does.
  EXPECT_FALSE(w.obj("Are you sure?").has_hitbox);
  // The dim first at its own opacity, then the panel and the rest opaque.
  const auto shown = w.flow->collect_confirm_objects(w.pr());
  // Stops the test here if the count is off, because the lines below index into the list. The
  // order matters too: the dim has to come before the panel it lies behind.
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[0]->name, OBJ_CONFIRM_DIM);
  EXPECT_EQ(shown[0]->transparency, CONFIRM_DIM_OPACITY);
  EXPECT_FALSE(shown[0]->has_hitbox);
  EXPECT_EQ(shown[1]->name, "Rect 172");
  // Starts at 1 because the dim at index 0 keeps its own opacity.
  for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_EQ(shown[i]->transparency, 1) << shown[i]->name;
}

TEST_F(ConfirmTest, TheSubtitleNamesTheGameAndItsPriceTheLaunchOrTheProfileChange) {
  // A reference to the one subtitle object that each kind of dialog rewrites, so it can be read
  // again after each opening.
  EditorObject& detail = w.confirm_detail();
  w.store_cards(Json::array({{{"brand", "Visa"}, {"last4", "4242"}}}));
  ASSERT_TRUE(open_purchase());
  EXPECT_EQ(detail.text, "Buy 3D Tavlo for $4.99?");
  const auto shown = w.flow->collect_confirm_objects(w.pr());
  // Compares addresses, which shows that this very object is in the drawn list and not merely one
  // with the same text.
  EXPECT_NE(std::find(shown.begin(), shown.end(), &detail), shown.end()) << "the subtitle is not drawn with the dialog";
  EXPECT_EQ(detail.condition_tags, (model::TextList{COND_PURCHASE_CONFIRM}));
  EXPECT_FALSE(detail.has_hitbox);
  ASSERT_TRUE(w.press_confirm("No"));

  ASSERT_TRUE(c.open_launch_confirm(w.pr(), STAKKOR_ID));
  EXPECT_EQ(detail.text, "Start 3D Stakkor?");
  // Ends the pending launch first, because a dialog that is still pending keeps its first subject.
  w.flow->close_purchase_confirm(w.pr());

  ASSERT_TRUE(c.open_profile_edit_confirm(w.pr(), "profile_username", "ann", "annie"));
  // Names the new value "annie" and not the old "ann", as that is what Yes would save.
  EXPECT_EQ(detail.text, "Change your username to \"annie\"?");
}

// One subject and the line expected for it. With cut_before set, text is just the beginning, and
// the line has to continue with "..." and end in cut_before.
struct DetailCase {
  // Also serves as the suffix of the generated test name, so it has to be unique and free of
  // spaces and punctuation.
  const char* name;
  ConfirmSubject subject;
  const char* text;          // the whole line, or its start when `cut_before` is given
  const char* cut_before = nullptr;  // a cut line: "..." and then this end
};

// GoogleTest finds this function through the type's namespace and prints the case's name in its
// messages instead of the raw bytes.
void PrintTo(const DetailCase& c, std::ostream* os) { *os << c.name; }

class ConfirmDetailTest : public ::testing::TestWithParam<DetailCase> {};

TEST_P(ConfirmDetailTest, SaysWhatYesDoesWithinThePanel) {
  const DetailCase& c = GetParam();
  // The width is the limit the text has to keep to, measured in the font and size given beside it.
  const DetailFit fit{.width = 392, .font = "arial", .size = 16};
  const std::string text = confirm_detail_text(c.subject, fit);
  // A cut line is compared by its two ends, because how many letters fit in between depends on the
  // font's measurements.
  if (!c.cut_before) {
    EXPECT_EQ(text, c.text);
  } else {
    EXPECT_TRUE(text.starts_with(c.text)) << text;
    EXPECT_TRUE(text.ends_with(std::string("...") + c.cut_before)) << text;
  }
  // Applies to the cut and the uncut rows alike, so a shortened line that is still too wide fails
  // here.
  EXPECT_LE(scene::measure_text_width(text, fit.font, fit.size), fit.width);
}

using Kind = ConfirmSubject::Kind;
// The price rows show the three forms: 499 cents reads $4.99, 1000 cents reads $10 without
// decimals, and 0 reads "for free". In the last two rows sixty wide letters overflow the panel and
// force a cut.
INSTANTIATE_TEST_SUITE_P(
    Table, ConfirmDetailTest,
    ::testing::Values(
        DetailCase{"Priced", {.kind = Kind::Purchase, .name = "3D Tavlo", .price_cents = 499}, "Buy 3D Tavlo for $4.99?"},
        DetailCase{"WholeDollars", {.kind = Kind::Purchase, .name = "3D Stakkor", .price_cents = 1000},
                   "Buy 3D Stakkor for $10?"},
        DetailCase{"Free", {.kind = Kind::Purchase, .name = "3D Tavlo", .price_cents = 0}, "Get 3D Tavlo for free?"},
        DetailCase{"Launch", {.kind = Kind::Launch, .name = "3D Tavlo"}, "Start 3D Tavlo?"},
        DetailCase{"DisplayName",
                   {.kind = Kind::ProfileEdit, .name = "Annie", .field = "profile_display"},
                   "Change your display name to \"Annie\"?"},
        DetailCase{"Email",
                   {.kind = Kind::ProfileEdit, .name = "new@example.com", .field = "profile_email"},
                   "Change your e-mail to \"new@example.com\"?"},
        // Only the value is shortened; the action and the closing mark stay.
        DetailCase{"LongValueIsCut",
                   {.kind = Kind::ProfileEdit, .name = std::string(60, 'w'), .field = "profile_display"},
                   "Change your display name to \"www", "\"?"},
        DetailCase{"LongGameIsCut", {.kind = Kind::Purchase, .name = std::string(60, 'w'), .price_cents = 499},
                   "Buy www", " for $4.99?"}),
    [](const ::testing::TestParamInfo<DetailCase>& info) { return std::string(info.param.name); });

TEST_F(ConfirmTest, LaunchAndProfileOpeningsAndTheirRefusals) {
  // An id of nothing but spaces counts as no product, while the id with spaces around it below is
  // trimmed and accepted.
  EXPECT_FALSE(c.open_launch_confirm(w.pr(), "  "));
  // The referral field is not one that this dialog confirms, so the opening is refused.
  EXPECT_FALSE(c.open_profile_edit_confirm(w.pr(), "profile_referral", "A", "B"));
  ASSERT_TRUE(c.open_launch_confirm(w.pr(), " com.local.3d-tavlo "));
  EXPECT_TRUE(w.printed("[client] launch confirm open product='com.local.3d-tavlo'"));
  // Returns true because a dialog is up, yet the pending product stays the first one.
  EXPECT_TRUE(c.open_launch_confirm(w.pr(), STAKKOR_ID));
  EXPECT_EQ(c.pending_launch(), TAVLO_ID) << "a double Play keeps the first product";
  // Kept up while pending, whatever switched the conditions off in between.
  w.show({"Store"});
  EXPECT_TRUE(w.flow->purchase_confirm_active(w.pr()));
  // Switching to the Store removed the dialog's condition. This call puts it back from the pending
  // launch together with the Library, and leaves the Store on.
  w.flow->apply_confirm_overlay(w.pr());
  EXPECT_EQ(w.active(), (std::vector<std::string>{"Library", COND_PURCHASE_CONFIRM, "Store"}));
  w.flow->close_purchase_confirm(w.pr());
  EXPECT_FALSE(w.flow->purchase_confirm_active(w.pr()));
  ASSERT_TRUE(c.open_profile_edit_confirm(w.pr(), "profile_display", "Ann A", "Annie"));
  // The order is field, old value, new value: No restores the second and Yes saves the third.
  EXPECT_EQ(c.profile_edit_pending(), (PendingProfileEdit{"profile_display", "Ann A", "Annie"}));
  EXPECT_TRUE(w.printed("[client] profile confirm open field='profile_display'"));
}

TEST_F(ConfirmTest, TheWindowLimitRefusesTheLaunchConfirmation) {
  buy(w, TAVLO_ID);
  install_fake_game(w, TAVLO_ID);
  // Written before the launches so that the game windows stay open while the limit is checked; the
  // release file further down lets them end.
  morlo::testing::write_text(game_bin(w, TAVLO_ID) / "hold", "");
  // Uses up the whole allowance, so the confirmation that follows would lead to one window too
  // many and is refused before a dialog opens.
  for (int i = 0; i < services::MAX_GAME_WINDOWS; ++i) ASSERT_TRUE(w.svc->launcher.launch_by_id(TAVLO_ID).ok);
  EXPECT_FALSE(c.open_launch_confirm(w.pr(), TAVLO_ID));
  EXPECT_EQ(w.error(), "You can have 4 game windows open at once.");
  EXPECT_FALSE(c.launch_confirm_pending());
  morlo::testing::write_text(game_bin(w, TAVLO_ID) / "release", "");
  // Waits for the started games to end, so none is still running when the test's world goes away.
  EXPECT_TRUE(store::eventually([&] { return w.svc->launcher.running_count() == 0; }));
}

TEST_F(ConfirmTest, YesOnALaunchStartsTheGameAndClearsTheBanner) {
  // The launch needs both ownership and files: without the first it is refused, and without the
  // second it turns into a download.
  buy(w, TAVLO_ID);
  install_fake_game(w, TAVLO_ID);
  // An old message is left standing so that its removal by a successful start can be seen.
  w.fields->set_form_error("old");
  ASSERT_TRUE(c.open_launch_confirm(w.pr(), TAVLO_ID));
  ASSERT_TRUE(w.press_confirm("Yes"));
  EXPECT_FALSE(c.launch_confirm_pending());
  EXPECT_FALSE(w.flow->purchase_confirm_active(w.pr()));
  EXPECT_TRUE(w.printed_prefix("[client] launch confirm Yes \xE2\x86\x92 Started"));
  EXPECT_EQ(w.error(), "");
  EXPECT_TRUE(store::eventually([&] { return w.svc->launcher.running_count() == 0; }));
}

TEST_F(OnlineConfirmTest, YesOnALaunchOfAGameNotBoughtShowsTheRefusalAndAsksTheServerNothing) {
  install_fake_game(w, TAVLO_ID);  // files on this PC are no licence
  ASSERT_TRUE(c.open_launch_confirm(w.pr(), TAVLO_ID));
  ASSERT_TRUE(w.press_confirm("Yes"));
  EXPECT_EQ(w.error(), services::not_owned_message("3D Tavlo"));
  EXPECT_EQ(w.svc->launcher.running_count(), 0);
  // Checks that the refusal came before a package was asked for, which an error message alone
  // would not show.
  EXPECT_TRUE(w.online->server.requests_to("/v1/packages/.*").empty());
}

TEST_F(OnlineConfirmTest, YesOnALaunchThatDownloadsShowsTheDownload) {
  // Bought but not installed, so Yes has to fetch the package before it can start the game.
  buy(w, TAVLO_ID);
  const std::string bytes = store::fake_game_package();
  const Json address{{"url", w.online->store.add_package(TAVLO_ID, bytes, store::sha256_hex(bytes))},
                     {"sha256", store::sha256_hex(bytes)}};
  // A press that waited for the held address would only come back once the hang guard lets it go.
  HeldRoute held(w.online->server, "GET", "/v1/packages/([^/]+)/url",
                 [address](const FakeRequest&) { return FakeResponse::json(address); });
  ASSERT_TRUE(c.open_launch_confirm(w.pr(), TAVLO_ID));
  ASSERT_TRUE(w.press_confirm("Yes"));
  // Makes sure the request has reached the server; otherwise zero answers below would prove
  // nothing.
  EXPECT_TRUE(held.wait_arrived());
  EXPECT_EQ(held.answered(), 0) << "the press waits on nothing";
  EXPECT_EQ(w.error(), "Downloading 3D Tavlo\xE2\x80\xA6");
  // Has to come before the wait for downloads, which would otherwise wait on the very answer that
  // is being held.
  held.release();
  w.svc->launcher.wait_downloads();
}

TEST_F(ConfirmTest, YesOnAProfileEditSavesOrAsksForTheEmailCode) {
  w.world().clock->advance(15 * 86'400.0);  // past the new account's waiting time for a new name
  ASSERT_TRUE(c.open_profile_edit_confirm(w.pr(), "profile_username", "ann", "annie"));
  ASSERT_TRUE(w.press_confirm("Yes"));
  EXPECT_EQ(w.fields->get("profile_username"), "annie");
  EXPECT_EQ(w.error(), "");
  EXPECT_TRUE(w.printed_prefix("[client] profile confirm Yes \xE2\x86\x92 profile_username"));
  // A refused change (a second new name too soon) puts the saved value back, the reason under it.
  ASSERT_TRUE(c.open_profile_edit_confirm(w.pr(), "profile_username", "annie", "anna"));
  // True means that the press reached Yes; whether the change itself succeeded is seen in the
  // field and the printed line.
  ASSERT_TRUE(w.press_confirm("Yes"));
  EXPECT_EQ(w.fields->get("profile_username"), "annie");
  EXPECT_EQ(w.fields->form_error_field(), "profile_username");
  EXPECT_TRUE(w.printed_prefix("[client] profile confirm Yes failed: "));
  // The fixture began on the game page, so the Profile condition was switched on by the steps
  // above and has to survive a refusal.
  EXPECT_TRUE(runtime::cond_on(*w.pr().model, "Profile"));
  ASSERT_TRUE(c.open_profile_edit_confirm(w.pr(), "profile_email", "ann@example.com", "new@example.com"));
  ASSERT_TRUE(w.press_confirm("Yes"));
  // Yes does not save an e-mail at once: the field goes back to the old address and a message
  // appears under it.
  EXPECT_EQ(w.fields->get("profile_email"), "ann@example.com") << "the new address waits for its code";
  EXPECT_FALSE(w.error().empty());
  EXPECT_EQ(w.fields->form_error_field(), "profile_email");
  EXPECT_TRUE(w.printed_prefix("[client] profile confirm Yes \xE2\x86\x92 profile_email ("));
}

TEST_F(ConfirmTest, NoUndoesEachPendingAction) {
  // Puts the unsaved text in the field, so No has something to replace with the old value "ann".
  w.fields->set("profile_username", "typed");
  ASSERT_TRUE(c.open_profile_edit_confirm(w.pr(), "profile_username", "ann", "typed"));
  ASSERT_TRUE(w.press_confirm("No"));
  EXPECT_EQ(w.fields->get("profile_username"), "ann");
  EXPECT_TRUE(w.printed("[client] profile confirm No"));
  ASSERT_TRUE(c.open_launch_confirm(w.pr(), TAVLO_ID));
  // Takes the dialog's condition away while the launch is still pending, which is why No is called
  // directly below and not pressed.
  w.show({"Store"});
  w.flow->confirm_choose_no(w.pr());
  EXPECT_EQ(w.active(), (std::vector<std::string>{"Library", "Store"}));
  EXPECT_TRUE(w.printed("[client] launch confirm No"));
  w.show({"Game: 3D Tavlo"});
  w.store_cards(Json::array({{{"brand", "Visa"}}}));
  ASSERT_TRUE(open_purchase());
  ASSERT_TRUE(w.press_confirm("No"));
  // No removes just the dialog: the card list is still on, so the buyer is back where the purchase
  // was opened.
  EXPECT_EQ(w.active(), (std::vector<std::string>{"Game: 3D Tavlo", COND_HAS_PAYMENT}));
  EXPECT_TRUE(w.printed("[client] purchase confirm No \xE2\x80\x94 back to payment menu"));
  EXPECT_FALSE(w.flow->confirm_up());
}

TEST_F(ConfirmTest, APressOutsideIsSwallowedOnlyWhileTheDialogIsUp) {
  // False lets the press go on to the page, as there is no dialog to protect.
  EXPECT_FALSE(w.flow->handle_purchase_confirm_click(w.pr(), 5, 5));
  ASSERT_TRUE(c.open_launch_confirm(w.pr(), TAVLO_ID));
  EXPECT_TRUE(w.flow->handle_purchase_confirm_click(w.pr(), 5, 5));
  // Swallowing a press outside the buttons is not an answer; the launch still waits for Yes or No.
  EXPECT_TRUE(c.launch_confirm_pending());
  const auto& yes = w.obj("Yes");
  // Eight units beyond the button's edge still count as the button.
  const scene::Aabb box = scene::object_aabb(w.obj("Yes"));
  // Seven units left of the edge lies within the margin of eight, so this counts as Yes and ends
  // the pending launch.
  EXPECT_TRUE(w.flow->handle_purchase_confirm_click(w.pr(), box.x0 - 7, yes.y));
  EXPECT_FALSE(c.launch_confirm_pending());
}

TEST_F(ConfirmTest, ASimulatedPurchaseEndsInTheCompletePanel) {
  w.store_cards(Json::array({{{"brand", "Visa"}}}));
  ASSERT_TRUE(open_purchase());
  ASSERT_TRUE(w.press_confirm("Yes"));
  // A simulated purchase keeps the list up until the answer, whereas a hosted one changes to the
  // waiting panel at once.
  EXPECT_EQ(m.mode, "choose") << "the card list stays while the purchase runs";
  EXPECT_TRUE(m.checkout_running);
  finish_checkout();
  EXPECT_FALSE(m.checkout_running);
  EXPECT_EQ(m.mode, "success");
  // On success the complete panel takes the place of both the card list and the dialog.
  EXPECT_EQ(w.active(), (std::vector<std::string>{"Friends, Chat closed", "Game: 3D Tavlo", COND_COMPLETE}));
  EXPECT_EQ(w.obj("Purchase complete").text, "Download complete");
  EXPECT_TRUE(w.svc->catalog.owned_ids().count(TAVLO_ID));
  EXPECT_TRUE(w.printed_prefix("[client] purchase confirm Yes \xE2\x86\x92 "));
}

TEST_F(ConfirmTest, AnAnswerAfterTheMenuClosedLeavesThePageAlone) {
  w.store_cards(Json::array({{{"brand", "Visa"}}}));
  ASSERT_TRUE(open_purchase());
  ASSERT_TRUE(w.press_confirm("Yes"));
  // Closes the menu while the checkout is still unanswered; the purchase goes on without it.
  m.close(false, &w.pr());
  w.show({"Library"});
  finish_checkout();
  EXPECT_FALSE(m.active);
  // The late answer must neither reopen the menu nor add its panel to the page the user has moved
  // to.
  EXPECT_EQ(w.active(), (std::vector<std::string>{"Library"}));
  EXPECT_TRUE(w.svc->catalog.owned_ids().count(TAVLO_ID)) << "the purchase itself went through";
}

TEST_F(ConfirmTest, AStaleConfirmationStartsNothing) {
  w.store_cards(Json::array({{{"brand", "Visa"}}}));
  ASSERT_TRUE(open_purchase());
  // No model is passed, so the page's conditions stay untouched and the dialog remains up without
  // a purchase behind it.
  m.close(false, nullptr);  // the menu went while the dialog stayed
  ASSERT_TRUE(w.press_confirm("Yes"));
  EXPECT_FALSE(w.flow->purchase_confirm_active(w.pr()));
  EXPECT_TRUE(w.printed("[client] purchase confirm Yes ignored: no purchase open for 'com.local.3d-tavlo'"));
  // Gives a checkout started by mistake the time to finish, so the missing ownership below means
  // that none was started.
  finish_checkout();
  EXPECT_FALSE(w.svc->catalog.owned_ids().count(TAVLO_ID));
  EXPECT_FALSE(m.active);
}

TEST_F(OnlineConfirmTest, AStaleConfirmationSendsNoCheckout) {
  ASSERT_TRUE(open_purchase());
  w.flow->close_modal(w.pr());  // the menu closed; the dialog's condition is put back by other code
  runtime::set_condition(*w.pr().model, COND_PURCHASE_CONFIRM, true);
  // Closing the menu keeps the product id, so a remaining id is no sign of an open purchase and
  // Yes has to look at more than that.
  ASSERT_FALSE(m.product_id.empty());
  ASSERT_TRUE(w.press_confirm("Yes"));
  finish_checkout();
  // Checked after finish_checkout, so a request sent in the background would already have been
  // counted.
  EXPECT_EQ(checkout_posts(w), 0u);
  EXPECT_TRUE(browser.opened().empty());
}

TEST_F(OnlineConfirmTest, AHostedPurchaseWaitsForThePaymentInTheBrowser) {
  ASSERT_TRUE(open_purchase()) << "hosted checkout needs no card";
  // The card list's condition is missing here because hosted checkout goes straight to the dialog.
  EXPECT_EQ(w.active(), (std::vector<std::string>{"Friends, Chat closed", "Game: 3D Tavlo", COND_PURCHASE_CONFIRM}));
  ASSERT_TRUE(w.press_confirm("Yes"));
  EXPECT_EQ(m.mode, "waiting");
  EXPECT_EQ(w.obj("Purchase complete").text, "Finish payment in browser");
  // The tick waits for the payment.
  const auto mark_shown = [&] {
    // Looks the objects up again at each call, so the same check serves before and after the
    // checkout's answer.
    return w.obj("Complete Tick A").transparency > 0 || w.obj("Complete Tick B").transparency > 0;
  };
  EXPECT_FALSE(mark_shown());
  // The answer merely supplies the page to pay on. The panel goes on waiting, because an opened
  // page is not yet a payment.
  finish_checkout();
  EXPECT_EQ(m.mode, "waiting");
  EXPECT_FALSE(mark_shown());
  EXPECT_EQ(m.last_error, "");
  EXPECT_EQ(browser.opened().size(), 1u);
  EXPECT_TRUE(w.printed("[client] purchase confirm Yes \xE2\x86\x92 " + std::string(services::CHECKOUT_WAITING_MESSAGE)));
  w.online->store.pay(w.online->store.sessions().at(0).id);
  // The payment is made on the server, so the client has to learn of it before the next tick can
  // turn waiting into success.
  ASSERT_TRUE(w.wait_checkout_status("paid"));
  w.flow->tick_checkout(w.pr());
  EXPECT_EQ(m.mode, "success");
  EXPECT_EQ(w.obj("Purchase complete").text, "Download complete");
  EXPECT_TRUE(w.obj("Complete Icon").transparency > 0 && w.obj("Complete Tick A").transparency > 0 &&
              w.obj("Complete Tick B").transparency > 0);
  // The game page behind the panel follows as well: its buy button now says that the game is
  // owned.
  EXPECT_EQ(w.obj("Purchase").text, "In Library");
}

TEST_F(OnlineConfirmTest, AFailedHostedCheckoutShowsItsMessage) {
  // Set before Yes is pressed, so the one checkout request meets the error.
  w.online->store.set_checkout_answer(500, {{"error", "boom"}});
  ASSERT_TRUE(open_purchase());
  ASSERT_TRUE(w.press_confirm("Yes"));
  finish_checkout();
  EXPECT_EQ(m.mode, "waiting");
  // The modal adds "Checkout failed: " to the server's text, while the banner checked next shows
  // the text alone.
  EXPECT_EQ(m.last_error, "Checkout failed: boom");
  // The same turn's follow-up finds the record failed and shows its message while the panel waits.
  EXPECT_EQ(w.error(), "boom");
  // The mode is still "waiting", so the panel's title has to tell the failure from a payment that
  // is still expected.
  EXPECT_EQ(w.obj("Purchase complete").text, "Download failed");
  EXPECT_EQ(w.obj("Complete Tick A").transparency, 0) << "a failure shows no success mark";
  EXPECT_EQ(w.obj("Complete Icon").transparency, 0);
}

TEST_F(OnlineConfirmTest, ASlowCheckoutNeverHoldsThePressAndTakesNoSecondYes) {
  // A press that waited for the held session would only come back once the hang guard lets it go.
  const std::string session_page = w.online->server.base_url() + "/pay/cs_test_held";
  // Keeps the checkout request unanswered until release is called, so the steps in between run
  // against a checkout that is still open.
  HeldRoute held(w.online->server, "POST", "/v1/checkout", [session_page](const FakeRequest&) {
    return FakeResponse::json({{"id", "cs_test_held"}, {"url", session_page}}, 201);
  });
  ASSERT_TRUE(open_purchase());
  ASSERT_TRUE(w.press_confirm("Yes"));
  // A turn of the main loop during the open checkout must return at once and leave the panel
  // waiting.
  w.flow->tick_checkout(w.pr());
  EXPECT_TRUE(held.wait_arrived());
  EXPECT_EQ(held.answered(), 0) << "the press waits on nothing";
  EXPECT_EQ(m.mode, "waiting");
  EXPECT_EQ(w.obj("Purchase complete").text, "Finish payment in browser");
  // The press is taken, so it does not reach the page, but it leaves no buy request behind, as the
  // next line shows.
  EXPECT_TRUE(m.handle_scene_button("Purchase Game"));
  EXPECT_FALSE(m.take_buy_confirm()) << "no buy press while the checkout runs";
  EXPECT_FALSE(w.flow->open_purchase_confirm_from_modal(w.pr())) << "no second Yes";
  // Has to come before finish_checkout, which waits for the answer held here.
  held.release();
  finish_checkout();
  // A single request shows that neither the extra buy press nor the second attempt to confirm
  // started another checkout.
  EXPECT_EQ(checkout_posts(w), 1u);
  EXPECT_EQ(m.last_error, "");
  EXPECT_EQ(browser.opened().size(), 1u);
}

}  // namespace
}  // namespace morlo::screens
