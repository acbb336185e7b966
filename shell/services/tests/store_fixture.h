// shell/services/tests/store_fixture.h — what the catalog, checkout, package and launch tests
// share: one profile's store services over temporary folders, optionally pointed at the fake
// platform server with its store endpoints, a browser recorder, game packages built with libzip
// (the fake game among them) and a wait for background work.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "shell/services/catalog.h"
#include "shell/services/checkout.h"
#include "shell/services/launcher.h"
#include "shell/services/packages.h"
#include "shell/services/tests/service_fixture.h"
#include "shell/services/tests/update_fixture.h"
#include "tests/support/fake_server/fake_server.h"
#include "tests/support/fake_server/store_routes.h"

namespace morlo::services::store_testing {

using update_testing::sha256_hex;
using update_testing::write_zip;
using update_testing::zip_bytes;
using update_testing::ZipEntry;

// Copies of the built-in products at a price, so that they are not owned while the free flag is off.
std::vector<ProductRecord> priced_products(long long cents);

struct StoreOptions {
  bool priced = false;                    // both games at 499 cents
  std::optional<Json> flags = std::nullopt;  // a flag map in force from the start
  bool dev_prices = false;                   // the development prices until the server's flags arrive
  std::string profile = {};
  bool installed = false;
};

// One profile's services in dependency order.
struct StoreServices {
  StoreServices(test::TestWorld& world, const StoreOptions& options);
  test::ProfileServices profile;
  FeatureFlags flags;
  Catalog catalog;
  Packages packages;
  Checkout checkout;
  Identity identity;
  Launcher launcher;
};

// Records the addresses the browser would have been asked to open; restores the system's opener.
class BrowserRecorder {
 public:
  BrowserRecorder();
  ~BrowserRecorder();
  std::vector<std::string> opened();

 private:
  std::shared_ptr<std::mutex> mutex_ = std::make_shared<std::mutex>();
  std::shared_ptr<std::vector<std::string>> opened_ = std::make_shared<std::vector<std::string>>();
};

// True once `condition` holds, trying for up to `limit`.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10));

// A package holding the fake game under "game/" with a manifest that names it.
std::string fake_game_package();
// A package with one executable file of the search order ("3D_Tavlo.exe") and a note.
std::string simple_package();

// The fake server with its store and a signed-in account "ann" (user id "u_ann", code
// "1234-5678"); the world's API address points at it.
struct OnlineWorld {
  OnlineWorld();
  test::TestWorld world;
  morlo::testing::FakeServer server;
  morlo::testing::FakeStore store{server};
  morlo::testing::FakeAccount ann;
  // Signs the given services in as "ann" through the server.
  void sign_in(StoreServices& services);
};

}  // namespace morlo::services::store_testing
