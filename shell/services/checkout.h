// shell/services/checkout.h — turning a decision to buy a game into ownership and installed files.
// With a platform server and a signed-in token the server makes a hosted checkout, its page opens in
// the system browser and a background poll waits for the payment; without a server the purchase is
// simulated. Either way the game is then recorded as owned and its package installed. Also copies
// the profile's library from the server into the local state.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/result.h"
#include "shell/services/api_client.h"
#include "shell/services/catalog.h"
#include "shell/services/context.h"
#include "shell/services/local_state.h"
#include "shell/services/packages.h"

namespace morlo::services {

class Accounts;

// The one checkout record of the process.
struct CheckoutStatus {
  std::string product_id = {};
  std::string session_id = {};  // the server's checkout session; empty when the request failed
  std::string status = {};      // "", "waiting", "error" or "paid"
  std::string message = {};
  // With "paid": whether the game's files were installed, and the install's message when not.
  // A paid game whose install failed is still owned; the launcher downloads it again on Play.
  bool install_ok = true;
  std::string install_message = {};
};

inline constexpr const char* CHECKOUT_WAITING_MESSAGE = "Opening Stripe to finish payment…";
inline constexpr const char* CHECKOUT_STILL_WAITING_MESSAGE =
    "Still waiting on Stripe. Keep Morlo open, or restart after you pay.";
inline constexpr const char* CHECKOUT_CANCELED_MESSAGE = "Payment was canceled or expired.";
inline constexpr const char* CHECKOUT_PAID_MESSAGE = "Purchase complete";

struct CheckoutTimings {
  double poll_interval = 3;      // seconds between poll turns (clock time)
  double poll_limit = 21'600;    // six hours
  double wake_slice = 0.05;      // real seconds between looks at the clock while waiting
};

class Checkout {
 public:
  Checkout(Context& context, LocalStateStore& store, ApiClient& api, Catalog& catalog, FeatureFlags& flags,
           Packages& packages, CheckoutTimings timings = {});
  // Stops every poll at its next look at the clock and waits for it.
  ~Checkout();
  Checkout(const Checkout&) = delete;
  Checkout& operator=(const Checkout&) = delete;

  // A platform server is configured and the session holds an API token.
  bool uses_hosted_checkout();
  OpResult start_checkout(std::string_view product_id);
  CheckoutStatus checkout_status();
  // Replaces the owned ids with the server's library when the server answers.
  void refresh_library();

  // Makes sign-in through the server copy the library (the accounts' refresh hook).
  void install_account_hooks(Accounts& accounts);

  // How many poll threads have not ended yet (tests).
  int polls_running();
  // How many poll turns have finished and scheduled the next one (tests: a manual clock may only be
  // moved on once the poll waits again).
  std::uint64_t poll_turns();

 private:
  // Records the product as owned and installs it; answers the install's result.
  OpResult grant(const std::string& product_id, std::uint64_t generation);
  void poll(std::string product_id, std::string session_id, std::uint64_t generation, double started);
  // Waits until the clock reads `until`; false when the service is stopping.
  bool wait_clock(double until);
  // Changes the record only while it still belongs to the checkout of `generation`.
  void set_record(std::uint64_t generation, const std::string& product_id, const std::string& status,
                  const std::string& message, const OpResult* install = nullptr);
  std::uint64_t begin_record(const CheckoutStatus& record);

  Context& context_;
  LocalStateStore& store_;
  ApiClient& api_;
  Catalog& catalog_;
  FeatureFlags& flags_;
  Packages& packages_;
  CheckoutTimings timings_;

  std::mutex mutex_;
  std::condition_variable wake_;
  CheckoutStatus record_;
  std::uint64_t generation_ = 0;
  bool stopping_ = false;
  int polls_running_ = 0;
  std::uint64_t poll_turns_ = 0;
  std::vector<std::thread> polls_;
};

// The owned ids of a library answer ("owned_product_ids", or "owned" when that is missing or
// empty) mapped to catalog ids; ids outside the catalog are left out.
std::vector<std::string> library_ids(const Json& answer);

}  // namespace morlo::services
