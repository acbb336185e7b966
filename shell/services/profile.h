// shell/services/profile.h — changes to the signed-in user's local account from the Profile page:
// user name (at most three changes, with growing waits), display name (once per 14 days), email
// (only after a six-digit code mailed to the current address is typed back), the referral code
// the user entered, and the password.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/result.h"
#include "shell/services/accounts.h"
#include "shell/services/api_client.h"
#include "shell/services/context.h"
#include "shell/services/local_state.h"
#include "shell/services/referrals.h"

namespace morlo::services {

inline constexpr const char* PROFILE_USERNAME = "profile_username";
inline constexpr const char* PROFILE_DISPLAY = "profile_display";
inline constexpr const char* PROFILE_EMAIL = "profile_email";
inline constexpr const char* PROFILE_REFERRAL = "profile_referral";

inline constexpr const char* EMAIL_OUTBOX_FILE = "email_outbox.json";
inline constexpr std::size_t EMAIL_OUTBOX_KEEP = 50;
// Wrong codes allowed for one pending email change; the last one clears it.
inline constexpr int EMAIL_CODE_MAX_ATTEMPTS = 5;
// What change_password answers (as its message) when the current password does not verify.
inline constexpr const char* WRONG_PASSWORD = "wrong_password";

struct PendingEmailChange {
  std::string pending_email = {};
  std::string from_email = {};
  double sent_at = 0;
};

// "<n> day", "<n> hours", "<n> minutes"...: whole units, rounded down, at least one minute.
std::string format_wait(double seconds);
// Exactly six characters after trimming, all digits.
bool looks_like_email_code(std::string_view value);

class ProfileEdits {
 public:
  ProfileEdits(Context& context, LocalStateStore& store, ApiClient& api, Referrals& referrals, Accounts& accounts);

  // Checks a user name, display name or email edit without saving.
  OpResult preview_profile_change(std::string_view field, std::string_view new_value);
  OpResult apply_profile_change(std::string_view field, std::string_view new_value);

  OpResult request_email_change(std::string_view new_email);
  OpResult confirm_email_change(std::string_view code);
  OpResult cancel_email_change();
  std::optional<PendingEmailChange> get_pending_email_change();

  bool verify_password(std::string_view password);
  // On a current password that does not verify, the message is WRONG_PASSWORD (a code, not text).
  OpResult change_password(std::string_view current, std::string_view new_password);

  std::filesystem::path outbox_path() const;

 private:
  OpResult apply_referral(std::string_view typed);
  void send_mail(const std::string& to, const std::string& subject, const std::string& body);

  Context& context_;
  LocalStateStore& store_;
  ApiClient& api_;
  Referrals& referrals_;
  Accounts& accounts_;
};

}  // namespace morlo::services
