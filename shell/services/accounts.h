// shell/services/accounts.h — registration, sign-in and sign-out, and who is signed in. With a
// platform server configured the server's session (and bearer token) is kept; with none, or when
// the server cannot be reached, the accounts live in the profile's local state ("_local_users").
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/result.h"
#include "shell/services/api_client.h"
#include "shell/services/context.h"
#include "shell/services/local_state.h"
#include "shell/services/passwords.h"
#include "shell/services/referrals.h"

namespace morlo::services {

// Limits shared with the profile edits.
inline constexpr int PASSWORD_MIN = 4;
inline constexpr int USERNAME_MIN = 3;
inline constexpr int USERNAME_MAX = 24;
inline constexpr int DISPLAY_NAME_MAX = 24;
inline constexpr int USERNAME_MAX_CHANGES = 3;
inline constexpr double DAY_SEC = 86400;
inline constexpr double USERNAME_COOLDOWNS_SEC[3] = {14 * DAY_SEC, 90 * DAY_SEC, 365 * DAY_SEC};
inline constexpr double DISPLAY_COOLDOWN_SEC = 14 * DAY_SEC;
inline constexpr int EMAIL_CODE_LEN = 6;
inline constexpr double EMAIL_CODE_TTL_SEC = 1800;
inline constexpr int EMAIL_MAX = 254;

// The email check on the address trimmed and lower-cased: one "@", sane dots, and one of the
// twenty accepted top-level domains.
bool email_valid(std::string_view address);
// The typed user name trimmed, lower-cased, blanks to "_", and reduced to letters, digits, "_", "-".
std::string username_from_register(std::string_view typed);

// The key of the signed-in user's local account in this state, or absent (nobody signed in, or a
// server account that has no local record). For callers changing the account inside an update.
std::optional<std::string> current_account_key(const Json& state);

// What sign-in and sign-out call in services built later (presence, the library). Each may be left
// empty; failures are ignored.
struct AccountHooks {
  std::function<void()> presence_heartbeat = {};  // after every sign-in
  std::function<void()> presence_remove = {};     // before sign-out
  std::function<void()> refresh_library = {};     // after a sign-in through the server
};

struct RegisterForm {
  std::string username = {};
  std::string password = {};
  std::string invite_code = {};
  std::string email = {};
  std::string display_name = {};
  std::string referral_code = {};
  bool require_invite = false;
};

struct AccountsOptions {
  PasswordCost password_cost = interactive_password_cost();
};

class Accounts {
 public:
  Accounts(Context& context, LocalStateStore& store, ApiClient& api, Referrals& referrals,
           AccountsOptions options = {});

  void set_hooks(AccountHooks hooks);
  AccountHooks& hooks() { return hooks_; }

  // On success the user is signed in and the message is empty.
  OpResult register_account(const RegisterForm& form);
  // `name` is a user name or an email address.
  OpResult login(std::string_view name, std::string_view password);
  void logout();

  // A copy of the session record.
  Json current_user();
  bool is_logged_in();

  std::vector<std::string> load_invite_codes();
  bool invite_code_valid(std::string_view code);
  OpResult become_seller(std::string_view bio);

  struct AccountRef {
    std::string key;
    Json account;
  };
  // The signed-in user's local account (a copy) with its key.
  std::optional<AccountRef> current_user_record();

  // A fresh salted hash at this service's cost (password changes use it too).
  std::string hash_new_password(std::string_view password) const;

 private:
  OpResult apply_server_session(const Json& answer);
  OpResult local_login(const std::string& name, std::string_view password);
  OpResult local_register(const RegisterForm& form, const std::string& username, const std::string& email,
                          const std::string& display_name, const std::string& referred_by);
  void run_hook(const std::function<void()>& hook);

  Context& context_;
  LocalStateStore& store_;
  ApiClient& api_;
  Referrals& referrals_;
  AccountsOptions options_;
  AccountHooks hooks_;
};

}  // namespace morlo::services
