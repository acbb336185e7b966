// shell/services/catalog.h — the store's two games and the answers every purchase, library and
// tournament decision asks for: effective prices (server price list over built-in prices, the free
// flag), what the profile owns, the simulated purchase of an offline client, price texts; and the
// two product switches fetched from the platform server. Every answer is cheap and never waits on
// the network: fetches run on background threads and reads answer from what is already there.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/json.h"
#include "common/result.h"
#include "shell/services/api_client.h"
#include "shell/services/context.h"
#include "shell/services/local_state.h"
#include "shell/services/referrals.h"

namespace morlo::services {

struct ProductRecord {
  std::string id = {};
  std::string title = {};
  std::string kind = "game";
  long long price_cents = 0;
  std::string summary = {};
  std::vector<std::string> tags = {};
  std::string seller = {};
};

inline constexpr const char* STAKKOR_ID = "com.local.3d-stakkor";
inline constexpr const char* TAVLO_ID = "com.local.3d-tavlo";

// The built-in catalog in catalog order (Stakkor first).
const std::vector<ProductRecord>& builtin_products();
// True for an id of the built-in catalog, compared as given (no alias mapping).
bool is_catalog_id(std::string_view id);

// Names the calling worker thread for debuggers and process lists ("morlo-catalog"), cut to what
// the system allows (15 bytes on Linux).
void name_this_thread(std::string_view name);

// "Free" for 0 or less, "$5" for whole dollars, else "$4.99".
std::string format_price(long long cents);

// ---- Feature flags ----------------------------------------------------------------------------

inline constexpr bool GAMES_FREE = true;
inline constexpr bool TOURNAMENTS_ENABLED = false;

struct FeatureFlagOptions {
  double refresh_after_success = 300;  // seconds until a successful fetch is repeated
  double first_retry = 30;             // wait after the first failed (or impossible) fetch
  double longest_retry = 300;          // the wait doubles after each further failure up to this
  // A flag map in force until a fetch brings the server's (a development setting; tests).
  std::optional<Json> preset = std::nullopt;
  // Development: the catalog sells its games at DEV_PRICES while no flag map has come from the
  // server, so a purchase can be walked through without one.
  bool dev_prices = false;
};

// What the development option asks for each game whose built-in price is free.
inline constexpr long long DEV_STAKKOR_CENTS = 499;
inline constexpr long long DEV_TAVLO_CENTS = 799;
long long dev_price(std::string_view id);

class FeatureFlags {
 public:
  FeatureFlags(Context& context, ApiClient& api, FeatureFlagOptions options = {});
  ~FeatureFlags();  // waits for a running fetch (it ends within its 8-second time-out)
  FeatureFlags(const FeatureFlags&) = delete;
  FeatureFlags& operator=(const FeatureFlags&) = delete;

  bool games_free();
  bool tournaments_enabled();
  // True once a flag map has come from the server (the defaults and a preset are not its word).
  bool answered_by_server();
  // True while the development prices apply: asked for, and no flag map fetched from the server yet.
  bool dev_prices_in_force();
  // Starts a background fetch when one is due; never more than one at a time.
  void refresh_async();

  // For tests and the shell's diagnostics: how many fetch threads were started.
  int fetches_started();
  // Blocks until no fetch is running.
  void wait_idle();

 private:
  bool flag(const char* key, bool fallback);
  void fetch();

  Context& context_;
  ApiClient& api_;
  FeatureFlagOptions options_;
  std::mutex mutex_;
  std::condition_variable idle_;
  std::optional<Json> remote_;
  bool fetched_ = false;
  bool running_ = false;
  double next_due_ = 0;      // clock time before which no fetch starts
  double retry_wait_ = 0;    // the wait after the next failure
  int started_ = 0;
  std::thread worker_;
};

// ---- Catalog ----------------------------------------------------------------------------------

class Catalog {
 public:
  // `products` are the records sold, in catalog order: the built-in list, or priced copies of its
  // records (an id outside the built-in list is never sold).
  Catalog(Context& context, LocalStateStore& store, ApiClient& api, Referrals& referrals, FeatureFlags& flags,
          std::vector<ProductRecord> products = builtin_products());
  ~Catalog();  // waits for the price fetch when one runs
  Catalog(const Catalog&) = delete;
  Catalog& operator=(const Catalog&) = delete;

  // Copies in catalog order carrying the effective price.
  std::vector<ProductRecord> all_products();
  std::vector<ProductRecord> store_products();
  // The product with exactly this id, with its effective price; absent for any other id.
  std::optional<ProductRecord> get_product(std::string_view id);
  // Built-in records (built-in prices) matching the query, narrowed to a kind when one is given.
  std::vector<ProductRecord> search(std::string_view query, std::optional<std::string> kind = std::nullopt);
  bool is_free(std::string_view id);
  // The ids that count as owned without a purchase, in catalog order: every id while the free flag
  // is on, otherwise those whose effective price is 0 or less.
  std::vector<std::string> free_catalog_ids();
  std::set<std::string> owned_ids();
  // Owned catalog ids in purchase order, then the remaining free ids (the Library's slot order).
  std::vector<std::string> owned_ids_ordered();
  std::vector<ProductRecord> library_products();
  // The purchase of a client without a platform server.
  OpResult mock_purchase(std::string_view id);
  // Starts the one-time price fetch when it has not been started.
  void refresh_async();
  long long effective_price(const ProductRecord& product);
  // True when the id is among owned_ids().
  bool owns(std::string_view id);
  FeatureFlags& flags() { return flags_; }

  // Blocks until the price fetch, if one was started, has ended (tests).
  void wait_idle();

 private:
  void fetch_prices();

  LocalStateStore& store_;
  ApiClient& api_;
  Referrals& referrals_;
  FeatureFlags& flags_;
  std::vector<ProductRecord> products_;
  std::mutex mutex_;
  std::map<std::string, long long> remote_prices_;
  bool fetch_started_ = false;
  std::thread worker_;
};

}  // namespace morlo::services
