// shell/app_services.h — the platform services of one client process, built in dependency order and
// bound to the runtime's entries.
#pragma once

#include <filesystem>
#include <memory>

#include "shell/services/accounts.h"
#include "shell/services/api_client.h"
#include "shell/services/catalog.h"
#include "shell/services/checkout.h"
#include "shell/services/context.h"
#include "shell/services/friends.h"
#include "shell/services/launcher.h"
#include "shell/services/local_state.h"
#include "shell/services/packages.h"
#include "shell/services/profile.h"
#include "shell/services/referrals.h"
#include "shell/services/chat.h"
#include "shell/services/tournaments.h"
#include "shell/services/update_check.h"

namespace morlo::shell {

// Owns the services of one client process, most of them by value, so that they live exactly as
// long as this object. Declaration order is build order and destruction runs in reverse, so a
// member may rely only on those above it.
struct AppServices {
  explicit AppServices(services::Paths paths, services::FeatureFlagOptions flag_options = {});
  ~AppServices();

  services::Context context;
  services::LocalStateStore store;
  services::ApiClient api;
  services::Referrals referrals;
  services::Accounts accounts;
  services::ProfileEdits profile;
  services::FeatureFlags flags;
  services::Catalog catalog;
  services::Packages packages;
  services::Identity identity;
  services::Launcher launcher;
  services::Checkout checkout;
  services::Friends friends;
  services::Chat chat;
  // A pointer that the destructor tests for null before waiting on it.
  std::shared_ptr<services::Updater> updater;
  // Filled in the constructor's body once the others exist; as the last member it is destroyed
  // first.
  std::unique_ptr<services::Tournaments> tournaments;
};

}  // namespace morlo::shell
