// tests/support/fake_server/store_routes.h — the fake server's store: the price list, the feature
// flags, hosted checkout sessions with their status, each account's library, package addresses and
// the package files themselves (zip bytes built by the tests), plus a redirect for download tests.
//
// Libraries live on the accounts (FakeAccount::extra["owned"]); checkout sessions are paid,
// cancelled or expired by the test through pay() and end_session().
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "tests/support/fake_server/fake_server.h"

namespace morlo::testing {

struct FakeCheckoutSession {
  std::string id = {};
  std::string product_id = {};
  std::string username = {};     // the account that started it (lower case)
  bool paid = false;
  std::string status = "open";   // "open", "complete", "expired", "canceled", ...
  std::string paid_product_id = {};  // what the status answer names once paid (the product unless set)
};

class FakeStore {
 public:
  // Installs the routes; the store must outlive the server's use of them.
  explicit FakeStore(FakeServer& server);

  // GET /v1/catalog and /v1/features answer these bodies; without one they answer 404.
  void set_catalog(Json body);
  void set_features(Json body);
  // The games at a price: the free flag off, 3D Tavlo at $4.99 and 3D Stakkor at $7.99.
  void price_games();

  // POST /v1/checkout: without an override a hosted session is made and its page address answered
  // (status 201, {"id", "url"}); the page address starts with the page base (the server's own
  // address unless set).
  void set_checkout_answer(int status, Json body);
  void clear_checkout_answer();
  void set_checkout_page_base(std::string base);
  std::vector<FakeCheckoutSession> sessions() const;
  std::optional<FakeCheckoutSession> session(const std::string& id) const;
  // Marks a session paid and puts its product into the buyer's library (unless `add_to_library` is
  // false); `product_override` changes the product the status answer names.
  void pay(const std::string& session_id, bool add_to_library = true, std::string product_override = "");
  // Sets a session's status ("expired", "CANCELED", ...).
  void end_session(const std::string& session_id, std::string status);

  // GET /v1/library answers the account's owned ids under this key ("owned_product_ids" unless set).
  void set_library_key(std::string key);
  void set_library(const std::string& username, Json ids);
  Json library(const std::string& username);

  // GET /v1/packages/<id>/url answers {url, sha256} for a package added here: 401 without a known
  // token, 403 when `owned_only` and the account does not own it, 404 for an unknown id. The bytes
  // are served at /files/<id>.zip; the address answer carries the given digest.
  std::string add_package(const std::string& product_id, std::string bytes, std::string sha256);
  // Makes the package address point elsewhere (a redirect, another origin).
  void set_package_url(const std::string& product_id, std::string url);
  void set_owned_only(bool owned_only);
  std::string file_url(const std::string& product_id) const;
  // /moved/<name> answers 302 with this location.
  std::string add_redirect(const std::string& name, std::string location);

 private:
  struct Package {
    std::string bytes;
    std::string sha256;
    std::string url;
  };
  struct State {
    mutable std::mutex mutex;
    std::optional<Json> catalog;
    std::optional<Json> features;
    std::optional<std::pair<int, Json>> checkout_answer;
    std::string page_base;
    std::vector<FakeCheckoutSession> sessions;
    int next_session = 1;
    std::string library_key = "owned_product_ids";
    std::map<std::string, Package> packages;
    std::map<std::string, std::string> redirects;
    bool owned_only = false;
  };
  FakeServer& server_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace morlo::testing
