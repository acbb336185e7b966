// tests/support/fake_server/social_routes.h — the fake server's friends list (/v1/friends) and
// presence reports (/v1/presence). A signed-in account's friends are kept in its `extra`
// ("friends", a list); each presence report is counted per user name.
#pragma once

#include <string>

#include "common/json.h"
#include "tests/support/fake_server/fake_server.h"

namespace morlo::testing {

// GET /v1/friends answers {"friends": [...]} for the bearer's account, 401 without one; POST
// /v1/presence counts a report for the bearer's account, 401 without one.
void install_social_routes(FakeServer& server);

// The list /v1/friends answers with for this account.
void set_server_friends(FakeServer& server, const std::string& username, Json friends);
// How many presence reports the account has made.
int presence_reports(FakeServer& server, const std::string& username);

}  // namespace morlo::testing
