// shell/services/tests/catalog_test.cpp — prices, ownership, the simulated purchase, price texts and
// the feature flags with their bounded background fetches.
#include <gtest/gtest.h>

#include <algorithm>

#include "shell/services/tests/store_fixture.h"
#include "tests/support/fake_server/held_route.h"

namespace morlo::services {
namespace {

using namespace store_testing;

// Replaces the whole owned list straight in the profile store without going through mock_purchase,
// so a test can plant entries a purchase would refuse, such as repeated or unknown ids.
void set_owned(StoreServices& services, Json ids) {
  services.profile.store.update([&](Json& state) { state["owned_product_ids"] = ids; });
}

struct PriceCase {
  long long cents;
  const char* text;
};

class FormatPriceTest : public ::testing::TestWithParam<PriceCase> {};

TEST_P(FormatPriceTest, Texts) { EXPECT_EQ(format_price(GetParam().cents), GetParam().text); }

// Zero and negative amounts both read "Free". Whole dollars drop the decimals (500 gives "$5"),
// anything else keeps two digits (1999 gives "$19.99"), and amounts under a dollar are padded: 5
// gives "$0.05", not "$0.5".
INSTANTIATE_TEST_SUITE_P(Table, FormatPriceTest,
                         ::testing::Values(PriceCase{0, "Free"}, PriceCase{-5, "Free"}, PriceCase{500, "$5"},
                                           PriceCase{1999, "$19.99"}, PriceCase{5, "$0.05"}, PriceCase{499, "$4.99"}));

// With the flag on, the flag makes the games free; with it off, their built-in price of 0 does the
// same. Either way both are owned without a purchase. The id that differs from TAVLO_ID is refused
// as unknown, not as owned.
TEST(CatalogTest, BuiltInGamesAreOwnedWhateverTheFreeFlagSays) {
  test::TestWorld world;
  for (bool free : {true, false}) {
    StoreServices services{world, {.flags = Json{{"games_free", free}}}};
    EXPECT_EQ(services.catalog.owned_ids_ordered(), (std::vector<std::string>{STAKKOR_ID, TAVLO_ID}));
    EXPECT_EQ(services.catalog.mock_purchase(TAVLO_ID).message, "Already in your library.");
    EXPECT_EQ(services.catalog.mock_purchase("com.morlo.3d-tavlo").message, "Product not found.");
  }
}

TEST(CatalogTest, ListsInCatalogOrderWithTitles) {
  test::TestWorld world;
  StoreServices services{world, {}};
  std::vector<ProductRecord> products = services.catalog.store_products();
  // Stops the test here on a wrong size, because the next lines index both entries.
  ASSERT_EQ(products.size(), 2u);
  EXPECT_EQ(products[0].title, "3D Stakkor");
  EXPECT_EQ(products[1].title, "3D Tavlo");
  EXPECT_FALSE(services.catalog.get_product("com.morlo.3d-tavlo").has_value());
  // The query is trimmed and matched without regard to case, so "TAVLO " finds "3D Tavlo". The
  // second argument narrows by kind even when the query is empty, and neither game is an asset.
  EXPECT_EQ(services.catalog.search("TAVLO ").size(), 1u);
  EXPECT_EQ(services.catalog.search("3d").size(), 2u);
  EXPECT_EQ(services.catalog.search("", "asset").size(), 0u);
}

TEST(CatalogTest, OwnedOrderIsPurchaseOrderThenFreeGamesWithUnknownIdsOnlyInTheSet) {
  test::TestWorld world;
  StoreServices services{world, {}};
  // The ordered list drops the id the catalog does not know, keeps one of the two Tavlo entries,
  // then adds Stakkor, which is owned only because it is free. Catalog order would put Stakkor
  // first, so the result shows that purchases lead.
  set_owned(services, Json::array({"com.other.thing", TAVLO_ID, TAVLO_ID}));
  EXPECT_EQ(services.catalog.owned_ids(), (std::set<std::string>{"com.other.thing", TAVLO_ID, STAKKOR_ID}));
  EXPECT_EQ(services.catalog.owned_ids_ordered(), (std::vector<std::string>{TAVLO_ID, STAKKOR_ID}));
}

TEST(CatalogTest, SimulatedPurchaseOfAPricedGameRecordsItOnce) {
  test::TestWorld world;
  // Both settings are needed for a game that is not yet owned: a price of 0 or the free flag would
  // each be enough to hand it out.
  StoreServices services{world, {.priced = true, .flags = Json{{"games_free", false}}}};
  EXPECT_TRUE(services.catalog.owned_ids().empty());
  EXPECT_FALSE(services.catalog.is_free(TAVLO_ID));
  OpResult bought = services.catalog.mock_purchase(TAVLO_ID);
  EXPECT_TRUE(bought.ok);
  EXPECT_EQ(bought.message, "Purchased 3D Tavlo (simulated) — check Library.");
  EXPECT_EQ(services.catalog.mock_purchase(TAVLO_ID).message, "Already in your library.");
  // The refused second purchase must leave the stored list with a single entry.
  EXPECT_EQ(services.profile.store.load()["owned_product_ids"], Json::array({TAVLO_ID}));
}

TEST(CatalogTest, SimulatedPurchaseCreditsTheBuyersReferrerAtTheEffectivePrice) {
  test::TestWorld world;
  StoreServices services{world, {.priced = true, .flags = Json{{"games_free", false}}}};
  Accounts& accounts = services.profile.accounts;
  OpResult mia = accounts.register_account({.username = "mia", .password = "pass1", .email = "mia@mail.com", .display_name = "Mia"});
  ASSERT_TRUE(mia.ok) << mia.message;
  // Mia is registered first so that the referral code names an existing account. Ann registers
  // last and is therefore the buyer when the purchase is made below.
  ASSERT_TRUE(accounts.register_account(
                      {.username = "ann", .password = "pass1", .email = "ann@mail.com", .display_name = "Ann", .referral_code = "mia"})
                  .ok);
  ASSERT_TRUE(services.catalog.mock_purchase(TAVLO_ID).ok);
  // The credit is read back from the stored state: 499 × 0.20 = 99.8, which rounds to 100, where
  // cutting off the fraction would leave 99.
  Json state = services.profile.store.load();
  // 20 percent of 499 cents, to the nearest cent.
  EXPECT_EQ(state["_local_users"]["mia"]["referral_earned_cents"], 100);
}

// ---- Against the fake server ------------------------------------------------------------------

class OnlineCatalogTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so request counts start from zero and no
  // published list carries over.
  OnlineWorld online;
};

TEST_F(OnlineCatalogTest, ServerPriceWinsOverTheFreeFlagButTheGameStaysFreeAndOwned) {
  // The entry with an empty id must not keep Tavlo's valid price in the same list from being
  // applied.
  online.store.set_catalog({{"products", {{{"id", TAVLO_ID}, {"price_cents", 499}}, {{"id", ""}, {"price_cents", 5}}}}});
  StoreServices services{online.world, {}};
  // The fetch runs in the background. Without wait_idle after it, the reads below could still see
  // the built-in prices.
  services.catalog.refresh_async();
  services.catalog.wait_idle();
  std::optional<ProductRecord> tavlo = services.catalog.get_product(TAVLO_ID);
  ASSERT_TRUE(tavlo);
  EXPECT_EQ(tavlo->price_cents, 499);
  EXPECT_EQ(format_price(tavlo->price_cents), "$4.99");
  // Stakkor is missing from the server's list and keeps its built-in price of 0.
  EXPECT_EQ(services.catalog.get_product(STAKKOR_ID)->price_cents, 0);
  // The free flag is on by default, so Tavlo stays free and owned although its shown price is now
  // 499.
  EXPECT_TRUE(services.catalog.is_free(TAVLO_ID));
  EXPECT_TRUE(services.catalog.owned_ids().count(TAVLO_ID));
  // The list is fetched once per process, however often prices are read.
  for (int i = 0; i < 20; ++i) services.catalog.all_products();
  EXPECT_EQ(online.server.requests_to("/v1/catalog").size(), 1u);
}

TEST_F(OnlineCatalogTest, EmptyOrMalformedPriceListsLeaveTheBuiltInPrices) {
  // Covers an empty list, a body with no list, and a list with a text price. In the last one
  // Tavlo's 499 equals its built-in price, so Stakkor's check is the one that shows "x" is not
  // taken as a price.
  for (Json body : {Json{{"products", Json::array()}}, Json::object(),
                    Json{{"products", {{{"id", TAVLO_ID}, {"price_cents", 499}}, {{"id", STAKKOR_ID}, {"price_cents", "x"}}}}}}) {
    online.store.set_catalog(body);
    // Each body gets its own services, so a list kept from one pass cannot answer for the next.
    StoreServices services{online.world, {.priced = true, .flags = Json{{"games_free", false}}}};
    services.catalog.refresh_async();
    services.catalog.wait_idle();
    EXPECT_EQ(services.catalog.get_product(TAVLO_ID)->price_cents, 499) << body.dump();
    EXPECT_EQ(services.catalog.get_product(STAKKOR_ID)->price_cents, 499) << body.dump();
  }
}

// Ownership follows the price the store shows: the server's price over the built-in one.
struct OwnershipCase {
  // The test only asks whether this is above zero, and then switches on the fixture's built-in
  // prices.
  long long builtin;
  std::optional<long long> server;  // Tavlo's price in the server's list; none: no list
  bool games_free;
  bool stored;  // Tavlo among the stored purchases
  bool owned;
  const char* label;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OwnershipCase. It makes failures show the label.
void PrintTo(const OwnershipCase& c, std::ostream* out) { *out << c.label; }

class OwnershipTest : public ::testing::TestWithParam<OwnershipCase> {};

TEST_P(OwnershipTest, OwnedWhenFreeBoughtOrPricedAtNothing) {
  const OwnershipCase& c = GetParam();
  OnlineWorld online;
  // With no server price nothing is published, and the refresh below leaves the built-in price in
  // force.
  if (c.server) online.store.set_catalog({{"products", {{{"id", TAVLO_ID}, {"price_cents", *c.server}}}}});
  StoreServices services{online.world, {.priced = c.builtin > 0, .flags = Json{{"games_free", c.games_free}}}};
  if (c.stored) set_owned(services, Json::array({TAVLO_ID}));
  services.catalog.refresh_async();
  services.catalog.wait_idle();
  Catalog& catalog = services.catalog;
  EXPECT_EQ(catalog.owns(TAVLO_ID), c.owned);
  const std::vector<std::string> library = catalog.owned_ids_ordered();
  // Counted rather than searched for, so a game listed twice fails as well.
  EXPECT_EQ(std::count(library.begin(), library.end(), TAVLO_ID), c.owned ? 1 : 0);
  const std::vector<std::string> free = catalog.free_catalog_ids();
  const bool handed_out = std::count(free.begin(), free.end(), TAVLO_ID) > 0;
  // The free list ignores purchases. In "ServerPricedBought" the flag is off and the price is 499,
  // so Tavlo is owned but not in this list.
  EXPECT_EQ(handed_out, c.games_free || catalog.get_product(TAVLO_ID)->price_cents <= 0);
  // Must come last: a successful purchase records the game and would change what the checks above
  // see.
  EXPECT_EQ(catalog.mock_purchase(TAVLO_ID).ok, !c.owned);
}

// The server's price decides in both directions: built-in 0 with server 499 has to be bought,
// while built-in 499 with server 0 is owned at once. A price of -5 counts as free too.
INSTANTIATE_TEST_SUITE_P(
    Table, OwnershipTest,
    ::testing::Values(OwnershipCase{0, std::nullopt, false, false, true, "BuiltInFree"},
                      OwnershipCase{0, std::nullopt, true, false, true, "BuiltInFreeFlagOn"},
                      OwnershipCase{0, 499, false, false, false, "ServerPriced"},
                      OwnershipCase{0, 499, false, true, true, "ServerPricedBought"},
                      OwnershipCase{0, 499, true, false, true, "ServerPricedFlagOn"},
                      OwnershipCase{499, 0, false, false, true, "ServerFree"},
                      OwnershipCase{499, -5, false, false, true, "ServerBelowNothing"},
                      OwnershipCase{499, std::nullopt, false, false, false, "BuiltInPriced"},
                      OwnershipCase{499, std::nullopt, false, true, true, "BuiltInPricedBought"},
                      OwnershipCase{499, std::nullopt, true, false, true, "BuiltInPricedFlagOn"}),
    [](const ::testing::TestParamInfo<OwnershipCase>& info) { return std::string(info.param.label); });

TEST(CatalogTest, DevelopmentPricesSellTheBuiltInGamesUntilTheServerFlagsArrive) {
  test::TestWorld world;
  // The flag has to be off here, or both games would be owned whatever their price and there would
  // be nothing to buy.
  StoreServices services{world, {.flags = Json{{"games_free", false}}, .dev_prices = true}};
  Catalog& catalog = services.catalog;
  EXPECT_EQ(format_price(catalog.get_product(STAKKOR_ID)->price_cents), "$4.99");
  EXPECT_EQ(format_price(catalog.get_product(TAVLO_ID)->price_cents), "$7.99");
  EXPECT_TRUE(catalog.owned_ids_ordered().empty());
  ASSERT_TRUE(catalog.mock_purchase(TAVLO_ID).ok);
  EXPECT_EQ(catalog.owned_ids_ordered(), std::vector<std::string>{TAVLO_ID});
}

TEST(CatalogTest, ServerFlagsEndTheDevelopmentPrices) {
  OnlineWorld online;
  online.store.set_features({{"games_free", false}});
  // games_free is false both locally and on the server, so the change below comes from the
  // server's flags arriving, not from a different value. The price falls back to 0, and that alone
  // makes Stakkor owned.
  StoreServices services{online.world, {.flags = Json{{"games_free", false}}, .dev_prices = true}};
  services.flags.refresh_async();
  services.flags.wait_idle();
  EXPECT_EQ(services.catalog.get_product(STAKKOR_ID)->price_cents, 0);
  EXPECT_TRUE(services.catalog.owns(STAKKOR_ID));
}

struct FlagCase {
  const char* label;
  Json map;
  bool games_free;
  bool tournaments;
};

class FeatureFlagMapTest : public ::testing::TestWithParam<FlagCase> {};

TEST_P(FeatureFlagMapTest, ReadsTheServersMapOverTheDefaults) {
  OnlineWorld online;
  online.store.set_features(GetParam().map);
  StoreServices services{online.world, {}};
  services.flags.refresh_async();
  services.flags.wait_idle();
  EXPECT_EQ(services.flags.games_free(), GetParam().games_free);
  EXPECT_EQ(services.flags.tournaments_enabled(), GetParam().tournaments);
}

// Flags missing from the map keep their defaults: games_free on, tournaments off. Values that are
// present are read by truthiness, so 0, null and an empty list turn a flag off, while the
// non-empty text "false" turns it on.
INSTANTIATE_TEST_SUITE_P(Maps, FeatureFlagMapTest,
                         ::testing::Values(FlagCase{"empty_keeps_defaults", Json::object(), true, false},
                                           FlagCase{"zero_turns_free_off", {{"games_free", 0}}, false, false},
                                           FlagCase{"text_false_reads_true", {{"tournaments_enabled", "false"}}, true, true},
                                           FlagCase{"empty_list_reads_false", {{"games_free", Json::array()}}, false, false},
                                           FlagCase{"null_reads_false", {{"games_free", nullptr}, {"tournaments_enabled", 1}}, false, true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(FeatureFlagTest, WithoutAServerNoFetchEverStarts) {
  test::TestWorld world;
  StoreServices services{world, {}};
  // The reads span 1000 simulated seconds, well past the 300 a fetched answer is held, so a fetch
  // that was merely postponed would show up.
  for (int i = 0; i < 100; ++i) {
    EXPECT_TRUE(services.flags.games_free());
    EXPECT_FALSE(services.flags.tournaments_enabled());
    world.clock->advance(10);
  }
  EXPECT_EQ(services.flags.fetches_started(), 0);
}

TEST_F(OnlineCatalogTest, FailedFlagFetchesWaitLongerEachTimeUpToFiveMinutes) {
  StoreServices services{online.world, {}};  // no features published: every fetch fails with 404
  // Reads the flag once per simulated second. Waiting before the clock moves makes each failure
  // land in the second its fetch began. The clock ends on the boundary without a read there, so a
  // fetch due at that moment starts with the next call's first read.
  auto reads_until = [&](double seconds) {
    for (double t = 0; t < seconds; t += 1) {
      services.flags.games_free();
      services.flags.wait_idle();
      online.world.clock->advance(1);
    }
  };
  std::vector<int> started;
  // Fetches at 0 s, then after 30, 60, 120, 240, 300 and 300 s.
  for (double gap : {30, 60, 120, 240, 300, 300}) {
    reads_until(gap);
    started.push_back(services.flags.fetches_started());
  }
  EXPECT_EQ(started, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(online.server.requests_to("/v1/features").size(), 6u);
}

TEST_F(OnlineCatalogTest, SuccessfulFlagFetchHoldsForFiveMinutes) {
  online.store.set_features({{"games_free", false}});
  StoreServices services{online.world, {}};
  // This read starts the fetch and may still answer with the default, so its result is not
  // checked.
  services.flags.games_free();
  services.flags.wait_idle();
  // Leaves the clock at 299 s, one second short of the limit. The extra second after the loop
  // brings it to 300, and the next read fetches again.
  for (int i = 0; i < 299; ++i) {
    EXPECT_FALSE(services.flags.games_free());
    online.world.clock->advance(1);
  }
  EXPECT_EQ(services.flags.fetches_started(), 1);
  online.world.clock->advance(1);
  services.flags.games_free();
  services.flags.wait_idle();
  EXPECT_EQ(services.flags.fetches_started(), 2);
}

// The flags' answer is held: reads that waited for it would only come back when the hang guard lets
// it go, and then would read its false.
TEST_F(OnlineCatalogTest, FlagReadsDoNotWaitForTheServer) {
  // The held answer says false while the default is true, so a read shows which of the two it got.
  morlo::testing::HeldRoute held(online.server, "GET", "/v1/features", [](const morlo::testing::FakeRequest&) {
    return morlo::testing::FakeResponse::json({{"games_free", false}});
  });
  StoreServices services{online.world, {}};
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(services.flags.games_free());
  EXPECT_TRUE(held.wait_arrived());
  // The request has arrived but nothing has been answered, so all 50 reads above used the default.
  // The single fetch counted next shows that reads during a pending fetch start no further one.
  EXPECT_EQ(held.answered(), 0);
  EXPECT_EQ(services.flags.fetches_started(), 1);
  // Must come before wait_idle, which would otherwise wait on the answer being held.
  held.release();
  services.flags.wait_idle();
  EXPECT_FALSE(services.flags.games_free());
}

}  // namespace
}  // namespace morlo::services
