// shell/services/tests/tournament_links_test.cpp — the tournament service wired to the client's
// own flags, catalog, identity and launch service.
#include "shell/services/tournament_links.h"

#include <string>

#include <gtest/gtest.h>

#include "shell/services/elo_ratings.h"
#include "shell/services/tests/store_fixture.h"

namespace morlo::services::store_testing {
namespace {

const char* const TAVLO = "com.local.3d-tavlo";

// No flag map is given here, so this covers the state before anyone has turned tournaments on.
TEST(TournamentLinksWiringTest, ThePausedFlagKeepsEventsClosed) {
  test::TestWorld world;
  StoreServices services(world, {});
  Tournaments events(services.profile.context,
                     client_tournament_links(services.identity, services.profile.store, services.flags,
                                             services.catalog, services.launcher));
  EXPECT_EQ(events.create_tournament({.product_id = TAVLO, .start_at = world.clock->now() + 600}).message,
            "Tournaments are paused.");
  EXPECT_TRUE(events.list_tournaments().empty());
}

TEST(TournamentLinksWiringTest, OwnershipIdentityAndLaunchComeFromTheClientsServices) {
  test::TestWorld world;
  // The price and the switched-off free flag are both needed: otherwise the game would count as
  // owned and the first join below would not be refused.
  StoreServices services(world, {.priced = true, .flags = Json{{"tournaments_enabled", true}, {"games_free", false}}});
  Tournaments events(services.profile.context,
                     client_tournament_links(services.identity, services.profile.store, services.flags,
                                             services.catalog, services.launcher));

  CreateResult created = events.create_tournament({.product_id = TAVLO, .start_at = world.clock->now() + 600});
  ASSERT_TRUE(created.ok) << created.message;
  // Nobody is signed in, so the creator is the local fallback identity.
  EXPECT_EQ(created.record->creator_id, "local:default");
  EXPECT_EQ(created.record->creator_name, "Guest");
  const std::string id = created.record->id;

  EXPECT_EQ(events.join(id).message, "Must Download Game.");
  ASSERT_TRUE(services.catalog.mock_purchase(TAVLO).ok);
  EXPECT_TRUE(events.join(id).ok);

  // The identity is asked for on each call, so changing the variable turns the same service into a
  // second player without rebuilding it.
  world.env->set("MORLO_USER_ID", "u_bob");
  EXPECT_TRUE(events.join(id).ok);
  EXPECT_TRUE(events.on_roster(id, "u_bob"));
  EXPECT_FALSE(events.start_now(id).ok) << "only the creator starts early";
  // Back to the creator, who alone may start early. The two entries made above meet the minimum of
  // two players.
  world.env->set("MORLO_USER_ID", std::nullopt);

  ASSERT_TRUE(events.start_now(id).ok);
  // The tournament is live and the game is owned, but no package was installed, so the refusal
  // comes from the launcher and its text must arrive unchanged.
  OpResult launched = events.launch_game(id);
  EXPECT_FALSE(launched.ok);
  EXPECT_EQ(launched.message,
            "3D Tavlo is not on this PC yet. Log in with the account that bought it, then try Play Game again.");
}

TEST(TournamentLinksWiringTest, RatingsDefaultToEveryCatalogGame) {
  test::TestWorld world;
  test::ProfileServices profile(world);
  EloRatings elo(profile.store, catalog_product_ids);
  // The fresh profile has no ratings, so each id supplied by the catalog function gets the
  // starting value of 1000.
  elo.ensure_default_elos();
  Json state = profile.store.load();
  EXPECT_EQ(state[ELO_RATINGS_KEY], (Json{{"com.local.3d-stakkor", 1000}, {TAVLO, 1000}}));
}

}  // namespace
}  // namespace morlo::services::store_testing
