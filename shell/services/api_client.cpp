// shell/services/api_client.cpp — base address lookup and the request/result rules of the
// platform API.
#include "shell/services/api_client.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "common/files.h"
#include "shell/services/http_client.h"
#include "shell/services/text_rules.h"

namespace morlo::services {
namespace fs = std::filesystem;

namespace {

// Turns calls to the platform API into HTTP requests and folds each outcome into a status with a
// JSON body. A request looks up the base address, joins the path, encodes the body, adds the
// session's token where allowed, follows redirects within one origin, and then decodes the answer.
// Failures without a usable answer carry status 0 and a text, and failure_kind later sorts them by
// comparing that text with fixed constants. The address helpers share one URL splitter, so the
// redirect check and the token rule read scheme, host and port alike.
std::string strip_base(std::string_view raw) {
  std::string base = trim(raw);
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char matters: std::tolower has undefined behaviour for negative values,
  // which bytes above 0x7F can be where char is signed.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

struct UrlParts {
  std::string scheme;
  std::string host;
  std::string port;
};

std::optional<UrlParts> split_url(std::string_view url) {
  if (!is_clean_url(url)) return std::nullopt;
  size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos || scheme_end == 0) return std::nullopt;
  UrlParts parts;
  parts.scheme = ascii_lower(url.substr(0, scheme_end));
  std::string_view rest = url.substr(scheme_end + 3);
  size_t authority_end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authority_end);
  // User info ends at the last "@", so "name@host:81" leaves "host:81". Without this step the name
  // would be taken as part of the host.
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
  // An IPv6 host contains colons itself, so its port is looked for only after the closing bracket;
  // the plain branch splits at the last colon.
  if (authority.starts_with("[")) {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    parts.host = ascii_lower(authority.substr(1, close - 1));
    std::string_view after = authority.substr(close + 1);
    if (after.starts_with(":")) parts.port = std::string(after.substr(1));
  } else {
    size_t colon = authority.rfind(':');
    parts.host = ascii_lower(authority.substr(0, colon));
    if (colon != std::string_view::npos) parts.port = std::string(authority.substr(colon + 1));
  }
  if (parts.host.empty()) return std::nullopt;
  return parts;
}

constexpr int MAX_REDIRECTS = 5;

// Builds the one error shape used here, an object with an "error" text. failure_kind depends on
// that key whenever the status is 0.
ApiResult failure(int status, std::string error) {
  ApiResult result;
  result.status = status;
  result.body = Json{{"error", std::move(error)}};
  return result;
}


// An answer body as the API reads it: empty is {}, a JSON object as it is, other JSON under "data".
std::optional<Json> decode_body(const std::string& body) {
  // An empty body is not valid JSON, so it must be handled before parsing; otherwise a successful
  // answer without content would count as unreadable.
  if (body.empty()) return Json::object();
  JsonParse parsed = parse_json(body);
  if (!parsed.ok) return std::nullopt;
  if (parsed.value.is_object()) return std::move(parsed.value);
  return Json{{"data", std::move(parsed.value)}};
}

}  // namespace

FailureKind failure_kind(const ApiResult& result) {
  // Any nonzero status means a server replied, even with an error or a refused redirect, so the
  // text is looked at only for status 0.
  if (result.status != 0) return FailureKind::Answered;
  // The kinds are told by their fixed texts, so the result keeps its one "error" key.
  auto error = result.body.find("error");
  if (error != result.body.end() && error->is_string()) {
    const std::string& text = error->get_ref<const std::string&>();
    if (text == UNREADABLE_ANSWER || text == OVERSIZED_ANSWER) return FailureKind::Unreadable;
    if (text == TRANSFER_CANCELLED) return FailureKind::Cancelled;
  }
  return FailureKind::Unreachable;
}

ApiClient::ApiClient(Context& context, LocalStateStore& store) : context_(context), store_(store) {}

std::string ApiClient::api_url() {
  if (auto from_env = context_.env->get("MORLO_API_URL")) {
    // A non-blank environment value settles the address, and no configuration file is read. A
    // blank one counts as unset.
    if (!trim(*from_env).empty()) return strip_base(*from_env);
  }
  std::vector<fs::path> candidates;
  if (auto named = context_.env->get("MORLO_API_CONFIG"); named && !trim(*named).empty()) {
    candidates.emplace_back(trim(*named));
  }
  candidates.push_back(context_.paths.shell_dir / "api_config.json");
  if (context_.paths.installed) {
    candidates.push_back(context_.paths.install_dir / "_internal" / "api_config.json");
    candidates.push_back(context_.paths.install_dir / "api_config.json");
  }
  // Candidates are tried in order and the first usable address wins. A file that is missing,
  // malformed or lacks a non-empty "api_url" string is passed over, so it does not hide a later
  // one. Paths already tried are skipped, as two settings can name the same file.
  std::vector<std::string> seen;
  for (const fs::path& candidate : candidates) {
    std::string key = candidate.string();
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
    seen.push_back(key);
    std::optional<std::string> text = context_.files->read(candidate);
    if (!text) continue;
    JsonParse parsed = parse_json(*text);
    if (!parsed.ok || !parsed.value.is_object()) continue;
    auto found = parsed.value.find("api_url");
    if (found == parsed.value.end() || !found->is_string()) continue;
    std::string base = strip_base(found->get<std::string>());
    if (!base.empty()) return base;
  }
  return {};
}

bool ApiClient::configured() { return !api_url().empty(); }

std::string ApiClient::token() {
  std::string token;
  token_into(token);
  return token;
}

void ApiClient::token_into(std::string& out) {
  // Cleared first because the early returns below leave the output untouched; a caller's reused
  // string would otherwise keep the previous session's token.
  out.clear();
  store_.read([&](const Json& state) {
    auto session = state.find("session");
    if (session == state.end() || !session->is_object()) return;
    auto value = session->find("api_token");
    if (value == session->end() || !value->is_string()) return;
    const std::string& stored = value->get_ref<const std::string&>();
    // A token is plain ASCII without blanks at its ends; anything else takes the full trim.
    const auto plain = [](unsigned char c) { return c > ' ' && c < 0x7f; };
    if (!stored.empty() && plain(static_cast<unsigned char>(stored.front())) &&
        plain(static_cast<unsigned char>(stored.back()))) {
      out.assign(stored);
    } else {
      out = trim(stored);
    }
  });
}

ApiResult ApiClient::request(std::string_view method, std::string_view path, const RequestOptions& options) {
  try {
    std::string base = api_url();
    if (base.empty()) return failure(0, "offline");

    HttpRequest http;
    http.method = ascii_upper(method);
    http.url = base;
    // The base has had its trailing slashes removed, so exactly one is needed between it and a
    // path that does not start with one.
    if (!path.starts_with("/")) http.url += "/";
    http.url += path;
    // Before the token rule below reads the address: libcurl would read it differently.
    if (!is_clean_url(http.url)) return failure(0, "refusing the address " + shown_url(http.url));
    http.timeout_seconds = options.timeout_seconds;
    http.headers.emplace_back("User-Agent", "MorloClient/1.0");
    http.headers.emplace_back("Accept", "application/json");
    if (options.body) {
      // JSON has no NaN or infinity, and the dump would write null in their place, so the server
      // would receive a different value without notice.
      if (!json_all_finite(*options.body)) return failure(0, "request body holds a number that is not finite");
      // With the replace handler, invalid UTF-8 in a string becomes the replacement character; the
      // default handler would throw instead.
      http.body = options.body->dump(-1, ' ', false, Json::error_handler_t::replace);
      http.headers.emplace_back("Content-Type", "application/json");
    }
    if (options.auth) {
      std::string bearer = token();
      if (!bearer.empty()) {
        // A bearer token over plain http could be read on the way; only loopback is exempt.
        auto parts = split_url(base);
        // When this applies, only the token is left out. The request still goes, and the server
        // sees it as one without a session.
        if (parts && parts->scheme == "http" && !is_loopback_url(base)) {
          log_services("not sending the API token over plain http to " + url_origin(base));
        } else {
          http.headers.emplace_back("Authorization", "Bearer " + bearer);
        }
      }
    }

    // A redirect may not carry the request (its body, its token) anywhere the caller did not name:
    // only one to the same scheme, host and port is followed, and never for a request with a body.
    http.follow_redirects = false;
    HttpResponse response;
    // The hop number counts the redirects already followed. With a limit of 5, hops 0 to 4 may
    // continue and a redirect in the sixth answer is refused, so a loop between two addresses
    // ends.
    for (int hop = 0;; ++hop) {
      response = context_.http->send(http);
      auto location = response.headers.find("location");
      // A 3xx answer without a Location header also leaves the loop and ends as an unexpected
      // status below.
      if (!response.transport_ok || response.status < 300 || response.status >= 400 ||
          location == response.headers.end()) {
        break;
      }
      const std::string next = resolve_redirect(http.url, location->second);
      const std::string origin = url_origin(http.url);
      if (http.body || hop >= MAX_REDIRECTS || origin.empty() || url_origin(next) != origin) {
        log_services("not following a redirect from " + shown_url(http.url) + " to " + shown_url(next));
        // The 3xx status is kept so that failure_kind reports an answered request; status 0 would
        // make it look like an unreachable server.
        return failure(response.status, std::string(REDIRECT_REFUSED));
      }
      http.url = next;
    }
    if (!response.transport_ok) {
      // Cancelled and oversized transfers get the exact texts failure_kind compares with. Any
      // other wording would class them as unreachable.
      if (response.error == TRANSFER_CANCELLED) return failure(0, std::string(TRANSFER_CANCELLED));
      if (response.error == ANSWER_TOO_LARGE) return failure(0, std::string(OVERSIZED_ANSWER));
      return failure(0, response.error.empty() ? std::string("request failed") : response.error);
    }
    int status = response.status;
    if (status >= 200 && status < 300) {
      std::optional<Json> body = decode_body(response.body);
      // The successful status is given up for 0 here, because failure_kind checks the unreadable
      // text only at status 0.
      if (!body) return failure(0, std::string(UNREADABLE_ANSWER));
      return ApiResult{.status = status, .body = std::move(*body)};
    }
    if (status >= 400 && status < 600) {
      if (response.body.empty()) return ApiResult{.status = status, .body = Json::object()};
      JsonParse parsed = parse_json(response.body);
      // An error answer that is a JSON object is passed on whole, so callers see the server's own
      // fields. Anything else, such as an HTML page, is replaced by a text like "HTTP Error 502:
      // Bad Gateway".
      if (parsed.ok && parsed.value.is_object()) return ApiResult{.status = status, .body = std::move(parsed.value)};
      std::string reason = response.reason.empty() ? standard_reason(status) : response.reason;
      return failure(status, "HTTP Error " + std::to_string(status) + ": " + reason);
    }
    return failure(0, "unexpected HTTP status " + std::to_string(status));
  } catch (const std::exception& error) {
    return failure(0, error.what());
  }
}

std::string percent_encode(std::string_view text, std::string_view keep) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    // Works on bytes, not characters: "é" in UTF-8 becomes "%C3%A9". For "/", byte 0x2F, the high
    // half gives "2" and the low half "F", hence "%2F".
    if (std::isalnum(c) || c == '_' || c == '.' || c == '-' || c == '~' ||
        keep.find(static_cast<char>(c)) != std::string_view::npos) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(digits[c >> 4]);
      out.push_back(digits[c & 15]);
    }
  }
  return out;
}

std::string encode_path_segment(std::string_view text) { return percent_encode(text); }
std::string encode_query_value(std::string_view text) { return percent_encode(text, "/"); }

std::string url_origin(std::string_view url) {
  auto parts = split_url(url);
  if (!parts) return {};
  // The splitter removed the brackets of an IPv6 host, so they are put back; otherwise its colons
  // would run into the port.
  std::string host = parts->host.find(':') != std::string::npos ? "[" + parts->host + "]" : parts->host;
  return parts->scheme + "://" + host + (parts->port.empty() ? "" : ":" + parts->port);
}

std::string resolve_redirect(std::string_view from, std::string_view location) {
  const std::string base(from);
  const std::string target(location);
  if (target.find("://") != std::string::npos) return target;
  if (target.rfind("//", 0) == 0) return base.substr(0, base.find(':') + 1) + target;
  if (target.rfind("/", 0) == 0) return url_origin(base) + target;
  std::string dir = base.substr(0, base.find_first_of("?#"));
  const std::size_t scheme_end = dir.find("://");
  const std::size_t last = dir.rfind('/');
  if (scheme_end != std::string::npos && last > scheme_end + 2) dir.resize(last + 1);
  else dir += "/";
  return dir + target;
}

bool is_http_address(std::string_view url) {
  const std::string head = ascii_lower(url.substr(0, 8));
  return head.starts_with("http://") || head.starts_with("https://");
}

bool is_loopback_url(std::string_view url) {
  auto parts = split_url(url);
  if (!parts || (parts->scheme != "http" && parts->scheme != "https")) return false;
  if (parts->host == "localhost" || parts->host == "::1") return true;
  // Only a plain dotted quad 127.a.b.c: anything else ("127.0.0.", "127.1", "127.0.0.0400") is not a
  // literal address to the resolver, which would then look it up as a name anywhere.
  std::string_view rest = parts->host;
  for (int part = 0; part < 4; ++part) {
    const std::size_t dot = rest.find('.');
    const std::string_view digits = rest.substr(0, dot);
    // At most three digits keeps the number conversion in range. Leading zeros are refused because
    // some resolvers read them as octal.
    if (digits.empty() || digits.size() > 3 || (digits.size() > 1 && digits[0] == '0')) return false;
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
      return false;
    }
    const int value = std::stoi(std::string(digits));
    if (value > 255 || (part == 0 && value != 127)) return false;
    // The first three parts must be followed by a dot and the fourth must not, so "127.1" fails at
    // its second part and "127.0.0.1.5" at its fourth.
    if ((part < 3) != (dot != std::string_view::npos)) return false;
    rest = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1);
  }
  return true;
}

}  // namespace morlo::services
