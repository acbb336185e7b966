// shell/services/api_client.h — the client's one door to the platform server: JSON over HTTP or
// HTTPS with the session's bearer token. The base address is a setting (environment, then
// configuration files); with none configured the client runs wholly offline. Every request comes
// back as an ApiResult, never as an exception; status 0 means offline or failed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/result.h"
#include "shell/services/context.h"
#include "shell/services/local_state.h"

namespace morlo::services {

// Why a request came back with status 0. Only an unreachable server lets a caller take its local
// path: an answer that cannot be used came from a server that is there, and a cancelled request
// belongs to a client that is closing.
enum class FailureKind { Answered, Unreachable, Unreadable, Cancelled };
FailureKind failure_kind(const ApiResult& result);

// The error of a request whose answer could not be read (not JSON, not UTF-8, nested too deep).
inline constexpr std::string_view UNREADABLE_ANSWER = "The server's answer could not be read.";
// The error of a request whose answer passed the size bound.
inline constexpr std::string_view OVERSIZED_ANSWER = "The server's answer is too large (over 4 MB).";
// The error of a redirect that was not followed (another origin, or a request with a body).
inline constexpr std::string_view REDIRECT_REFUSED = "The server sent this request to another address; it was not followed.";

struct RequestOptions {
  std::optional<Json> body = {};        // sent as JSON when present (an empty object counts)
  bool auth = false;               // send the session's bearer token when there is one
  double timeout_seconds = 20;     // the whole request's deadline
};

class ApiClient {
 public:
  ApiClient(Context& context, LocalStateStore& store);

  // The base address without trailing "/", or empty when none is configured; looked up afresh on
  // every call, so an edited api_config.json takes effect at once.
  std::string api_url();
  bool configured();
  // The signed-in session's bearer token, trimmed; empty when signed out or signed in locally.
  std::string token();
  // The same into `out`, reusing its storage (for callers that ask every frame).
  void token_into(std::string& out);

  // `path` is the path and query below the base address, built by the caller with its values
  // percent-encoded (see encode_path_segment and encode_query_value).
  ApiResult request(std::string_view method, std::string_view path, const RequestOptions& options = {});

  Context& context() { return context_; }
  LocalStateStore& store() { return store_; }

 private:
  Context& context_;
  LocalStateStore& store_;
};

// Percent-encodes every byte except ASCII letters, digits, "_", ".", "-", "~" and the characters
// in `keep`.
std::string percent_encode(std::string_view text, std::string_view keep = {});
// A value inserted as one path segment ("/" is encoded too).
std::string encode_path_segment(std::string_view text);
// A value inserted into a query ("/" stays as it is).
std::string encode_query_value(std::string_view text);

// The scheme, host and port of an address in lower case ("http://127.0.0.1:8080"); empty when it
// cannot be read or is not clean.
std::string url_origin(std::string_view url);
// Where a redirect's Location leads from `from` (absolute, scheme-relative, rooted or relative).
std::string resolve_redirect(std::string_view from, std::string_view location);
// True for an address that begins with "http://" or "https://", in any letter case.
bool is_http_address(std::string_view url);
// True for a clean http(s) address whose host is 127.0.0.1 (or 127.x.y.z), ::1 or localhost.
bool is_loopback_url(std::string_view url);

}  // namespace morlo::services
