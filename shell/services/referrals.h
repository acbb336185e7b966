// shell/services/referrals.h — referral codes: resolving a typed code to a partner's code or a
// local user's name, and crediting the referrer 20 percent of each game a buyer buys, once per
// game, for purchases the client completes by itself (no platform server).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/json.h"
#include "shell/services/context.h"
#include "shell/services/local_state.h"

namespace morlo::services {

inline constexpr double REFERRAL_RATE = 0.2;
inline constexpr const char* PARTNERS_NOTE = "Codes you hand out. Buyers type this on Register or Profile.";

// The price (negative counts as 0) times the rate, rounded to the nearest cent, halves to even.
long long commission_cents(long long price_cents);
// The code with everything but letters and digits dropped, in capitals; codes compare in this form.
std::string normalise_code(std::string_view code);

struct ReferralResolution {
  bool ok = false;
  std::string code;     // the canonical code when ok (empty: no referrer)
  std::string message;  // the refusal otherwise
};

// Resolves against the given partner rows and the given local state's accounts; for callers that
// already hold the state (registration and the Profile edit, inside an update).
ReferralResolution resolve_referrer_in(const Json& state, const Json& partners, std::string_view code,
                                       std::string_view self_username);

class Referrals {
 public:
  Referrals(Context& context, LocalStateStore& store);

  ReferralResolution resolve_referrer(std::string_view code, std::string_view self_username);
  // The commission paid, in cents; 0 when none. Saves the state even when nothing was credited.
  // A commission that would carry an earned total past the 64-bit limit is not paid (a console
  // line says so): no total changes and the product stays unmarked.
  long long credit_purchase(std::string_view buyer_username, std::string_view product_id, long long price_cents);

  // The usable partner rows (objects with a non-blank code); empty when the file is missing or
  // unreadable.
  Json load_partners();
  // Writes {"note", "partners"} with indent 2, through a temporary file.
  void save_partners(const Json& rows);
  std::filesystem::path partners_path() const;

 private:
  Context& context_;
  LocalStateStore& store_;
};

}  // namespace morlo::services
