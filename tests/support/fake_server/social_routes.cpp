// tests/support/fake_server/social_routes.cpp — friends list and presence reports, kept in memory.
#include "tests/support/fake_server/social_routes.h"

#include <algorithm>
#include <cctype>

namespace morlo::testing {

namespace {

// Serves the friends list and counts presence reports, using the server's own accounts and shared
// data as storage. Each route first turns the bearer token into a copy of the account and answers
// 401 when there is none. User names are lower-cased before every lookup here, so the helpers for
// tests reach the same entries as the routes.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

void install_social_routes(FakeServer& server) {
  server.handle("GET", "/v1/friends", [&server](const FakeRequest& request) {
    std::optional<FakeAccount> account = server.authenticated(request);
    if (!account) return FakeResponse::error(401, "not signed in");
    Json friends = account->extra.contains("friends") ? account->extra["friends"] : Json::array();
    return FakeResponse::json(Json{{"friends", friends}});
  });
  server.handle("POST", "/v1/presence", [&server](const FakeRequest& request) {
    std::optional<FakeAccount> account = server.authenticated(request);
    if (!account) return FakeResponse::error(401, "not signed in");
    std::string key = lower(account->username);
    // The account lookup above has already given the state lock back; with_state takes that same
    // non-recursive mutex, so the two must not be nested.
    server.with_state([&](auto&, Json& data) {
      Json& reports = data["presence_reports"];
      // The first report finds a null here, because operator[] has just created the key; value()
      // below needs an object.
      if (!reports.is_object()) reports = Json::object();
      reports[key] = reports.value(key, 0) + 1;
      return 0;
    });
    return FakeResponse::json(Json{{"ok", true}});
  });
}

void set_server_friends(FakeServer& server, const std::string& username, Json friends) {
  server.with_state([&](std::map<std::string, FakeAccount>& accounts, Json&) {
    auto found = accounts.find(lower(username));
    // An unknown user name changes nothing and creates no account.
    if (found != accounts.end()) found->second.extra["friends"] = std::move(friends);
    return 0;
  });
}

int presence_reports(FakeServer& server, const std::string& username) {
  return server.with_state([&](auto&, Json& data) {
    const Json& reports = data.contains("presence_reports") ? data["presence_reports"] : Json::object();
    return reports.value(lower(username), 0);
  });
}

}  // namespace morlo::testing
