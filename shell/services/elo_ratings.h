// shell/services/elo_ratings.h — the per-game ratings of the signed-in profile, kept in its local
// state ("_elo_ratings": product id to rating). Every game starts at 1000; no result changes a
// rating yet, so the service only stores and answers the starting rating.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/services/local_state.h"

namespace morlo::services {

inline constexpr long long DEFAULT_ELO = 1000;
inline constexpr const char* ELO_RATINGS_KEY = "_elo_ratings";

// The rating stored in a local state document for the product (trimmed); 1000 for an empty id, a
// missing or non-object ratings map, a missing entry or one that is no whole number.
long long elo_in(const Json& state, std::string_view product_id);

class EloRatings {
 public:
  // `catalog_ids` lists every catalog product (the default of ensure_default_elos); it may be left
  // empty, and may throw when the catalog cannot be read.
  EloRatings(LocalStateStore& store, std::function<std::vector<std::string>()> catalog_ids = {});

  long long get_elo(std::string_view product_id);
  // Gives each listed product (default: every catalog product) without a rating the rating 1000;
  // a ratings value that is no object is replaced by an empty one first. Writes only on a change.
  void ensure_default_elos(const std::optional<std::vector<std::string>>& product_ids = std::nullopt);

 private:
  LocalStateStore& store_;
  std::function<std::vector<std::string>()> catalog_ids_;
};

}  // namespace morlo::services
