// shell/services/checkout.cpp — the checkout request, the browser hand-off, the entitlement poll
// and the grant that records ownership and installs the game.
#include "shell/services/checkout.h"

#include <algorithm>

#include "common/loose.h"
#include "platform/platform.h"
#include "shell/services/accounts.h"
#include "shell/services/text_rules.h"

namespace morlo::services {

namespace {

// The checkout's own requests answer within this; a slower server counts as a failure.
constexpr double CHECKOUT_REQUEST_TIMEOUT = 10;

// Missing keys, null values and answers that are not objects all come back as empty text, so
// callers need only one emptiness test. Strings are returned as they are; other values go through
// to_text.
std::string text_of(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return {};
  return found->is_string() ? found->get<std::string>() : to_text(*found);
}

bool flag_of(const Json& object, const char* key) {
  if (!object.is_object()) return false;
  auto found = object.find(key);
  return found != object.end() && truthy(*found);
}

bool ascii_starts_with_ci(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// The hosted page is a payment page: only https addresses are opened (loopback also over plain
// http, which is what a local test server offers).
bool openable_checkout_address(const std::string& url) {
  if (!is_clean_url(url)) return false;
  return ascii_starts_with_ci(url, "https://") || (ascii_starts_with_ci(url, "http://") && is_loopback_url(url));
}

// The failure text of a checkout answer: its error, else the answer written out, else the status.
std::string failure_text(const ApiResult& result) {
  std::string error = text_of(result.body, "error");
  if (!error.empty()) return error;
  // An empty object would print as "{}", which tells the user nothing, so it falls through to the
  // status, for example "HTTP 502".
  if (result.body.is_object() && !result.body.empty()) return result.body.dump();
  return "HTTP " + std::to_string(result.status);
}

void append_owned(LocalStateStore& store, const std::string& product_id) {
  store.update_if_changed([&](Json& state) {
    Json& owned = state["owned_product_ids"];
    // A missing or malformed list starts again as an empty array. The search below then finds
    // nothing, so this repair always ends in a push and is reported as a change.
    if (!owned.is_array()) owned = Json::array();
    for (const Json& entry : owned) {
      if (entry.is_string() && entry.get<std::string>() == product_id) return false;
    }
    owned.push_back(product_id);
    return true;
  });
}

}  // namespace

// Picks one list from the answer, then maps, filters and removes duplicates, keeping the order of
// first appearance. An answer without a usable list gives an empty result, which looks the same as
// an empty library.
std::vector<std::string> library_ids(const Json& answer) {
  const Json* list = nullptr;
  if (answer.is_object()) {
    auto primary = answer.find("owned_product_ids");
    // With "owned_product_ids" as [] and "owned" as ["a"], this test fails and the next branch
    // reads "owned". The empty first list is used only when "owned" is no array.
    if (primary != answer.end() && primary->is_array() && !primary->empty()) {
      list = &*primary;
    } else if (auto fallback = answer.find("owned"); fallback != answer.end() && fallback->is_array()) {
      list = &*fallback;
    } else if (primary != answer.end() && primary->is_array()) {
      list = &*primary;
    }
  }
  std::vector<std::string> out;
  if (!list) return out;
  for (const Json& entry : *list) {
    if (entry.is_null()) continue;
    const std::string id = canonical_id(to_text(entry));
    // Duplicates are looked for after the mapping, so two spellings of one product give a single
    // entry.
    if (is_catalog_id(id) && std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
  }
  return out;
}

Checkout::Checkout(Context& context, LocalStateStore& store, ApiClient& api, Catalog& catalog, FeatureFlags& flags,
                   Packages& packages, CheckoutTimings timings)
    : context_(context),
      store_(store),
      api_(api),
      catalog_(catalog),
      flags_(flags),
      packages_(packages),
      timings_(timings) {}

// The threads are moved out under the lock but joined without it: a poll needs mutex_ to leave
// wait_clock and to lower polls_running_, so joining while holding it would deadlock. A poll in
// the middle of a request is waited for until that turn ends.
Checkout::~Checkout() {
  std::vector<std::thread> polls;
  {
    std::lock_guard guard(mutex_);
    stopping_ = true;
    polls = std::move(polls_);
  }
  wake_.notify_all();
  for (std::thread& poll : polls) {
    if (poll.joinable()) poll.join();
  }
}

bool Checkout::uses_hosted_checkout() { return api_.configured() && !api_.token().empty(); }

CheckoutStatus Checkout::checkout_status() {
  std::lock_guard guard(mutex_);
  return record_;
}

int Checkout::polls_running() {
  std::lock_guard guard(mutex_);
  return polls_running_;
}

std::uint64_t Checkout::poll_turns() {
  std::lock_guard guard(mutex_);
  return poll_turns_;
}

void Checkout::install_account_hooks(Accounts& accounts) {
  // The hook captures this object, so it must not be called after the Checkout is destroyed.
  accounts.hooks().refresh_library = [this] { refresh_library(); };
}

// Replaces the whole record and hands out a new number. If checkout 1 is still polling when
// checkout 2 begins, generation_ becomes 2 and later set_record calls with 1 change nothing.
std::uint64_t Checkout::begin_record(const CheckoutStatus& record) {
  std::lock_guard guard(mutex_);
  record_ = record;
  return ++generation_;
}

void Checkout::set_record(std::uint64_t generation, const std::string& product_id, const std::string& status,
                          const std::string& message, const OpResult* install) {
  std::lock_guard guard(mutex_);
  // A poll of an earlier checkout still grants what was paid, but no longer speaks for the record.
  if (generation != generation_) return;
  // An empty product or message means "keep the present one", while the status is overwritten each
  // time. The session id stays as begin_record stored it.
  if (!product_id.empty()) record_.product_id = product_id;
  record_.status = status;
  if (!message.empty()) record_.message = message;
  if (install) {
    record_.install_ok = install->ok;
    record_.install_message = install->ok ? "" : install->message;
  }
}

// Runs on the caller's thread for free or owned games and on a poll thread for paid ones. It must
// be called without mutex_ held, because set_record locks it at the end. Ownership is stored
// first, so a failed download can't lose the purchase.
OpResult Checkout::grant(const std::string& product_id, std::uint64_t generation) {
  append_owned(store_, product_id);

  std::string url;
  std::string sha;
  ApiResult address = api_.request("GET", "/v1/packages/" + encode_path_segment(product_id) + "/url",
                                   {.auth = true, .timeout_seconds = CHECKOUT_REQUEST_TIMEOUT});
  // Any other status leaves both texts empty, and the install is still tried with them.
  if (address.status == 200) {
    url = text_of(address.body, "url");
    sha = text_of(address.body, "sha256");
  }
  OpResult install;
  // An exception becomes a failed install result, so the steps below still run and the record
  // still reaches "paid".
  try {
    install = packages_.ensure_installed(product_id, url, sha);
  } catch (const std::exception& error) {
    install = {false, error.what()};
  }

  try {
    ApiResult me = api_.request("GET", "/v1/me", {.auth = true, .timeout_seconds = CHECKOUT_REQUEST_TIMEOUT});
    if (me.status == 200 && me.body.is_object()) {
      store_.update([&](Json& state) {
        Json& session = state["session"];
        if (!session.is_object()) return;
        // A missing figure keeps the stored one; null or a value that can't be read as a whole
        // number stores 0.
        if (auto earned = me.body.find("referral_earned_cents"); earned != me.body.end()) {
          session["referral_earned_cents"] = earned->is_null() ? 0 : to_whole(*earned).value_or(0);
        }
        const std::string code = text_of(me.body, "referral_code");
        if (!code.empty()) session["referral_code"] = code;
      });
    }
  } catch (...) {
    // The referral figures catch up at the next grant or sign-in.
  }

  std::string message = CHECKOUT_PAID_MESSAGE;
  if (!install.ok) message += " — the download failed: " + install.message;
  // The record is written last, so whoever reads "paid" finds ownership stored and the install
  // attempt finished. The status is "paid" even when the install failed; install_ok tells the two
  // apart.
  set_record(generation, product_id, "paid", message, &install);
  return install;
}

// Takes one of three paths: an owned game is only installed, a configured server decides about the
// purchase, and without a server the catalog simulates it. On the hosted path a true result means
// that the payment page was handed over, not that anything was paid.
OpResult Checkout::start_checkout(std::string_view requested) {
  const std::string product_id = canonical_id(requested);
  // Only catalog games are bought, granted and installed.
  if (!is_catalog_id(product_id)) return {false, "Product not found."};

  if (catalog_.owned_ids().count(product_id)) {
    OpResult install = packages_.ensure_installed(product_id);
    if (install.ok) return install;
    return {false, "Owned, but install failed: " + install.message};
  }

  std::optional<ProductRecord> product = catalog_.get_product(product_id);
  // A product the catalog has no record of counts as free, as does a price of 0 or less. With a
  // server this alone grants nothing; the request below must still be accepted.
  const bool free = !product || catalog_.is_free(product_id) || product->price_cents <= 0;
  const std::string title = product ? product->title : "Game";

  if (api_.configured()) {
    if (api_.token().empty()) {
      return {false, free ? "Log in to download this game." : "Log in again to pay with Stripe."};
    }
    std::string email = trim(text_of(store_.session(), "email"));
    // Text without an "@" is dropped, and the address then appears in neither the query nor the
    // body.
    if (email.find('@') == std::string::npos) email.clear();
    std::string path = "/v1/checkout?product_id=" + encode_query_value(product_id);
    Json body{{"product_id", product_id}};
    if (!email.empty()) {
      path += "&email=" + encode_query_value(email);
      body["email"] = email;
    }
    ApiResult answer =
        api_.request("POST", path, {.body = body, .auth = true, .timeout_seconds = CHECKOUT_REQUEST_TIMEOUT});
    const bool accepted = answer.status == 200 || answer.status == 201;

    // This comes before the payment page, so a "url" in the answer is ignored once the game is
    // free or already owned.
    if (accepted && (flag_of(answer.body, "free") || flag_of(answer.body, "owned") || free)) {
      const std::uint64_t generation = begin_record({.product_id = product_id, .status = "", .message = ""});
      OpResult install = grant(product_id, generation);
      std::string message = title + " is in your library.";
      if (!install.ok) message += " (files: " + install.message + ")";
      // The result is true even when the files failed, since the game is already recorded as
      // owned; the install's message is only appended.
      return {true, message};
    }

    const std::string url = text_of(answer.body, "url");
    if (accepted && !url.empty() && openable_checkout_address(url)) {
      const std::string session_id = text_of(answer.body, "id");
      // The record is set before the browser opens and the poll starts, because the poll needs
      // this generation to report its outcome. A missing id leaves session_id empty, and the poll
      // then relies on the library alone.
      const std::uint64_t generation = begin_record(
          {.product_id = product_id, .session_id = session_id, .status = "waiting", .message = CHECKOUT_WAITING_MESSAGE});
      platform::open_url(url);
      const double started = context_.clock->now();
      {
        std::lock_guard guard(mutex_);
        // Checked under the mutex the destructor uses to set stopping_ and take polls_, so no
        // thread can be added after the destructor has collected them.
        if (!stopping_) {
          // Raised before the thread exists, so polls_running counts it at once. The poll's own
          // decrement needs the same mutex and can't come first.
          ++polls_running_;
          // The strings are captured by copy because this function returns while the poll runs on.
          // Finished threads stay in polls_ until the destructor joins them.
          polls_.emplace_back([this, product_id, session_id, generation, started] {
            name_this_thread("morlo-checkout-poll");
            poll(product_id, session_id, generation, started);
          });
        }
      }
      return {true, CHECKOUT_WAITING_MESSAGE};
    }

    std::string failure = accepted && !url.empty() ? "the payment page address is not https" : failure_text(answer);
    // Starting a new record here also silences an earlier checkout's poll, which could otherwise
    // overwrite this error.
    begin_record({.product_id = product_id, .session_id = "", .status = "error", .message = failure});
    return {false, "Checkout failed: " + failure};
  }

  // The simulated path leaves record_ untouched; its outcome is only in the returned result.
  OpResult purchase = catalog_.mock_purchase(product_id);
  if (!purchase.ok) return purchase;
  OpResult install = packages_.ensure_installed(product_id);
  std::string message = purchase.message;
  if (!install.ok) message += " (files: " + install.message + ")";
  return {true, message};
}

// Sleeps in short real-time slices but compares against the context's clock, so a manual clock
// that wakes nobody is still noticed within about one slice. Stopping is tested first and wins
// even when the time has been reached.
bool Checkout::wait_clock(double until) {
  std::unique_lock lock(mutex_);
  const auto slice = std::chrono::duration<double>(timings_.wake_slice);
  while (!stopping_) {
    if (context_.clock->now() >= until) return true;
    wake_.wait_for(lock, slice);
  }
  return false;
}

void Checkout::poll(std::string product_id, std::string session_id, std::uint64_t generation, double started) {
  // One turn: the session's status, then the library. True when the poll has its outcome.
  auto turn = [&]() -> bool {
    if (!session_id.empty()) {
      ApiResult status = api_.request("GET", "/v1/checkout/status?id=" + encode_query_value(session_id), {.auth = true});
      if (status.status == 200 && flag_of(status.body, "paid")) {
        // The server may name the product it sold; only a catalog product is granted.
        std::string paid = canonical_id(text_of(status.body, "product_id"));
        grant(is_catalog_id(paid) ? paid : product_id, generation);
        return true;
      }
      const std::string state = to_lower(text_of(status.body, "status"));
      // Any other state, or a failed status request, falls through to the library, which can
      // confirm the purchase by itself.
      if (state == "expired" || state == "canceled" || state == "cancelled") {
        set_record(generation, "", "error", CHECKOUT_CANCELED_MESSAGE);
        return true;
      }
    }
    ApiResult library = api_.request("GET", "/v1/library", {.auth = true});
    if (library.status != 200) return false;
    const std::vector<std::string> owned = library_ids(library.body);
    if (std::find(owned.begin(), owned.end(), product_id) == owned.end()) return false;
    grant(product_id, generation);
    return true;
  };

  const double deadline = started + timings_.poll_limit;
  // The first turn is timed from the checkout's start, not from when this thread got going; each
  // later one from the end of the turn before.
  double next_turn = started + timings_.poll_interval;
  bool ended = false;
  try {
    while (!ended && context_.clock->now() < deadline) {
      if (!wait_clock(next_turn)) {
        ended = true;  // the client is closing; the next library sync picks up a late payment
        break;
      }
      // The wait may end after the deadline, and no turn is started then.
      if (context_.clock->now() >= deadline) break;
      ended = turn();
      next_turn = context_.clock->now() + timings_.poll_interval;
      // Counted only after next_turn is set, so a test that sees the count rise can move its clock
      // without shifting the schedule.
      std::lock_guard guard(mutex_);
      ++poll_turns_;
    }
    if (!ended) set_record(generation, "", "waiting", CHECKOUT_STILL_WAITING_MESSAGE);
  } catch (const std::exception& error) {
    log_services(std::string("checkout poll ended: ") + error.what());
  }
  std::lock_guard guard(mutex_);
  --polls_running_;
}

// The server's list replaces the local one rather than being merged, so ids it no longer names
// disappear. An unconfigured client, a status other than 200 or an exception before the update
// keeps the local list.
void Checkout::refresh_library() {
  try {
    if (!api_.configured()) return;
    ApiResult answer = api_.request("GET", "/v1/library", {.auth = true});
    if (answer.status != 200) return;
    std::vector<std::string> ids = library_ids(answer.body);
    // Only the server's own word that games are free is kept as ownership: the built-in default
    // holds only until its flags arrive, and a game it sells must not stay owned after that.
    if (flags_.games_free() && flags_.answered_by_server()) {
      for (const std::string& id : catalog_.free_catalog_ids()) {
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
      }
    }
    Json list = Json::array();
    for (const std::string& id : ids) list.push_back(id);
    store_.update_if_changed([&](Json& state) {
      // The key is tested first because indexing would create it. The comparison respects order,
      // so ["a","b"] against ["b","a"] counts as a change.
      if (state.contains("owned_product_ids") && state["owned_product_ids"] == list) return false;
      state["owned_product_ids"] = list;
      return true;
    });
  } catch (const std::exception& error) {
    log_services(std::string("library sync failed: ") + error.what());
  }
}

}  // namespace morlo::services
