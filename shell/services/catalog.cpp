// shell/services/catalog.cpp — the built-in catalog, effective prices, ownership, the simulated
// purchase and the feature flags with their background fetches.
#include "shell/services/catalog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#ifdef __linux__
#include <pthread.h>
#endif

#include "common/loose.h"
#include "shell/services/text_rules.h"

namespace morlo::services {

namespace {

// Offers a fixed set of games, works out what each costs now and which ones the user owns. Prices
// come from a server list, the feature flags, development prices or the built-in value, in that
// order of precedence. Both server sources are fetched on background threads that a read starts
// when needed; the read does not wait for the answer but uses what is known so far. Ownership is
// worked out on each call from the stored purchases plus the games that are free at that moment,
// so a price change can alter the library. A mutex in each class guards what its thread shares
// with the readers.
constexpr double CATALOG_TIMEOUT = 8;
constexpr double FEATURES_TIMEOUT = 8;

std::string text_field(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return {};
  return to_text(*found);
}

// The stored purchases as texts, in stored order.
std::vector<std::string> stored_owned(LocalStateStore& store) {
  // The ids are copied out inside the read callback, so callers work on their own list and not on
  // the store's state.
  std::vector<std::string> out;
  store.read([&](const Json& state) {
    auto list = state.find("owned_product_ids");
    if (list == state.end() || !list->is_array()) return;
    for (const Json& entry : *list) {
      if (entry.is_null()) continue;
      out.push_back(to_text(entry));
    }
  });
  return out;
}

}  // namespace

const std::vector<ProductRecord>& builtin_products() {
  static const std::vector<ProductRecord> products = {
      ProductRecord{.id = STAKKOR_ID,
                    .title = "3D Stakkor",
                    .kind = "game",
                    .price_cents = 0,
                    .summary = "The classic puzzle game with an added dimension and more Stakkor Pieces. Clear a layer "
                               "to score points and stop the stack from reaching the top. Play solo or jump into "
                               "online multiplayer.",
                    .tags = {"puzzle", "3d"},
                    .seller = "Morlo"},
      ProductRecord{.id = TAVLO_ID,
                    .title = "3D Tavlo",
                    .kind = "game",
                    .price_cents = 0,
                    .summary = "Classic tavlo with an added vertical dimension. Move tavlo pieces up and down on a real "
                               "3D Board. Learn through the tutorial, practice solo, and jump into online multiplayer.",
                    .tags = {"strategy", "3d", "tavlo"},
                    .seller = "Morlo"},
  };
  return products;
}

// Checks against the built-in list, not against the products one Catalog holds; the Catalog
// constructor uses it to filter what it is given.
bool is_catalog_id(std::string_view id) {
  const auto& products = builtin_products();
  return std::any_of(products.begin(), products.end(), [&](const ProductRecord& p) { return p.id == id; });
}

void name_this_thread(std::string_view name) {
#ifdef __linux__
  // Linux allows 15 characters plus the terminator for a thread name and refuses longer ones, so
  // the name is cut instead of being lost.
  const std::string cut(name.substr(0, 15));
  pthread_setname_np(pthread_self(), cut.c_str());
#else
  (void)name;
#endif
}

// Shows 0 or less as "Free", 500 as "$5", 499 as "$4.99" and 1205 as "$12.05"; the padding keeps
// the zero in the last one.
std::string format_price(long long cents) {
  if (cents <= 0) return "Free";
  if (cents % 100 == 0) return "$" + std::to_string(cents / 100);
  char text[48];
  std::snprintf(text, sizeof text, "$%lld.%02lld", cents / 100, cents % 100);
  return text;
}

long long dev_price(std::string_view id) {
  if (id == STAKKOR_ID) return DEV_STAKKOR_CENTS;
  if (id == TAVLO_ID) return DEV_TAVLO_CENTS;
  return 0;
}

// ---- Feature flags ----------------------------------------------------------------------------

FeatureFlags::FeatureFlags(Context& context, ApiClient& api, FeatureFlagOptions options)
    : context_(context), api_(api), options_(std::move(options)), remote_(options_.preset),
      retry_wait_(options_.first_retry) {}

// The worker uses this object's members, so it has to end first. It is joined outside the lock
// because fetch needs the same mutex to store its result; joining while holding it would deadlock.
FeatureFlags::~FeatureFlags() {
  std::thread worker;
  {
    std::lock_guard guard(mutex_);
    worker = std::move(worker_);
  }
  if (worker.joinable()) worker.join();
}

bool FeatureFlags::games_free() { return flag("games_free", GAMES_FREE); }
bool FeatureFlags::tournaments_enabled() { return flag("tournaments_enabled", TOURNAMENTS_ENABLED); }

bool FeatureFlags::answered_by_server() {
  std::lock_guard guard(mutex_);
  return fetched_;
}

// Development prices apply only until the server first answers. After that `fetched_` stays true,
// so later failed fetches do not bring them back.
bool FeatureFlags::dev_prices_in_force() {
  if (!options_.dev_prices) return false;
  refresh_async();
  std::lock_guard guard(mutex_);
  return !fetched_;
}

// Starts a refresh if one is due, then answers from the map already held, so a new value shows up
// on a later call. With no map, or no such key in it, the built-in default counts.
bool FeatureFlags::flag(const char* key, bool fallback) {
  refresh_async();
  std::lock_guard guard(mutex_);
  if (!remote_ || !remote_->is_object()) return fallback;
  auto found = remote_->find(key);
  if (found == remote_->end()) return fallback;
  return truthy(*found);
}

// Cheap enough for frequent calls: it returns at once while a fetch runs or before the next one is
// due. At most one fetch runs at a time.
void FeatureFlags::refresh_async() {
  std::thread finished;
  {
    std::lock_guard guard(mutex_);
    if (running_) return;
    const double now = context_.clock->now();
    if (now < next_due_) return;
    // Only a due check looks at the configuration, so a read every frame stays cheap.
    if (!api_.configured()) {
      next_due_ = now + retry_wait_;
      // The wait doubles up to a limit: with a first retry of 5 seconds and a longest of 30, the
      // waits are 5, 10, 20, 30 and then 30 again.
      retry_wait_ = std::min(options_.longest_retry, retry_wait_ * 2);
      return;
    }
    // Set under the lock before the thread starts, so a second caller cannot start another fetch
    // in between.
    running_ = true;
    ++started_;
    // The old thread must be moved out first, because assigning to a std::thread that is still
    // joinable ends the program. It is joined after the lock is released.
    finished = std::move(worker_);
    worker_ = std::thread([this] {
      name_this_thread("morlo-features");
      fetch();
    });
  }
  // The previous fetch has cleared its running mark, so it has ended or is about to.
  if (finished.joinable()) finished.join();
}

void FeatureFlags::fetch() {
  std::optional<Json> fetched;
  try {
    // The request runs without the lock, so readers are not held up for as long as it takes.
    ApiResult result = api_.request("GET", "/v1/features", {.auth = false, .timeout_seconds = FEATURES_TIMEOUT});
    if (result.status == 200 && result.body.is_object()) fetched = std::move(result.body);
  } catch (...) {
    // A failed fetch leaves the defaults (or the last map) in force.
  }
  std::lock_guard guard(mutex_);
  // Read after the request, so the waits count from its end and not from its start.
  const double now = context_.clock->now();
  if (fetched) {
    remote_ = std::move(fetched);
    fetched_ = true;
    next_due_ = now + options_.refresh_after_success;
    // A success puts the retry wait back to its shortest, so the next failure starts the doubling
    // afresh.
    retry_wait_ = options_.first_retry;
  } else {
    next_due_ = now + retry_wait_;
    retry_wait_ = std::min(options_.longest_retry, retry_wait_ * 2);
  }
  // Cleared under the same lock that stored the result, so whoever wait_idle wakes already sees
  // the new flags.
  running_ = false;
  idle_.notify_all();
}

int FeatureFlags::fetches_started() {
  std::lock_guard guard(mutex_);
  return started_;
}

// Returns at once when no fetch is running; it does not start one.
void FeatureFlags::wait_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !running_; });
}

// ---- Catalog ----------------------------------------------------------------------------------

Catalog::Catalog(Context& /*context*/, LocalStateStore& store, ApiClient& api, Referrals& referrals,
                 FeatureFlags& flags, std::vector<ProductRecord> products)
    : store_(store), api_(api), referrals_(referrals), flags_(flags) {
  // Products whose id is not in the built-in list are dropped, so the later lookups cannot return
  // them.
  for (ProductRecord& product : products) {
    if (is_catalog_id(product.id)) products_.push_back(std::move(product));
  }
}

Catalog::~Catalog() { wait_idle(); }

// Takes the thread out under the lock and joins it outside, since fetch_prices needs the mutex to
// store its prices. The destructor relies on this to end the thread before the members go.
void Catalog::wait_idle() {
  std::thread worker;
  {
    std::lock_guard guard(mutex_);
    worker = std::move(worker_);
  }
  if (worker.joinable()) worker.join();
}

void Catalog::refresh_async() {
  std::lock_guard guard(mutex_);
  // The mark is not cleared after a failure, so prices are fetched once per Catalog and a failed
  // fetch is not tried again.
  if (fetch_started_) return;
  fetch_started_ = true;
  worker_ = std::thread([this] {
    name_this_thread("morlo-catalog");
    fetch_prices();
  });
}

// Collects the prices in a local map and hands it over only at the end, so readers see either the
// old prices or the complete new list, never part of one.
void Catalog::fetch_prices() {
  try {
    if (!api_.configured()) return;
    ApiResult result = api_.request("GET", "/v1/catalog", {.auth = false, .timeout_seconds = CATALOG_TIMEOUT});
    if (result.status != 200 || !result.body.is_object()) return;
    std::map<std::string, long long> prices;
    auto products = result.body.find("products");
    if (products != result.body.end() && !products->is_null()) {
      if (!products->is_array()) return;
      for (const Json& element : *products) {
        if (!element.is_object()) return;
        std::string id = text_field(element, "id");
        if (id.empty()) continue;
        auto price = element.find("price_cents");
        // A missing or null price counts as 0, which makes the game free; only a value that cannot
        // be read as a whole number spoils the list.
        long long cents = 0;
        if (price != element.end() && !price->is_null()) {
          std::optional<long long> whole = to_whole(*price);
          if (!whole) return;  // a malformed element abandons the whole list
          cents = *whole;
        }
        // When an id appears twice, the later price wins.
        prices[id] = cents;
      }
    }
    // An empty list is treated like no answer, so the built-in prices and flags go on deciding.
    if (prices.empty()) return;
    std::lock_guard guard(mutex_);
    remote_prices_ = std::move(prices);
  } catch (...) {
    // The built-in prices stay in force.
  }
}

// The first source with an answer wins. A server price of 499 stands even when games_free is on;
// without one, games_free gives 0, and development prices replace only a built-in price of 0 or
// less.
long long Catalog::effective_price(const ProductRecord& product) {
  refresh_async();
  {
    // The lock covers just the lookup, because the flag calls below take their own mutex and may
    // join a finished thread.
    std::lock_guard guard(mutex_);
    auto found = remote_prices_.find(product.id);
    if (found != remote_prices_.end()) return found->second;
  }
  if (flags_.games_free()) return 0;
  if (product.price_cents <= 0 && flags_.dev_prices_in_force()) return dev_price(product.id);
  return product.price_cents;
}

std::vector<ProductRecord> Catalog::all_products() {
  std::vector<ProductRecord> out;
  for (const ProductRecord& product : products_) {
    ProductRecord copy = product;
    copy.price_cents = effective_price(product);
    out.push_back(std::move(copy));
  }
  return out;
}

std::vector<ProductRecord> Catalog::store_products() { return all_products(); }

std::optional<ProductRecord> Catalog::get_product(std::string_view id) {
  for (const ProductRecord& product : products_) {
    if (product.id != id) continue;
    ProductRecord copy = product;
    copy.price_cents = effective_price(product);
    return copy;
  }
  return std::nullopt;
}

// Looks for the whole query as one piece of text, not word by word. Tags are joined in order, so
// with the tags puzzle and 3d the query "Puzzle 3D" matches through them. An empty query keeps
// every product of the kind.
std::vector<ProductRecord> Catalog::search(std::string_view query, std::optional<std::string> kind) {
  const std::string wanted = to_lower(trim(query));
  std::vector<ProductRecord> out;
  for (const ProductRecord& product : products_) {
    if (kind && product.kind != *kind) continue;
    if (!wanted.empty()) {
      std::string tags;
      for (const std::string& tag : product.tags) tags += (tags.empty() ? "" : " ") + tag;
      const std::string haystack =
          to_lower(product.title + " " + product.summary + " " + product.seller + " " + tags + " " + product.kind);
      if (haystack.find(wanted) == std::string::npos) continue;
    }
    out.push_back(product);
  }
  return out;
}

bool Catalog::is_free(std::string_view id) {
  std::optional<ProductRecord> product = get_product(id);
  // An unknown id is not free, even while all games are.
  if (!product) return false;
  return flags_.games_free() || product->price_cents <= 0;
}

std::vector<std::string> Catalog::free_catalog_ids() {
  const bool all_free = flags_.games_free();
  std::vector<std::string> out;
  for (const ProductRecord& product : products_) {
    // The price the store shows decides, so a game the server sells is not handed out for free.
    if (all_free || effective_price(product) <= 0) out.push_back(product.id);
  }
  return out;
}

// Merges purchases and free games in a set, so an id in both counts once. Free games are not
// written to the store, so they drop out of this set once they cost something, unless they were
// bought.
std::set<std::string> Catalog::owned_ids() {
  std::set<std::string> owned;
  for (std::string& id : stored_owned(store_)) owned.insert(std::move(id));
  for (std::string& id : free_catalog_ids()) owned.insert(std::move(id));
  return owned;
}

bool Catalog::owns(std::string_view id) { return owned_ids().count(std::string(id)) > 0; }

// Purchases come first in stored order, then free games in catalog order, each id once. Stored ids
// that this catalog does not sell are left out here, while owned_ids keeps them.
std::vector<std::string> Catalog::owned_ids_ordered() {
  std::vector<std::string> out;
  auto keep = [&](const std::string& id) {
    const bool sold = std::any_of(products_.begin(), products_.end(), [&](const ProductRecord& p) { return p.id == id; });
    if (sold && std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
  };
  for (const std::string& id : stored_owned(store_)) keep(id);
  for (const std::string& id : free_catalog_ids()) keep(id);
  return out;
}

std::vector<ProductRecord> Catalog::library_products() {
  std::vector<ProductRecord> out;
  for (const std::string& id : owned_ids_ordered()) {
    for (const ProductRecord& product : products_) {
      if (product.id == id) out.push_back(product);
    }
  }
  return out;
}

// Stores the purchase first and credits the referral afterwards, so a failure in the credit cannot
// cost the buyer the game.
OpResult Catalog::mock_purchase(std::string_view id) {
  std::optional<ProductRecord> product = get_product(id);
  if (!product) return {false, "Product not found."};
  // Free games count as owned, so they are refused here as well.
  if (owned_ids().count(product->id)) return {false, "Already in your library."};
  store_.update_if_changed([&](Json& state) {
    Json& owned = state["owned_product_ids"];
    if (!owned.is_array()) owned = Json::array();
    for (const Json& entry : owned) {
      // Looks again inside the update, since another purchase may have been stored after the check
      // above; returning false reports that nothing changed.
      if (entry.is_string() && entry.get<std::string>() == product->id) return false;
    }
    owned.push_back(product->id);
    return true;
  });
  try {
    std::string buyer;
    Json session = store_.session();
    // The buyer stays empty when nobody is logged in, and the credit call is still made.
    if (session.is_object() && truthy(session.value("logged_in", Json(false)))) buyer = text_field(session, "username");
    // The price is the one get_product worked out at the start, so a price fetched in the meantime
    // does not change the credit.
    referrals_.credit_purchase(buyer, product->id, product->price_cents);
  } catch (...) {
    // A failed referral credit never undoes the purchase.
  }
  return {true, "Purchased " + product->title + " (simulated) — check Library."};
}

}  // namespace morlo::services
