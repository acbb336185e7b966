// shell/services/tournament_links.cpp — the tournament service's links to identity, catalog and
// launching.
#include "shell/services/tournament_links.h"

namespace morlo::services {

// Wraps the client's services in callbacks for the tournament code. Each callback holds a
// reference and asks its service when called, so a changed session name or feature flag shows up
// without building the links again.
TournamentLinks client_tournament_links(Identity& identity, LocalStateStore& store, FeatureFlags& flags,
                                        Catalog& catalog, Launcher& launcher) {
  return TournamentLinks{
      .user_id = [&identity] { return identity.user_id(); },
      .player_name = [&store] { return player_display_name(store.session()); },
      .tournaments_enabled = [&flags] { return flags.tournaments_enabled(); },
      .owned_ids = [&catalog] { return catalog.owned_ids(); },
      .launch_by_id = [&launcher](const std::string& product_id) { return launcher.launch_by_id(product_id); },
  };
}

// Copies the ids in the order builtin_products gives them, whether or not the user owns the games.
std::vector<std::string> catalog_product_ids() {
  std::vector<std::string> ids;
  for (const ProductRecord& product : builtin_products()) ids.push_back(product.id);
  return ids;
}

}  // namespace morlo::services
