// shell/services/tests/elo_ratings_test.cpp — starting ratings per game in the profile's state.
#include "shell/services/elo_ratings.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/services/tests/service_fixture.h"
#include "shell/services/tests/tournament_fixture.h"

namespace morlo::services::test {
namespace {

// Runs EloRatings over a real profile store. The members are built in the order declared and each
// uses those before it: profile needs world, and elo needs profile.store and catalog.
class EloRatingsTest : public ::testing::Test {
 protected:
  // Writes straight to the state, past EloRatings, so a test can plant values of a wrong type.
  void set_ratings(const Json& ratings) {
    profile.store.update([&](Json& state) { state[ELO_RATINGS_KEY] = ratings; });
  }
  // A missing key comes back as null, which differs from an empty object; the tests rely on that
  // to tell "never written" from "written without games".
  Json stored_ratings() {
    Json state = profile.store.load();
    return state.contains(ELO_RATINGS_KEY) ? state[ELO_RATINGS_KEY] : Json();
  }

  TestWorld world;
  ProfileServices profile{world};
  std::vector<std::string> catalog = {STAKKOR, TAVLO};
  EloRatings elo{profile.store, [this] { return catalog; }};
};

TEST_F(EloRatingsTest, AGameNeverRatedStartsAtAThousand) {
  EXPECT_EQ(elo.get_elo(TAVLO), 1000);
  EXPECT_EQ(elo.get_elo(""), 1000);
  EXPECT_EQ(stored_ratings(), Json()) << "reading writes nothing";
}

struct StoredCase {
  const char* name;
  Json ratings;
  const char* product;
  long long expected;
};

class StoredEloTest : public EloRatingsTest, public ::testing::WithParamInterface<StoredCase> {};

// Each case plants the whole ratings value and reads one product. A value that can't be used as a
// number gives 1000, the same as no rating, while 1299.9 gives 1299 because the fraction is
// dropped and not rounded.
TEST_P(StoredEloTest, ReadsTheStoredRatingLeniently) {
  set_ratings(GetParam().ratings);
  EXPECT_EQ(elo.get_elo(GetParam().product), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, StoredEloTest,
    ::testing::Values(StoredCase{"stored", Json{{TAVLO, 1234}}, TAVLO, 1234},
                      StoredCase{"id_trimmed", Json{{TAVLO, 1234}}, "  com.local.3d-tavlo ", 1234},
                      StoredCase{"text_number", Json{{TAVLO, "1300"}}, TAVLO, 1300},
                      StoredCase{"float_truncated", Json{{TAVLO, 1299.9}}, TAVLO, 1299},
                      StoredCase{"not_a_number", Json{{TAVLO, "strong"}}, TAVLO, 1000},
                      StoredCase{"null", Json{{TAVLO, nullptr}}, TAVLO, 1000},
                      StoredCase{"other_game_only", Json{{STAKKOR, 900}}, TAVLO, 1000},
                      StoredCase{"ratings_not_an_object", Json::array({1500}), TAVLO, 1000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EloRatingsTest, DefaultsFillEveryCatalogGameAndKeepWhatIsThere) {
  set_ratings(Json{{TAVLO, 1200}});
  elo.ensure_default_elos();
  // The outer parentheses keep the macro from splitting the braced list at its commas. Tavlo keeps
  // its 1200 and only Stakkor gets 1000.
  EXPECT_EQ(stored_ratings(), (Json{{TAVLO, 1200}, {STAKKOR, 1000}}));
  EXPECT_EQ(elo.get_elo(TAVLO), 1200);
}

TEST_F(EloRatingsTest, DefaultsForGivenIdsOnly) {
  // A given list stands in for the catalog, so neither Stakkor nor Tavlo gets an entry.
  elo.ensure_default_elos(std::vector<std::string>{"com.local.other"});
  EXPECT_EQ(stored_ratings(), (Json{{"com.local.other", 1000}}));
}

TEST_F(EloRatingsTest, ARatingsValueOfAnotherTypeIsReplaced) {
  // The planted value is a plain string, which cannot hold entries per game; it gives way to a new
  // object instead of making the call fail.
  set_ratings("corrupt");
  elo.ensure_default_elos(std::vector<std::string>{TAVLO});
  EXPECT_EQ(stored_ratings(), (Json{{TAVLO, 1000}}));
}

TEST_F(EloRatingsTest, WithoutACatalogOnlyTheRatingsObjectIsMade) {
  // The catalog callback throws, and the exception must not leave ensure_default_elos(). The
  // result is {} and not null, so the object was still written.
  EloRatings no_catalog(profile.store, [] () -> std::vector<std::string> { throw std::runtime_error("no catalog"); });
  no_catalog.ensure_default_elos();
  EXPECT_EQ(stored_ratings(), Json::object());
}

TEST_F(EloRatingsTest, NothingToAddWritesNothing) {
  elo.ensure_default_elos();
  auto stamp = profile.context.files->stamp(profile.store.state_path());
  ASSERT_TRUE(stamp);
  // The first call filled both games, so this one has nothing to add. An equal file stamp shows
  // that the state was not even rewritten with the same content.
  elo.ensure_default_elos();
  EXPECT_EQ(profile.context.files->stamp(profile.store.state_path()), stamp);
}

}  // namespace
}  // namespace morlo::services::test
