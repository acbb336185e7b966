// shell/services/tests/service_fixture.h — a profile's services on temporary folders for tests:
// a source-run layout in a fresh folder, a fixed environment, a manual clock and the real file
// system, HTTP client and token vault.
#pragma once

#include <memory>
#include <string>

#include "shell/services/accounts.h"
#include "shell/services/api_client.h"
#include "shell/services/context.h"
#include "shell/services/local_state.h"
#include "shell/services/referrals.h"
#include "tests/support/temp_dir.h"

namespace morlo::services::test {

// The folders and collaborators; several contexts may share one folder (two profiles, or two
// windows of one profile).
struct TestWorld {
  morlo::testing::TempDir root;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::shared_ptr<MapEnvironment> env = std::make_shared<MapEnvironment>();

  std::filesystem::path shell_dir() const { return root.path() / "shell"; }
  std::filesystem::path user_root() const { return root.path() / "user_data" / "Morlo"; }

  // A context over this world's folders; `installed` lays it out as an installed build with its
  // program folder at root/install.
  Context context(bool installed = false) const;
};

// One profile's store, API client, referrals and accounts over a world (cheap password hashes).
// Several may share a world: two client windows, two profiles.
struct ProfileServices {
  explicit ProfileServices(TestWorld& world, const std::string& profile = "", bool installed = false);
  Context context;
  LocalStateStore store;
  ApiClient api;
  Referrals referrals;
  Accounts accounts;
};

}  // namespace morlo::services::test
