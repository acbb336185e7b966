// tests/support/fake_server/store_routes.cpp — catalog, flags, checkout, library and packages of
// the fake platform server.
#include "tests/support/fake_server/store_routes.h"

#include <algorithm>
#include <cctype>

namespace morlo::testing {

namespace {

// Plays the shop side of the server: prices, flags, checkout, libraries and package downloads. Its
// own data sits in one State that the route handlers and the store's methods share under State's
// mutex, while owned games live on the server's accounts under the server's state lock. Handlers
// that need an account fetch a copy of it first and only then lock State, so the two locks are not
// held together. A purchase runs from the checkout route through pay(), which marks the session
// and extends the buyer's library, to the status and library routes.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A missing or non-array "owned" counts as an empty library, so callers can loop over the result
// or append to it without checking.
Json owned_of(const FakeAccount& account) {
  auto found = account.extra.find("owned");
  return found != account.extra.end() && found->is_array() ? *found : Json::array();
}

// Entries that are not strings are skipped, since get<std::string>() would throw on them.
bool owns(const FakeAccount& account, const std::string& product_id) {
  for (const Json& id : owned_of(account)) {
    if (id.is_string() && id.get<std::string>() == product_id) return true;
  }
  return false;
}

}  // namespace

FakeStore::FakeStore(FakeServer& server) : server_(server) {
  std::shared_ptr<State> state = state_;
  FakeServer* srv = &server;
  // The base has no trailing slash; the checkout route adds "/" and the session id, giving for
  // example /pay/cs_test_1.
  state->page_base = server.base_url() + "/pay";

  server.handle("GET", "/v1/catalog", [state](const FakeRequest&) {
    std::lock_guard lock(state->mutex);
    if (!state->catalog) return FakeResponse::error(404, "no catalog");
    return FakeResponse::json(*state->catalog);
  });
  server.handle("GET", "/v1/features", [state](const FakeRequest&) {
    std::lock_guard lock(state->mutex);
    if (!state->features) return FakeResponse::error(404, "no features");
    return FakeResponse::json(*state->features);
  });

  server.handle("POST", "/v1/checkout", [state, srv](const FakeRequest& request) {
    std::optional<FakeAccount> account = srv->authenticated(request);
    if (!account) return FakeResponse::error(401, "Log in first.");
    std::lock_guard lock(state->mutex);
    // The override is answered before a session is made, so neither the session list nor the
    // counter moves. The pair holds status then body, the reverse of the order json() takes.
    if (state->checkout_answer) return FakeResponse::json(state->checkout_answer->second, state->checkout_answer->first);
    FakeCheckoutSession session;
    // The counter starts at 1 and only grows, so the ids run cs_test_1, cs_test_2 and so on
    // without repeating.
    session.id = "cs_test_" + std::to_string(state->next_session++);
    session.product_id = request.param("product_id");
    // Kept in lower case because pay() later uses it to find the account, and accounts are keyed
    // that way.
    session.username = lower(account->username);
    state->sessions.push_back(session);
    return FakeResponse::json(Json{{"id", session.id}, {"url", state->page_base + "/" + session.id}}, 201);
  });

  server.handle("GET", "/v1/checkout/status", [state, srv](const FakeRequest& request) {
    if (!srv->authenticated(request)) return FakeResponse::error(401, "Log in first.");
    std::lock_guard lock(state->mutex);
    const std::string id = request.param("id");
    for (const FakeCheckoutSession& session : state->sessions) {
      if (session.id != id) continue;
      Json body{{"id", session.id}, {"paid", session.paid}, {"status", session.status}};
      // The product is named only once the session is paid; a product override given to pay() wins
      // over the one that was ordered.
      if (session.paid) body["product_id"] = session.paid_product_id.empty() ? session.product_id : session.paid_product_id;
      return FakeResponse::json(body);
    }
    return FakeResponse::error(404, "no such checkout session");
  });

  server.handle("GET", "/v1/library", [state, srv](const FakeRequest& request) {
    std::optional<FakeAccount> account = srv->authenticated(request);
    if (!account) return FakeResponse::error(401, "Log in first.");
    std::lock_guard lock(state->mutex);
    // The list comes from the account copy taken above; State's lock is needed for the key, which
    // a test may change while the server runs.
    return FakeResponse::json(Json{{state->library_key, owned_of(*account)}});
  });

  server.handle("GET", "/v1/packages/([^/]+)/url", [state, srv](const FakeRequest& request) {
    std::optional<FakeAccount> account = srv->authenticated(request);
    if (!account) return FakeResponse::error(401, "Log in first.");
    const std::string id = request.captures.at(0);
    std::lock_guard lock(state->mutex);
    auto found = state->packages.find(id);
    // Looked up before ownership, so an unknown id gets 404 even when only owners may download.
    if (found == state->packages.end()) return FakeResponse::error(404, "no package for " + id);
    if (state->owned_only && !owns(*account, id)) return FakeResponse::error(403, "not owned");
    return FakeResponse::json(Json{{"url", found->second.url}, {"sha256", found->second.sha256}});
  });

  // The group stops before the extension: /files/com.local.3d-tavlo.zip looks up
  // com.local.3d-tavlo, the key add_package() stored.
  server.handle("GET", "/files/([^/]+)\\.zip", [state](const FakeRequest& request) {
    std::lock_guard lock(state->mutex);
    auto found = state->packages.find(request.captures.at(0));
    if (found == state->packages.end()) return FakeResponse::error(404, "no such file");
    return FakeResponse::text(found->second.bytes, 200, "application/zip");
  });

  server.handle("GET", "/moved/([^/]+)", [state](const FakeRequest& request) {
    std::lock_guard lock(state->mutex);
    auto found = state->redirects.find(request.captures.at(0));
    if (found == state->redirects.end()) return FakeResponse::error(404, "no such redirect");
    FakeResponse response = FakeResponse::text("moved", 302);
    response.headers["Location"] = found->second;
    return response;
  });
}

void FakeStore::set_catalog(Json body) {
  std::lock_guard lock(state_->mutex);
  state_->catalog = std::move(body);
}

void FakeStore::set_features(Json body) {
  std::lock_guard lock(state_->mutex);
  state_->features = std::move(body);
}

void FakeStore::set_checkout_answer(int status, Json body) {
  std::lock_guard lock(state_->mutex);
  state_->checkout_answer = std::make_pair(status, std::move(body));
}

void FakeStore::clear_checkout_answer() {
  std::lock_guard lock(state_->mutex);
  state_->checkout_answer.reset();
}

void FakeStore::set_checkout_page_base(std::string base) {
  std::lock_guard lock(state_->mutex);
  state_->page_base = std::move(base);
}

std::vector<FakeCheckoutSession> FakeStore::sessions() const {
  std::lock_guard lock(state_->mutex);
  return state_->sessions;
}

std::optional<FakeCheckoutSession> FakeStore::session(const std::string& id) const {
  std::lock_guard lock(state_->mutex);
  for (const FakeCheckoutSession& session : state_->sessions) {
    if (session.id == id) return session;
  }
  return std::nullopt;
}

// Works in two steps: the session is updated under State's lock, then the library under the
// server's state lock. The user name and product are copied out so that the second step can run
// after the first lock is released.
void FakeStore::pay(const std::string& session_id, bool add_to_library, std::string product_override) {
  std::string username;
  std::string product;
  {
    std::lock_guard lock(state_->mutex);
    for (FakeCheckoutSession& session : state_->sessions) {
      if (session.id != session_id) continue;
      session.paid = true;
      session.status = "complete";
      // An empty override is stored as it is, which makes the status route fall back to the
      // ordered product.
      session.paid_product_id = product_override;
      username = session.username;
      product = product_override.empty() ? session.product_id : product_override;
    }
  }
  // The user name is still empty when no session had this id, so paying an unknown session leaves
  // every library alone.
  if (!add_to_library || username.empty()) return;
  Json owned = library(username);
  owned.push_back(product);
  set_library(username, owned);
}

// Changes the status text only; the paid flag stays as it was, and an unknown id is ignored.
void FakeStore::end_session(const std::string& session_id, std::string status) {
  std::lock_guard lock(state_->mutex);
  for (FakeCheckoutSession& session : state_->sessions) {
    if (session.id == session_id) session.status = status;
  }
}

void FakeStore::set_library_key(std::string key) {
  std::lock_guard lock(state_->mutex);
  state_->library_key = std::move(key);
}

// Replaces the whole list rather than adding to it; an unknown user name is ignored.
void FakeStore::set_library(const std::string& username, Json ids) {
  server_.with_state([&](std::map<std::string, FakeAccount>& accounts, Json&) {
    auto found = accounts.find(lower(username));
    if (found != accounts.end()) found->second.extra["owned"] = ids;
  });
}

// Returns a copy, empty for an unknown user, so changes to it count only once passed to
// set_library().
Json FakeStore::library(const std::string& username) {
  return server_.with_state([&](std::map<std::string, FakeAccount>& accounts, Json&) {
    auto found = accounts.find(lower(username));
    return found == accounts.end() ? Json::array() : owned_of(found->second);
  });
}

// The digest is stored as given, not computed from the bytes, so a test can serve a package whose
// digest does not match. Adding the same id again replaces the whole entry and points its address
// back at this server.
std::string FakeStore::add_package(const std::string& product_id, std::string bytes, std::string sha256) {
  std::lock_guard lock(state_->mutex);
  const std::string url = file_url(product_id);
  state_->packages[product_id] = Package{.bytes = std::move(bytes), .sha256 = std::move(sha256), .url = url};
  return url;
}

void FakeStore::set_package_url(const std::string& product_id, std::string url) {
  std::lock_guard lock(state_->mutex);
  // An id not added before gets an entry here with empty bytes and digest. Call this after
  // add_package(), which would otherwise overwrite the address.
  state_->packages[product_id].url = std::move(url);
}

void FakeStore::price_games() {
  // Both setters lock State themselves, so this method must not hold the mutex when it calls them.
  set_features({{"games_free", false}});
  set_catalog({{"products",
                {{{"id", "com.local.3d-tavlo"}, {"price_cents", 499}}, {{"id", "com.local.3d-stakkor"}, {"price_cents", 799}}}}});
}

void FakeStore::set_owned_only(bool owned_only) {
  std::lock_guard lock(state_->mutex);
  state_->owned_only = owned_only;
}

std::string FakeStore::file_url(const std::string& product_id) const {
  return server_.base_url() + "/files/" + product_id + ".zip";
}

// Returns the address on this server that answers with the redirect, not the target; reusing a
// name replaces its target.
std::string FakeStore::add_redirect(const std::string& name, std::string location) {
  std::lock_guard lock(state_->mutex);
  state_->redirects[name] = std::move(location);
  return server_.base_url() + "/moved/" + name;
}

}  // namespace morlo::testing
