// shell/app_services.cpp — see app_services.h.
#include "shell/app_services.h"

#include "shell/services/tournament_links.h"

namespace morlo::shell {

// Builds the client's services in one initialiser list, then joins the tournaments to several of
// them in the body. Members are initialised in declaration order whatever order is written here,
// so a service that gains a dependency must also be declared below it in the struct.
AppServices::AppServices(services::Paths paths, services::FeatureFlagOptions flag_options)
    : context(services::system_context(std::move(paths))),
      store(context),
      api(context, store),
      referrals(context, store),
      accounts(context, store, api, referrals),
      profile(context, store, api, referrals, accounts),
      flags(context, api, std::move(flag_options)),
      catalog(context, store, api, referrals, flags),
      packages(context, api),
      identity(context, store, api),
      launcher(context, api, catalog, packages, identity),
      checkout(context, store, api, catalog, flags, packages),
      friends(context, store, api),
      chat(context, store, friends),
      updater(services::Updater::create(context, api)) {
  tournaments = std::make_unique<services::Tournaments>(
      context, services::client_tournament_links(identity, store, flags, catalog, launcher));
}

AppServices::~AppServices() {
  // The body runs before any member is destroyed, so the updater goes idle while context and api
  // still exist.
  if (updater) updater->wait_idle();
}

}  // namespace morlo::shell
