// tests/support/fake_server/account_routes.cpp — the fake server's accounts: registration,
// sign-in, the signed-in user and the referral code, kept in memory.
#include <algorithm>
#include <cctype>
#include <random>
#include <sstream>

#include "tests/support/fake_server/fake_server.h"

namespace morlo::testing {

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 127. Account keys, emails and code comparisons go through
// this, so they ignore case.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// Each draw keeps the low four bits, a value from 0 to 15, which std::hex prints as one digit. The
// engine is shared by every caller, so the mutex is held for the whole string.
std::string random_hex(size_t digits) {
  static std::mutex mutex;
  static std::mt19937_64 engine{std::random_device{}()};
  std::lock_guard guard(mutex);
  std::ostringstream out;
  for (size_t i = 0; i < digits; ++i) out << std::hex << (engine() & 15);
  return out.str();
}

// A missing key and a value that is not a string both give an empty string, so the routes need
// only one test for "not supplied".
std::string text_of(const Json& body, const char* key) {
  auto found = body.find(key);
  return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The password is left out, but the token is included; a route that should not repeat the token
// has to erase it.
Json account_json(const FakeAccount& account) {
  return Json{{"token", account.token},
              {"username", account.username},
              {"email", account.email},
              {"display_name", account.display_name},
              {"user_id", account.user_id},
              {"friend_code", account.friend_code},
              {"referral_code", account.referral_code},
              {"referred_by", account.referred_by},
              {"referral_earned_cents", account.referral_earned_cents}};
}

// The canonical referral code an account is named by (its own code or its user name), or empty.
std::string find_referrer(const std::map<std::string, FakeAccount>& accounts, const std::string& code) {
  // Map keys are already lower case, so they compare with the wanted text directly. For a user
  // "ann" whose code is "ANN", both "ann" and "Ann" return "ANN". It takes no lock, so the caller
  // must hold state_mutex_.
  std::string wanted = lower(code);
  for (const auto& [key, account] : accounts) {
    if (lower(account.referral_code) == wanted || key == wanted) return account.referral_code;
  }
  return {};
}

}  // namespace

// Only empty fields are filled, so a test can fix the values it wants to check. A bare username
// "ann" gets the referral code "ANN" and the display name "ann". The returned copy carries the
// generated values.
FakeAccount FakeServer::add_account(FakeAccount account) {
  if (account.token.empty()) account.token = "tok_" + random_hex(24);
  if (account.user_id.empty()) account.user_id = "srv_" + random_hex(8);
  if (account.friend_code.empty()) account.friend_code = upper(random_hex(4) + "-" + random_hex(4));
  if (account.referral_code.empty()) account.referral_code = upper(account.username);
  if (account.display_name.empty()) account.display_name = account.username;
  std::lock_guard guard(state_mutex_);
  // Storing under the lower-case name means a second account with the same name in other letter
  // case replaces the first.
  accounts_[lower(account.username)] = account;
  return account;
}

void FakeServer::install_account_routes() {
  handle("POST", "/v1/auth/register", [this](const FakeRequest& request) {
    Json body = request.json();
    std::string username = text_of(body, "username");
    std::string email = lower(text_of(body, "email"));
    std::string password = text_of(body, "password");
    if (username.empty() || email.empty() || password.empty()) {
      return FakeResponse::error(400, "username, email and password are required");
    }
    std::string referred_by;
    {
      // add_account locks state_mutex_ itself, so this guard's block must end before that call.
      std::lock_guard guard(state_mutex_);
      if (accounts_.count(lower(username))) return FakeResponse::error(409, "Username already taken.");
      for (const auto& [key, account] : accounts_) {
        if (account.email == email) return FakeResponse::error(409, "Email already registered.");
      }
      // The test is for the key, not its text: without the key, referred_by stays empty, while a
      // code that names no account is refused.
      if (body.contains("referral_code")) {
        referred_by = find_referrer(accounts_, text_of(body, "referral_code"));
        if (referred_by.empty()) return FakeResponse::error(400, "Unknown referral code.");
      }
    }
    FakeAccount created = add_account(FakeAccount{.username = lower(username),
                                                  .email = email,
                                                  .password = password,
                                                  .display_name = text_of(body, "display_name"),
                                                  .referred_by = referred_by});
    return FakeResponse::json(account_json(created), 201);
  });

  handle("POST", "/v1/auth/login", [this](const FakeRequest& request) {
    Json body = request.json();
    std::string name = lower(text_of(body, "username"));
    std::string password = text_of(body, "password");
    std::lock_guard guard(state_mutex_);
    for (auto& [key, account] : accounts_) {
      // The name may be a username or an email and was lowered above; the password must match
      // exactly.
      if ((key == name || account.email == name) && account.password == password) {
        return FakeResponse::json(account_json(account), 200);
      }
    }
    return FakeResponse::error(401, "Invalid username or password.");
  });

  handle("GET", "/v1/me", [this](const FakeRequest& request) {
    std::optional<FakeAccount> account = authenticated(request);
    if (!account) return FakeResponse::error(401, "Sign in first.");
    Json answer = account_json(*account);
    // The answer is a separate Json value, so erasing the token here leaves the stored account
    // unchanged.
    answer.erase("token");
    return FakeResponse::json(answer);
  });

  handle("POST", "/v1/me/referral", [this](const FakeRequest& request) {
    std::string token = request.bearer();
    std::string code = text_of(request.json(), "referral_code");
    std::lock_guard guard(state_mutex_);
    for (auto& [key, account] : accounts_) {
      // An empty token skips every account, so a request without a bearer token falls through to
      // the 401.
      if (token.empty() || account.token != token) continue;
      std::string referrer = code.empty() ? std::string() : find_referrer(accounts_, code);
      if (!code.empty() && referrer.empty()) return FakeResponse::error(400, "Unknown referral code.");
      // Comparing the resolved code also catches a user who sends their own username. For "ann"
      // with code "ANN", sending "ann" resolves to "ANN" and is refused. An empty code passes this
      // test and clears referred_by below.
      if (lower(referrer) == lower(account.referral_code) && !referrer.empty()) {
        return FakeResponse::error(400, "Can't use your own referral code.");
      }
      account.referred_by = referrer;
      return FakeResponse::json(Json{{"referred_by", referrer}});
    }
    return FakeResponse::error(401, "Sign in first.");
  });
}

}  // namespace morlo::testing
