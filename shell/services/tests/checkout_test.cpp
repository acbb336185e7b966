// shell/services/tests/checkout_test.cpp — the simulated purchase, the hosted checkout with its
// recorded browser and entitlement poll on a manual clock, grants and the library sync.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "shell/services/tests/store_fixture.h"

namespace morlo::services {
namespace {

using namespace store_testing;

// The wording expected when a game is owned but there is no package to install. Tests compare it
// whole and also as part of longer messages, so a change to the text shown to the player must be
// repeated here.
constexpr const char* NO_FILES =
    "Game files are not on this PC yet. After the installer/CDN is up, Morlo will download them here automatically.";

// Reads the stored state, not the catalog's view, so a test sees what was really written down.
// JSON arrays compare by order as well as content.
Json owned_of(StoreServices& services) { return services.profile.store.load()["owned_product_ids"]; }

TEST(OfflineCheckoutTest, SimulatedPurchaseRecordsTheGameAndReportsItsMissingFiles) {
  test::TestWorld world;
  BrowserRecorder browser;
  // Prices plus games_free=false make the game something to buy; without a server the purchase
  // then takes the simulated path.
  StoreServices services{world, {.priced = true, .flags = Json{{"games_free", false}}}};
  EXPECT_FALSE(services.checkout.uses_hosted_checkout());
  // The purchase is asked for under the com.morlo spelling, while the stored id checked below is
  // TAVLO_ID, com.local.3d-tavlo. The id must be translated before it is recorded.
  OpResult bought = services.checkout.start_checkout("com.morlo.3d-tavlo");
  EXPECT_TRUE(bought.ok);
  EXPECT_EQ(bought.message, std::string("Purchased 3D Tavlo (simulated) — check Library. (files: ") + NO_FILES + ")");
  EXPECT_EQ(owned_of(services), Json::array({TAVLO_ID}));
  EXPECT_EQ(services.checkout.checkout_status().status, "");
  EXPECT_TRUE(browser.opened().empty());

  // The first call succeeds despite the missing files because the purchase itself was made. Now
  // there is nothing left to buy, so the failed install alone decides the result.
  OpResult again = services.checkout.start_checkout(TAVLO_ID);
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.message, std::string("Owned, but install failed: ") + NO_FILES);
}

TEST(OfflineCheckoutTest, OwnedGameWithFilesAnswersTheInstallOutcome) {
  test::TestWorld world;
  StoreServices services{world, {}};
  // One executable under the expected name is enough to count as installed; its content is not
  // looked at closely, since a single x passes.
  morlo::testing::write_text(*services.packages.install_dir(STAKKOR_ID) / "3D_Stakkor.exe", "x");
  EXPECT_EQ(services.checkout.start_checkout(STAKKOR_ID).message, "Already installed");
}

TEST(OfflineCheckoutTest, GamesOutsideTheCatalogAreNeverBought) {
  test::TestWorld world;
  StoreServices services{world, {.priced = true, .flags = Json{{"games_free", false}}}};
  // An id shaped like a path must be refused before anything is stored: the owned list stays an
  // empty array.
  OpResult result = services.checkout.start_checkout("../../etc");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, "Product not found.");
  EXPECT_EQ(owned_of(services), Json::array());
}

// The manual clock, counting how often a thread other than the test's looks at it: a poll that
// looks twice has found its turn not yet due once and gone back to waiting.
class WatchedClock : public ManualClock {
 public:
  // The count goes up before the time is read, so the latest counted look may still be in
  // progress. A second look from the same poll proves that the first one returned and was acted
  // on, which is why waiting for one would not do.
  double now() override {
    if (std::this_thread::get_id() != test_thread_) ++looks_elsewhere_;
    return ManualClock::now();
  }
  int looks_elsewhere() const { return looks_elsewhere_; }

 private:
  // Taken when the clock is built, so the clock has to be created on the thread that runs the
  // test. Otherwise the test's own reads would be counted as the poll's.
  const std::thread::id test_thread_ = std::this_thread::get_id();
  // Atomic because poll threads raise it while the test thread reads it.
  std::atomic<int> looks_elsewhere_{0};
};

// Member order matters here. C++ destroys members in reverse, so the services go first, while the
// clock, the browser recorder and the server they work with still exist.
class HostedCheckoutTest : public ::testing::Test {
 protected:
  OnlineWorld online;
  BrowserRecorder browser;
  std::shared_ptr<WatchedClock> clock = std::make_shared<WatchedClock>();
  std::unique_ptr<StoreServices> services;

  // The clock and the features go in before the services are built, so that the poll runs on
  // manual time from the start and the first flag fetch already finds games_free=false. Sign-in
  // comes last, after the flags have settled.
  void SetUp() override {
    online.world.clock = clock;
    online.store.set_features({{"games_free", false}});
    services = std::make_unique<StoreServices>(online.world, StoreOptions{.priced = true});
    // The answer is dropped on purpose: asking starts the flag fetch, and wait_idle() then waits
    // for it. Without the pair a test could begin under the free default and have nothing to pay
    // for.
    services->flags.games_free();
    services->flags.wait_idle();
    online.sign_in(*services);
  }

  // Takes a new snapshot at each call, so two calls may straddle a change made by the poll. Keep
  // one copy when several fields must belong together.
  CheckoutStatus status() { return services->checkout.checkout_status(); }
  // Counts what the server has received so far. The argument is a pattern, so /v1/.* adds up the
  // requests to many paths.
  std::size_t requests(const std::string& pattern) { return online.server.requests_to(pattern).size(); }

  // One poll turn: three seconds pass, and the poll's last request of the turn is seen.
  // One poll turn on the manual clock; returns once the poll has scheduled its next turn, so the
  // clock is never moved on while the turn is still running.
  void turn(const std::string& last_path = "/v1/library") {
    // Both counters are read before the clock moves. Read afterwards, they could already include a
    // quick turn, and the wait below would look for a further one that is not due.
    const std::size_t before = requests(last_path);
    const std::uint64_t turns = services->checkout.poll_turns();
    online.world.clock->advance(3);
    // The request count shows that the turn reached its last question, the turn count that the
    // next turn is scheduled. A poll that ends in this turn schedules nothing, so no running polls
    // is accepted as well. A failed ASSERT leaves just this helper, not the calling test.
    ASSERT_TRUE(eventually([&] {
      return (requests(last_path) > before && services->checkout.poll_turns() > turns) ||
             services->checkout.polls_running() == 0;
    }));
  }

  void publish_fake_game() {
    // The digest is computed from the very bytes that are published, so the two agree. A paid test
    // that skips this helper ends with NO_FILES instead of an installed game.
    const std::string bytes = fake_game_package();
    online.store.add_package(TAVLO_ID, bytes, sha256_hex(bytes));
  }
};

TEST_F(HostedCheckoutTest, OpensThePageAndThePollGrantsOwnershipAndInstalls) {
  publish_fake_game();
  ASSERT_TRUE(services->checkout.uses_hosted_checkout());
  OpResult started = services->checkout.start_checkout(TAVLO_ID);
  ASSERT_TRUE(started.ok) << started.message;
  EXPECT_EQ(started.message, CHECKOUT_WAITING_MESSAGE);

  auto sessions = online.store.sessions();
  ASSERT_EQ(sessions.size(), 1u);
  // Checked without waiting, so the page must have been handed to the browser by the time
  // start_checkout() returns.
  EXPECT_EQ(browser.opened(), std::vector<std::string>{online.server.base_url() + "/pay/" + sessions[0].id});
  CheckoutStatus waiting = status();
  EXPECT_EQ(waiting.status, "waiting");
  EXPECT_EQ(waiting.session_id, sessions[0].id);
  EXPECT_EQ(waiting.product_id, TAVLO_ID);

  auto checkout = online.server.requests_to("/v1/checkout");
  ASSERT_EQ(checkout.size(), 1u);
  EXPECT_EQ(checkout[0].param("product_id"), TAVLO_ID);
  EXPECT_EQ(checkout[0].param("email"), "ann@mail.com");
  // The product and the address travel twice, in the query string and in the JSON body, and both
  // copies must agree.
  EXPECT_EQ(checkout[0].json(), (Json{{"product_id", TAVLO_ID}, {"email", "ann@mail.com"}}));

  // Nothing is asked before three seconds have passed: with the one-time fetches done, only the
  // poll looks at the clock, and once it has looked twice it has waited.
  services->flags.wait_idle();
  services->catalog.wait_idle();
  const int looks = clock->looks_elsewhere();
  ASSERT_TRUE(eventually([&] { return clock->looks_elsewhere() >= looks + 2; }));
  EXPECT_EQ(requests("/v1/checkout/status"), 0u);
  turn();
  // One interval gives one status question: the count goes from 0 to 1. The session is still
  // unpaid, so the poll carries on and grants nothing.
  EXPECT_EQ(requests("/v1/checkout/status"), 1u);
  EXPECT_EQ(status().status, "waiting");
  EXPECT_FALSE(services->catalog.owned_ids().count(TAVLO_ID));

  online.store.pay(sessions[0].id);
  online.world.clock->advance(3);
  ASSERT_TRUE(eventually([&] { return status().status == "paid"; }));
  // The checks on ownership and installation below do not wait. They rely on the poll finishing
  // the grant and the install before it marks the record as paid.
  CheckoutStatus paid = status();
  EXPECT_EQ(paid.message, CHECKOUT_PAID_MESSAGE);
  EXPECT_TRUE(paid.install_ok);
  EXPECT_TRUE(services->catalog.owned_ids().count(TAVLO_ID));
  EXPECT_TRUE(services->packages.is_installed(TAVLO_ID));
  // The record can say paid a moment before the poll's thread is gone, so the running count needs
  // a wait of its own.
  EXPECT_TRUE(eventually([&] { return services->checkout.polls_running() == 0; }));
}

TEST_F(HostedCheckoutTest, PaymentSeenInTheLibraryAloneGrantsToo) {
  // The answer has a page address but no id, so there is no session to ask about and the record's
  // session_id stays empty.
  online.store.set_checkout_answer(201, {{"url", online.server.base_url() + "/pay/x"}});
  ASSERT_TRUE(services->checkout.start_checkout(TAVLO_ID).ok);
  EXPECT_EQ(status().session_id, "");
  // The server lists the game under its com.morlo spelling; the poll must still recognise it as
  // TAVLO_ID, the game being bought.
  online.store.set_library("ann", Json::array({"com.morlo.3d-tavlo"}));
  online.world.clock->advance(3);
  ASSERT_TRUE(eventually([&] { return status().status == "paid"; }));
  // Without a session only the library is asked.
  EXPECT_EQ(requests("/v1/checkout/status"), 0u);
  EXPECT_TRUE(services->catalog.owned_ids().count(TAVLO_ID));
}

TEST_F(HostedCheckoutTest, PaidWithoutFilesIsReportedAsPaidWithTheInstallFailure) {
  // No package has been published, so the install is bound to fail after the payment. The money
  // has been taken, therefore the status must still be paid and the game owned, with the failure
  // told in install_message and inside the message.
  ASSERT_TRUE(services->checkout.start_checkout(TAVLO_ID).ok);
  online.store.pay(online.store.sessions().at(0).id);
  online.world.clock->advance(3);
  ASSERT_TRUE(eventually([&] { return status().status == "paid"; }));
  CheckoutStatus paid = status();
  EXPECT_FALSE(paid.install_ok);
  EXPECT_EQ(paid.install_message, NO_FILES);
  EXPECT_NE(paid.message.find(NO_FILES), std::string::npos);
  EXPECT_TRUE(services->catalog.owned_ids().count(TAVLO_ID));
}

TEST_F(HostedCheckoutTest, PaidAnswerNamingAnotherCatalogGameGrantsThatGame) {
  ASSERT_TRUE(services->checkout.start_checkout(TAVLO_ID).ok);
  // The server's paid answer names the other game, again in the com.morlo spelling. The record's
  // product changes to STAKKOR_ID.
  online.store.pay(online.store.sessions().at(0).id, false, "com.morlo.3d-stakkor");
  online.world.clock->advance(3);
  ASSERT_TRUE(eventually([&] { return status().status == "paid"; }));
  EXPECT_EQ(status().product_id, STAKKOR_ID);
  // Comparing the whole array also proves that Tavlo, the game the checkout was started for, was
  // not granted on top.
  EXPECT_EQ(owned_of(*services), Json::array({STAKKOR_ID}));
}

TEST_F(HostedCheckoutTest, PaidAnswerNamingAnUnknownProductGrantsOnlyTheBoughtGame) {
  ASSERT_TRUE(services->checkout.start_checkout(TAVLO_ID).ok);
  // A name that matches no catalog game must not reach the stored list. The grant falls back to
  // the product the checkout was started with.
  online.store.pay(online.store.sessions().at(0).id, false, "../../evil");
  online.world.clock->advance(3);
  ASSERT_TRUE(eventually([&] { return status().status == "paid"; }));
  EXPECT_EQ(owned_of(*services), Json::array({TAVLO_ID}));
}

TEST_F(HostedCheckoutTest, CancelledSessionEndsThePollWithAnError) {
  ASSERT_TRUE(services->checkout.start_checkout(TAVLO_ID).ok);
  online.store.end_session(online.store.sessions().at(0).id, "CANCELED");
  online.world.clock->advance(3);
  // The poll writes the error into the record first and then winds down, so both are waited for in
  // turn.
  ASSERT_TRUE(eventually([&] { return status().status == "error"; }));
  EXPECT_EQ(status().message, CHECKOUT_CANCELED_MESSAGE);
  EXPECT_TRUE(eventually([&] { return services->checkout.polls_running() == 0; }));
  EXPECT_FALSE(services->catalog.owned_ids().count(TAVLO_ID));
}

TEST_F(HostedCheckoutTest, AfterSixHoursTheRecordSaysStillWaitingAndPollingStops) {
  ASSERT_TRUE(services->checkout.start_checkout(TAVLO_ID).ok);
  turn();
  // 21,600 seconds are six hours. With the three from the first turn the clock stands 21,603
  // seconds after the start, past the limit, and the status stays waiting because no one has
  // refused the payment.
  online.world.clock->advance(21'600);
  ASSERT_TRUE(eventually([&] { return services->checkout.polls_running() == 0; }));
  EXPECT_EQ(status().status, "waiting");
  EXPECT_EQ(status().message, CHECKOUT_STILL_WAITING_MESSAGE);
  // The one-time price and flag fetches may still be on their way on a busy machine.
  services->flags.wait_idle();
  services->catalog.wait_idle();
  // With no poll thread left, nothing is left to ask, however far the clock moves.
  const std::size_t asked = requests("/v1/.*");
  // Thirty seconds is ten times the poll's interval, so a poll still alive would be due.
  online.world.clock->advance(30);
  EXPECT_EQ(requests("/v1/.*"), asked);
}

TEST_F(HostedCheckoutTest, StalePollNeverOverwritesANewerCheckout) {
  ASSERT_TRUE(services->checkout.start_checkout(TAVLO_ID).ok);
  // The second checkout takes over the record, but the first poll keeps running, since its page
  // may still be paid. Two polls now share one record.
  ASSERT_TRUE(services->checkout.start_checkout(STAKKOR_ID).ok);
  auto sessions = online.store.sessions();
  ASSERT_EQ(sessions.size(), 2u);
  online.store.end_session(sessions[0].id, "expired");
  online.world.clock->advance(3);
  // Both polls have had their turn (the newer one has scheduled its next) and the older has ended.
  ASSERT_TRUE(eventually(
      [&] { return services->checkout.polls_running() == 1 && services->checkout.poll_turns() >= 2; }));
  // Had the expired first session written its result, this would read error for Tavlo. The record
  // must still describe sessions[1], the Stakkor checkout.
  CheckoutStatus current = status();
  EXPECT_EQ(current.status, "waiting");
  EXPECT_EQ(current.product_id, STAKKOR_ID);
  EXPECT_EQ(current.session_id, sessions[1].id);

  // A payment of the earlier checkout still makes its game owned.
  ASSERT_TRUE(services->checkout.start_checkout(TAVLO_ID).ok);
  // There are three sessions now: 0 is the expired Tavlo one, 1 is Stakkor and 2 is the new Tavlo
  // checkout that holds the record.
  sessions = online.store.sessions();
  online.store.pay(sessions[1].id);  // Stakkor, no longer the record's checkout
  online.world.clock->advance(3);
  ASSERT_TRUE(eventually([&] { return services->catalog.owned_ids().count(STAKKOR_ID) == 1; }));
  // Stakkor's poll ends with its grant, which leaves the newest Tavlo poll as the one still
  // running.
  EXPECT_TRUE(eventually([&] { return services->checkout.polls_running() == 1; }));
  EXPECT_EQ(status().status, "waiting");
  EXPECT_EQ(status().product_id, TAVLO_ID);
}

TEST_F(HostedCheckoutTest, OnlySecurePagesAreOpened) {
  for (const std::string& url : {std::string("http://pay.example.com/x"), std::string("file:///etc/passwd"),
                                 std::string("javascript:alert(1)")}) {
    // Status 201 and an id make the answer look good in every other way, so the refusal rests on
    // the address alone.
    online.store.set_checkout_answer(201, {{"id", "cs_x"}, {"url", url}});
    OpResult result = services->checkout.start_checkout(TAVLO_ID);
    EXPECT_FALSE(result.ok) << url;
    EXPECT_EQ(result.message, "Checkout failed: the payment page address is not https");
    EXPECT_EQ(status().status, "error");
  }
  // Checked after the loop, so it covers the three addresses together: no page was opened and no
  // poll was started for them.
  EXPECT_TRUE(browser.opened().empty());
  EXPECT_EQ(services->checkout.polls_running(), 0);
}

TEST_F(HostedCheckoutTest, AnswersWithoutAPageFailWithTheirText) {
  online.store.set_checkout_answer(200, {{"note", "busy"}});
  // With neither a page nor an error field, the raw body becomes the text, so the player can at
  // least quote it.
  EXPECT_EQ(services->checkout.start_checkout(TAVLO_ID).message, R"(Checkout failed: {"note":"busy"})");
  online.store.set_checkout_answer(400, {{"error", "Unknown product"}});
  // An error field takes the place of the raw body. The record further down keeps the bare text,
  // without the Checkout failed prefix.
  EXPECT_EQ(services->checkout.start_checkout(TAVLO_ID).message, "Checkout failed: Unknown product");
  EXPECT_EQ(status().status, "error");
  EXPECT_EQ(status().session_id, "");
  EXPECT_EQ(status().message, "Unknown product");
  // An empty object offers no text at all, so the HTTP status is the last resort.
  online.store.set_checkout_answer(500, Json::object());
  EXPECT_EQ(services->checkout.start_checkout(TAVLO_ID).message, "Checkout failed: HTTP 500");
}

TEST_F(HostedCheckoutTest, FreeAnswerGrantsOnTheCallersThread) {
  publish_fake_game();
  // A free answer needs no payment page and no poll. The status and the install are therefore
  // complete when start_checkout() returns, and the checks below read them without waiting.
  online.store.set_checkout_answer(200, {{"free", true}});
  OpResult result = services->checkout.start_checkout(TAVLO_ID);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.message, "3D Tavlo is in your library.");
  EXPECT_EQ(status().status, "paid");
  EXPECT_TRUE(services->packages.is_installed(TAVLO_ID));
  EXPECT_EQ(services->checkout.polls_running(), 0);
}

TEST_F(HostedCheckoutTest, AddressWithoutAtSignIsNotSent) {
  // The address is changed in the stored session after sign-in, which shows that checkout reads it
  // at the time of the call. A bad address does not stop the purchase; it is left out.
  services->profile.store.update([](Json& state) { state["session"]["email"] = "ann.mail.com"; });
  ASSERT_TRUE(services->checkout.start_checkout(TAVLO_ID).ok);
  auto checkout = online.server.requests_to("/v1/checkout");
  ASSERT_EQ(checkout.size(), 1u);
  // Comparing the whole query also rules out an empty email parameter left behind.
  EXPECT_EQ(checkout[0].query, "product_id=com.local.3d-tavlo");
  EXPECT_EQ(checkout[0].json(), (Json{{"product_id", TAVLO_ID}}));
}

TEST_F(HostedCheckoutTest, WithoutATokenNothingIsSent) {
  // Losing the token switches hosted checkout off, yet the purchase must not slip into the
  // simulated path and hand out the game. The player is asked to log in instead.
  services->profile.store.update([](Json& state) { state["session"].erase("api_token"); });
  EXPECT_FALSE(services->checkout.uses_hosted_checkout());
  EXPECT_EQ(services->checkout.start_checkout(TAVLO_ID).message, "Log in again to pay with Stripe.");
  EXPECT_EQ(requests("/v1/checkout"), 0u);
}

TEST_F(HostedCheckoutTest, GrantCopiesTheReferralFiguresFromTheServer) {
  // The figure changes on the server after sign-in, so 120 can reach the local session only by
  // being fetched again during the grant.
  online.server.with_state([](auto& accounts, Json&) { accounts["ann"].referral_earned_cents = 120; });
  // An owned answer grants at once, as a free one does, so the session can be read straight after
  // the call.
  online.store.set_checkout_answer(200, {{"owned", true}});
  ASSERT_TRUE(services->checkout.start_checkout(TAVLO_ID).ok);
  Json session = services->profile.store.session();
  EXPECT_EQ(session["referral_earned_cents"], 120);
  EXPECT_EQ(session["referral_code"], "ANN");
}

// ---- Library sync -------------------------------------------------------------------------------

class LibrarySyncTest : public ::testing::Test {
 protected:
  // Services are not part of the fixture because the tests need different features, prices or
  // catalogs in place before they build them.
  OnlineWorld online;
};

TEST_F(LibrarySyncTest, EmptyServerLibraryWithFreeGamesKeepsBothStakkorFirst) {
  online.store.set_features({{"games_free", true}});
  StoreServices services{online.world, {}};
  services.flags.games_free();
  services.flags.wait_idle();
  online.sign_in(services);
  // An id that the server does not know is planted first. Its absence afterwards proves that the
  // refresh replaces the local list and does not merge into it.
  services.profile.store.update([](Json& state) { state["owned_product_ids"] = Json::array({"local.only"}); });
  services.checkout.refresh_library();
  // The server's library is empty, so both entries come from the confirmed games_free flag. The
  // order is part of the expectation.
  EXPECT_EQ(owned_of(services), Json::array({STAKKOR_ID, TAVLO_ID}));
}

TEST_F(LibrarySyncTest, BeforeTheServerFlagsArriveOnlyTheServerLibraryIsKept) {
  // Both games cost 499 cents, so neither is free by its own price. That leaves the flag's default
  // as the one thing that could wrongly add them.
  online.store.set_catalog({{"products", {{{"id", TAVLO_ID}, {"price_cents", 499}}, {{"id", STAKKOR_ID}, {"price_cents", 499}}}}});
  StoreServices services{online.world, {}};  // no flags from the server: the free default is in force
  online.sign_in(services);
  services.checkout.refresh_library();
  // The free default is not written down as purchases that would outlive it.
  EXPECT_EQ(owned_of(services), Json::array());
}

TEST_F(LibrarySyncTest, OwnedKeyIsReadAndIdsOutsideTheCatalogAreLeftOut) {
  online.store.set_features({{"games_free", false}});
  online.store.set_library_key("owned");
  StoreServices services{online.world, {.priced = true}};
  services.flags.games_free();
  services.flags.wait_idle();
  online.sign_in(services);
  // Three entries shrink to one: the com.morlo spelling and TAVLO_ID are the same game and must
  // not appear twice, and the path-like id matches nothing in the catalog.
  online.store.set_library("ann", Json::array({"com.morlo.3d-tavlo", "../../x", TAVLO_ID}));
  services.checkout.refresh_library();
  EXPECT_EQ(owned_of(services), Json::array({TAVLO_ID}));
}

TEST_F(LibrarySyncTest, ServerSignInCopiesTheLibraryThroughTheAccountsHook) {
  online.store.set_features({{"games_free", false}});
  StoreServices services{online.world, {.priced = true}};
  services.flags.games_free();
  services.flags.wait_idle();
  // The hook has to be in place before sign-in. The test makes no refresh_library() call itself,
  // so the list can arrive only through the hook.
  services.checkout.install_account_hooks(services.profile.accounts);
  online.store.set_library("ann", Json::array({STAKKOR_ID}));
  online.sign_in(services);
  EXPECT_EQ(owned_of(services), Json::array({STAKKOR_ID}));
}

TEST(LibrarySyncOfflineTest, WithoutAServerNothingChanges) {
  test::TestWorld world;
  StoreServices services{world, {}};
  // Having no server is different from a server with an empty library: here the local list must
  // survive the refresh untouched.
  services.profile.store.update([](Json& state) { state["owned_product_ids"] = Json::array({TAVLO_ID}); });
  services.checkout.refresh_library();
  EXPECT_EQ(owned_of(services), Json::array({TAVLO_ID}));
}

}  // namespace
}  // namespace morlo::services
