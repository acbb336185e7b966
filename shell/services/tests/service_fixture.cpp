// shell/services/tests/service_fixture.cpp — see service_fixture.h.
#include "shell/services/tests/service_fixture.h"

namespace morlo::services::test {

Context TestWorld::context(bool installed) const {
  // Makes only the shell folder, and may run again for further contexts on the same world. An
  // installed context uses root/install instead, so files put in shell_dir() are not in its
  // program folder.
  std::filesystem::create_directories(shell_dir());
  Paths paths{.shell_dir = installed ? root.path() / "install" : shell_dir(),
              .user_root = user_root(),
              .install_dir = installed ? root.path() / "install" : std::filesystem::path(),
              .installed = installed};
  auto random = std::make_shared<SystemRandom>();
  // Contexts share the world's clock and environment, so moving the clock affects them all; the
  // other collaborators are new each time.
  return Context{.clock = clock,
                 .random = random,
                 .env = env,
                 .paths = paths,
                 .http = std::make_shared<CurlHttpClient>(),
                 .files = std::make_shared<FileOps>(),
                 .vault = std::make_shared<KeyFileVault>(paths.user_root / "token.key", random)};
}

ProfileServices::ProfileServices(TestWorld& world, const std::string& profile, bool installed)
    : context(world.context(installed)),
      store(context),
      api(context, store),
      referrals(context, store),
      accounts(context, store, api, referrals, {.password_cost = minimum_password_cost()}) {
  // Set last, so the services are constructed before the store has its profile.
  store.set_profile(profile);
}

}  // namespace morlo::services::test
