// shell/services/elo_ratings.cpp — starting ratings per game in the profile's local state.
#include "shell/services/elo_ratings.h"

#include <utility>

#include "common/loose.h"
#include "shell/services/text_rules.h"

namespace morlo::services {

// The lookups go from the outside in, and each one that fails ends in DEFAULT_ELO. With
// {"_elo_ratings": {"chess": 1200}} the id " chess " gives 1200 and "go" gives 1000.
long long elo_in(const Json& state, std::string_view product_id) {
  std::string id = trim(product_id);
  if (id.empty() || !state.is_object()) return DEFAULT_ELO;
  auto ratings = state.find(ELO_RATINGS_KEY);
  if (ratings == state.end() || !ratings->is_object()) return DEFAULT_ELO;
  auto entry = ratings->find(id);
  if (entry == ratings->end()) return DEFAULT_ELO;
  return to_whole(*entry).value_or(DEFAULT_ELO);
}

EloRatings::EloRatings(LocalStateStore& store, std::function<std::vector<std::string>()> catalog_ids)
    : store_(store), catalog_ids_(std::move(catalog_ids)) {}

long long EloRatings::get_elo(std::string_view product_id) {
  long long rating = DEFAULT_ELO;
  store_.read([&](const Json& state) { rating = elo_in(state, product_id); });
  return rating;
}

void EloRatings::ensure_default_elos(const std::optional<std::vector<std::string>>& product_ids) {
  std::vector<std::string> ids;
  // A list that was passed in but is empty still counts as given, so the catalog is not asked.
  if (product_ids) {
    ids = *product_ids;
  } else if (catalog_ids_) {
    try {
      ids = catalog_ids_();
    } catch (const std::exception&) {
      ids.clear();  // no catalog: nothing to default
    }
  }
  store_.update_if_changed([&](Json& state) {
    bool changed = false;
    // Indexing inserts a null under a missing key, so absent and malformed ratings both take the
    // branch below.
    Json& ratings = state[ELO_RATINGS_KEY];
    if (!ratings.is_object()) {
      ratings = Json::object();
      changed = true;
    }
    for (const std::string& id : ids) {
      // An existing entry is kept whatever its value, and an id listed twice is skipped the second
      // time.
      if (id.empty() || ratings.contains(id)) continue;
      ratings[id] = DEFAULT_ELO;
      changed = true;
    }
    return changed;
  });
}

}  // namespace morlo::services
