// tests/support/fake_server/fake_server.h — a stand-in for the platform server on loopback, for
// service tests: listens on 127.0.0.1 on a port the system picks, logs every request, keeps its
// accounts in memory and can be told to misbehave (an error status, a body that is not JSON, a
// delay, a connection closed before the answer) or to act as a hostile server would (a redirect
// elsewhere, an answer that drips a byte at a time, an answer far too large to hold).
//
// Other areas add their endpoints from their own files, e.g. tests/support/fake_server/
// catalog_routes.cpp with `void install_catalog_routes(FakeServer&)`, through handle(); the
// account endpoints (/v1/auth/register, /v1/auth/login, /v1/me, /v1/me/referral) are built in.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/json.h"

namespace morlo::testing {

// One request as the server saw it.
struct FakeRequest {
  std::string method = {};                               // in capitals
  std::string path = {};                                 // without the query
  std::string query = {};                                // the raw query text after "?" (still encoded)
  std::multimap<std::string, std::string> params = {};   // decoded query values
  std::map<std::string, std::string> headers = {};       // names in lower case
  std::string body = {};
  std::vector<std::string> captures = {};                // the route pattern's groups
  // The parsed body when it was a JSON object, else an empty object.
  Json json() const;
  // The bearer token of the Authorization header, or empty.
  std::string bearer() const;
  std::string header(const std::string& name) const;
  std::string param(const std::string& name) const;
};

struct FakeResponse {
  int status = 200;
  std::string body = {};                              // sent as it is
  std::string content_type = "application/json";
  std::map<std::string, std::string> headers = {};

  static FakeResponse json(const Json& value, int status = 200);
  static FakeResponse error(int status, const std::string& message);  // {"error": message}
  static FakeResponse text(const std::string& body, int status = 200,
                           const std::string& content_type = "text/plain");
};

using FakeHandler = std::function<FakeResponse(const FakeRequest&)>;

// How the server misbehaves for a matching request.
struct Fault {
  enum class Kind { Status, InvalidJson, Delay, Close, Redirect, Drip, Huge };
  Kind kind = Kind::Status;
  int status = 500;                    // Status: the status to answer with
  std::string body = {};                    // Status: the body ("" keeps the route from running)
  std::string content_type = "application/json";
  std::chrono::milliseconds delay{0};  // Delay: waits, then answers normally; Drip: between bytes
  std::string location = {};           // Redirect: the Location header (status from `status`)
  long long bytes = 0;                 // Drip, Huge: how many bytes the 200 answer has
  bool chunked = false;                // Huge: without a Content-Length, so only its bytes tell
  std::string path_pattern = ".*";     // a regular expression over the path
  std::string method = {};                  // empty: any method
  int times = -1;                      // how many requests it applies to; -1 for all
};

// An account of the fake server.
struct FakeAccount {
  std::string username = {};
  std::string email = {};
  std::string password = {};
  std::string display_name = {};
  std::string user_id = {};
  std::string friend_code = {};
  std::string referral_code = {};
  std::string referred_by = {};
  long long referral_earned_cents = 0;
  std::string token = {};
  Json extra = Json::object();  // for other areas (owned games, friends, ...)
};

class FakeServer {
 public:
  FakeServer();   // starts listening at once
  ~FakeServer();  // stops and joins
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>"
  std::string base_url() const;
  // Stops listening; the port is then closed (for offline tests).
  void stop();

  // Adds (or, for the same method and pattern, replaces) a route; `pattern` is a regular
  // expression over the whole path; its groups arrive as FakeRequest::captures. Safe while running.
  void handle(const std::string& method, const std::string& pattern, FakeHandler handler);

  // ---- Misbehaving -------------------------------------------------------------------------
  void add_fault(Fault fault);
  void clear_faults();
  // Shorthands, for every path unless a pattern is given.
  void fail_with_status(int status, std::string body = "", std::string path_pattern = ".*");
  void answer_invalid_json(std::string path_pattern = ".*");
  void delay(std::chrono::milliseconds wait, std::string path_pattern = ".*");
  void close_connection(std::string path_pattern = ".*");
  // Answers `status` (307 by default) with `location`, which may be another server's address.
  void redirect(std::string location, std::string path_pattern = ".*", int status = 307);
  // A 200 JSON answer of `bytes` bytes (blanks, then "{}"), one per `every`: it ends by itself, and
  // sooner when the client hangs up or the server stops.
  void drip(long long bytes, std::string path_pattern = ".*",
            std::chrono::milliseconds every = std::chrono::seconds(1));
  // A 200 answer of `bytes` blanks, made as it is sent (never held in memory).
  void huge_answer(long long bytes, std::string path_pattern = ".*", bool chunked = false);
  // How many bytes the dripping and huge answers have sent so far.
  long long hostile_bytes_sent() const;

  // ---- What was asked ----------------------------------------------------------------------
  std::vector<FakeRequest> requests() const;
  // The requests whose path matches the pattern exactly (a regular expression).
  std::vector<FakeRequest> requests_to(const std::string& path_pattern) const;
  void clear_requests();

  // ---- Shared state ------------------------------------------------------------------------
  // Runs `fn` under the server's state lock; handlers use it for every read and change.
  template <typename Fn>
  auto with_state(Fn&& fn) {
    std::lock_guard guard(state_mutex_);
    return fn(accounts_, data_);
  }
  // Copies of one account, looked up under the lock.
  std::optional<FakeAccount> account(const std::string& username) const;
  std::optional<FakeAccount> account_for_token(const std::string& token) const;
  // Adds an account directly (a token is made when none is given); returns it.
  FakeAccount add_account(FakeAccount account);

 private:
  struct Route {
    std::string method;
    std::string pattern;
    FakeHandler handler;
  };
  struct Impl;

  void install_account_routes();

  std::unique_ptr<Impl> impl_;
  int port_ = 0;
  std::thread thread_;

  mutable std::mutex routes_mutex_;
  std::vector<Route> routes_;
  std::vector<Fault> faults_;

  mutable std::mutex log_mutex_;
  std::vector<FakeRequest> log_;

  mutable std::mutex state_mutex_;
  std::map<std::string, FakeAccount> accounts_;  // by user name, lower case
  Json data_ = Json::object();                   // free-form state of other areas

 public:
  // For handlers: the request's account by its bearer token, under the lock; absent when none.
  // Kept here so every area checks authentication the same way.
  std::optional<FakeAccount> authenticated(const FakeRequest& request) const {
    return account_for_token(request.bearer());
  }
};

}  // namespace morlo::testing
