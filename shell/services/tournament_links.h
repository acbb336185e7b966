// shell/services/tournament_links.h — how the tournament and rating services reach the rest of the
// client: the identity service's user id, the session's name, the feature flag, the catalog's owned
// games and the launch service. One call builds the links the shell hands to Tournaments.
#pragma once

#include <string>
#include <vector>

#include "shell/services/catalog.h"
#include "shell/services/launcher.h"
#include "shell/services/local_state.h"
#include "shell/services/tournaments.h"

namespace morlo::services {

// The services must outlive the links.
TournamentLinks client_tournament_links(Identity& identity, LocalStateStore& store, FeatureFlags& flags,
                                        Catalog& catalog, Launcher& launcher);

// The ids of the built-in catalog, in catalog order: the games EloRatings gives a default rating.
std::vector<std::string> catalog_product_ids();

}  // namespace morlo::services
