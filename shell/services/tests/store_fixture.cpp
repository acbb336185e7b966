// shell/services/tests/store_fixture.cpp — see store_fixture.h.
#include "shell/services/tests/store_fixture.h"

#include <thread>

#include "platform/platform.h"

namespace morlo::services::store_testing {

// Copies the built-in products and changes only the price, so ids and other fields still match the
// real catalog.
std::vector<ProductRecord> priced_products(long long cents) {
  std::vector<ProductRecord> products = builtin_products();
  for (ProductRecord& product : products) product.price_cents = cents;
  return products;
}

// The profile comes first because the other services borrow its context, store and API client;
// checkout and launcher in turn use the catalog and packages.
StoreServices::StoreServices(test::TestWorld& world, const StoreOptions& options)
    : profile(world, options.profile, options.installed),
      flags(profile.context, profile.api, {.preset = options.flags, .dev_prices = options.dev_prices}),
      catalog(profile.context, profile.store, profile.api, profile.referrals, flags,
              options.priced ? priced_products(499) : builtin_products()),
      packages(profile.context, profile.api),
      checkout(profile.context, profile.store, profile.api, catalog, flags, packages, {.wake_slice = 0.002}),
      identity(profile.context, profile.store, profile.api),
      launcher(profile.context, profile.api, catalog, packages, identity) {}

BrowserRecorder::BrowserRecorder() {
  auto mutex = mutex_;
  auto opened = opened_;
  // The opener captures copies of the pointers, not this object, so it does not reach back into
  // the recorder. It reports success without opening a browser.
  platform::set_url_opener([mutex, opened](const std::string& url) {
    std::lock_guard guard(*mutex);
    opened->push_back(url);
    return true;
  });
}

// Clears the opener rather than restoring an earlier one, so recorders should not overlap.
BrowserRecorder::~BrowserRecorder() { platform::set_url_opener({}); }

std::vector<std::string> BrowserRecorder::opened() {
  // Returns a copy made under the lock, so a test can read it while another thread records.
  std::lock_guard guard(*mutex_);
  return *opened_;
}

// Checks every 5 ms on a clock that ignores changes to the system time. The last check after the
// limit catches a condition met during the final sleep, and makes a zero limit still test once.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return condition();
}

std::string fake_game_package() {
  const std::string program = update_testing::file_bytes(MORLO_FAKE_GAME_PATH);
  // The entry path is relative to the folder holding the manifest: bin/fake_game means
  // game/bin/fake_game in the archive. The program's mode keeps its execute bits, which Unix
  // systems need to start it.
  const Json manifest = {{"entry", {{"type", "executable"}, {"path", "bin/fake_game"}}}};
  return zip_bytes({{.name = "game/", .content = "", .mode = 040755},
                    {.name = "game/bin/", .content = "", .mode = 040755},
                    {.name = "game/bin/fake_game", .content = program, .mode = 0100755},
                    {.name = "game/package.manifest.json", .content = manifest.dump(2), .mode = 0100644}});
}

// Has no manifest and no enclosing folder. The program is just two bytes, enough to unpack but not
// to run.
std::string simple_package() {
  return zip_bytes({{.name = "3D_Tavlo.exe", .content = "MZ", .mode = 0100755},
                    {.name = "readme.txt", .content = "hello", .mode = 0100644}});
}

OnlineWorld::OnlineWorld() {
  // Set in the shared environment, so contexts made from this world carry the test server's
  // address.
  world.env->set("MORLO_API_URL", server.base_url());
  ann = server.add_account({.username = "ann",
                            .email = "ann@mail.com",
                            .password = "secret",
                            .display_name = "Ann",
                            .user_id = "u_ann",
                            .friend_code = "1234-5678"});
}

void OnlineWorld::sign_in(StoreServices& services) {
  // Must match the account added in the constructor.
  OpResult result = services.profile.accounts.login("ann", "secret");
  if (!result.ok) throw std::runtime_error("sign-in failed: " + result.message);
}

}  // namespace morlo::services::store_testing
