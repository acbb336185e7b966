// tests/support/fake_server/fake_server.cpp — the loopback server itself: routing, the request
// log, the faults it can be told to show.
#include "tests/support/fake_server/fake_server.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <regex>
#include <stdexcept>

#include <httplib.h>

namespace morlo::testing {

// The atomics are shared between the threads that serve answers and the thread that calls stop()
// or hostile_bytes_sent(). The long-running answers poll stopping so that they end early.
struct FakeServer::Impl {
  httplib::Server server;
  std::atomic<bool> stopping{false};
  std::atomic<long long> hostile_sent{0};
};

namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The pattern must cover the whole path: "/v1/me" does not match "/v1/me/referral". A malformed
// pattern matches nothing instead of throwing.
bool path_matches(const std::string& pattern, const std::string& path) {
  try {
    return std::regex_match(path, std::regex(pattern));
  } catch (const std::regex_error&) {
    return false;
  }
}

}  // namespace

// A body that does not parse, or is an array or a plain value, becomes an empty object, so
// handlers can look up keys without checking first.
Json FakeRequest::json() const {
  JsonParse parsed = parse_json(body);
  return parsed.ok && parsed.value.is_object() ? parsed.value : Json::object();
}

// The dispatcher stores header names in lower case, so lowering the wanted name makes the lookup
// ignore case.
std::string FakeRequest::header(const std::string& name) const {
  auto found = headers.find(lower(name));
  return found == headers.end() ? std::string() : found->second;
}

// rfind with position 0 tests only the start of the value. The prefix is seven characters long, so
// "Bearer tok_1" gives "tok_1"; any other scheme gives an empty string.
std::string FakeRequest::bearer() const {
  std::string value = header("authorization");
  if (value.rfind("Bearer ", 0) != 0) return {};
  return value.substr(7);
}

std::string FakeRequest::param(const std::string& name) const {
  auto found = params.find(name);
  return found == params.end() ? std::string() : found->second;
}

FakeResponse FakeResponse::json(const Json& value, int status) {
  return FakeResponse{.status = status, .body = value.dump(), .content_type = "application/json", .headers = {}};
}

FakeResponse FakeResponse::error(int status, const std::string& message) {
  return json(Json{{"error", message}}, status);
}

FakeResponse FakeResponse::text(const std::string& body, int status, const std::string& content_type) {
  return FakeResponse{.status = status, .body = body, .content_type = content_type, .headers = {}};
}

FakeServer::FakeServer() : impl_(std::make_unique<Impl>()) {
  auto dispatch = [this](const httplib::Request& raw, httplib::Response& out) {
    FakeRequest request;
    request.method = raw.method;
    // The raw target keeps its percent escapes, so "/a%20b?x=1" gives the path "/a%20b" and the
    // query "x=1". Route and fault patterns are matched against this escaped path.
    std::string target = raw.target.empty() ? raw.path : raw.target;
    size_t question = target.find('?');
    request.path = target.substr(0, question);
    if (question != std::string::npos) request.query = target.substr(question + 1);
    for (const auto& [name, value] : raw.params) request.params.emplace(name, value);
    // Assignment means that the last value wins when a header is repeated.
    for (const auto& [name, value] : raw.headers) request.headers[lower(name)] = value;
    request.body = raw.body;

    std::optional<Fault> fault;
    FakeHandler handler;
    {
      // The fault and the handler are copied out under the lock and used after it is released, so
      // a slow answer does not block other requests or calls that add routes.
      std::lock_guard guard(routes_mutex_);
      for (Fault& candidate : faults_) {
        // A count of 0 means used up, a positive count drops by one per matching request, and a
        // negative count never runs out. With times at 2, the third matching request passes on to
        // later faults or to the route.
        if (candidate.times == 0) continue;
        if (!candidate.method.empty() && candidate.method != request.method) continue;
        if (!path_matches(candidate.path_pattern, request.path)) continue;
        if (candidate.times > 0) --candidate.times;
        fault = candidate;
        break;
      }
      // Searching from the back makes the newest matching route win, so a test can override a
      // built-in one with a broader or narrower pattern.
      for (auto it = routes_.rbegin(); it != routes_.rend(); ++it) {
        if (it->method != request.method) continue;
        std::smatch match;
        try {
          if (!std::regex_match(request.path, match, std::regex(it->pattern))) continue;
        } catch (const std::regex_error&) {
          continue;
        }
        for (size_t i = 1; i < match.size(); ++i) {
          // Captures are decoded only after matching, so an escaped slash cannot change which
          // route is chosen. The false argument leaves a plus sign as it is.
          request.captures.push_back(httplib::detail::decode_url(match[i].str(), false));
        }
        handler = it->handler;
        break;
      }
    }
    {
      // Logging comes before the fault is acted on, so requests answered by a fault are recorded
      // too.
      std::lock_guard guard(log_mutex_);
      log_.push_back(request);
    }

    if (fault) {
      switch (fault->kind) {
        case Fault::Kind::Status:
          out.status = fault->status;
          out.set_content(fault->body, fault->content_type.c_str());
          return;
        case Fault::Kind::InvalidJson:
          out.status = 200;
          out.set_content("{\"token\": \"abc\", oops", "application/json");
          return;
        case Fault::Kind::Close:
          // Promise a body and hang up before sending it: the client sees a cut connection.
          out.status = 200;
          out.set_content_provider(
              64, "application/json",
              [](size_t, size_t, httplib::DataSink&) { return false; });
          return;
        // This is the one kind that leaves the switch without answering: after the wait, the
        // normal route replies.
        case Fault::Kind::Delay:
          std::this_thread::sleep_for(fault->delay);
          break;
        case Fault::Kind::Redirect:
          out.status = fault->status;
          out.set_header("Location", fault->location);
          out.set_content("moved", "text/plain");
          return;
        case Fault::Kind::Drip: {
          // The provider runs after this function has returned, so it captures copies and the Impl
          // pointer, not references to locals. The minimum of 2 leaves room for both braces.
          Impl* impl = impl_.get();
          const long long total = std::max(2LL, fault->bytes);
          const auto every = fault->delay;
          out.status = 200;
          out.set_chunked_content_provider("application/json", [impl, total, every](size_t offset, httplib::DataSink& sink) {
            // The wait for each byte is cut into 20 ms naps, so a stopping server or a departed
            // client is noticed soon, however long the interval is.
            const auto until = std::chrono::steady_clock::now() + every;
            while (std::chrono::steady_clock::now() < until) {
              if (impl->stopping || !sink.is_writable()) return false;
              std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            const long long at = static_cast<long long>(offset);
            // Blanks come first and the braces last, so the body is valid JSON but complete only
            // at its final byte. With a total of 5, offsets 0 to 2 are blanks, 3 is the opening
            // brace and 4 the closing one.
            const char byte = at == total - 2 ? '{' : at == total - 1 ? '}' : ' ';
            if (!sink.write(&byte, 1)) return false;
            ++impl->hostile_sent;
            if (at + 1 >= total) sink.done();
            return true;
          });
          return;
        }
        case Fault::Kind::Huge: {
          Impl* impl = impl_.get();
          const long long total = fault->bytes;
          // The body is sent in blocks of up to 64 KiB, so its full size is never held in memory.
          // A total of 100000 goes out as 65536 and then 34464 bytes. In chunked mode a further
          // call finds nothing left and ends the stream with done().
          auto provide = [impl, total](size_t offset, httplib::DataSink& sink) {
            static const std::string blanks(64 * 1024, ' ');
            const long long left = total - static_cast<long long>(offset);
            if (impl->stopping) return false;
            if (left <= 0) {
              sink.done();
              return true;
            }
            const size_t n = static_cast<size_t>(std::min<long long>(left, static_cast<long long>(blanks.size())));
            if (!sink.write(blanks.data(), n)) return false;
            impl->hostile_sent += static_cast<long long>(n);
            return true;
          };
          out.status = 200;
          // A chunked answer does not announce its size, while the other form declares the total
          // up front. This lets a test exercise a client's size limit both with and without a
          // declared length.
          if (fault->chunked) {
            out.set_chunked_content_provider("application/json", provide);
          } else {
            out.set_content_provider(static_cast<size_t>(total), "application/json",
                                     [provide](size_t offset, size_t, httplib::DataSink& sink) { return provide(offset, sink); });
          }
          return;
        }
      }
    }

    // An empty handler means that no route matched; the 404 names the method and path so that a
    // failing test shows what was asked for.
    FakeResponse response = handler ? handler(request)
                                    : FakeResponse::error(404, "no route for " + request.method + " " + request.path);
    out.status = response.status;
    for (const auto& [name, value] : response.headers) out.set_header(name.c_str(), value);
    out.set_content(response.body, response.content_type.c_str());
  };

  auto& server = impl_->server;
  // Every path goes to the same dispatcher, which does its own routing; this is what lets routes
  // and faults change while the server runs.
  server.Get(".*", dispatch);
  server.Post(".*", dispatch);
  server.Put(".*", dispatch);
  server.Patch(".*", dispatch);
  server.Delete(".*", dispatch);
  // One request per connection means that no idle kept-alive connection lingers between requests.
  server.set_keep_alive_max_count(1);

  // The system picks a free port, so several servers can run side by side. A failure throws before
  // the thread is started, leaving nothing to join.
  port_ = server.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("fake server: cannot bind to 127.0.0.1");
  thread_ = std::thread([this] { impl_->server.listen_after_bind(); });
  // Waits up to about one second, 500 naps of 2 ms, for the listening thread to come up.
  for (int i = 0; i < 500 && !impl_->server.is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  install_account_routes();
}

FakeServer::~FakeServer() { stop(); }

// The flag is set first so that drip and huge answers give up; otherwise the join could wait for
// them to finish. The joinable() test lets the destructor call this again after an explicit stop.
void FakeServer::stop() {
  impl_->stopping = true;
  impl_->server.stop();
  if (thread_.joinable()) thread_.join();
}

std::string FakeServer::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

// A route with the same method and pattern is replaced, and the new one goes to the back, where
// the dispatcher looks first. The method is stored in upper case to compare equal with the
// request's.
void FakeServer::handle(const std::string& method, const std::string& pattern, FakeHandler handler) {
  std::string upper = method;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  std::lock_guard guard(routes_mutex_);
  routes_.erase(std::remove_if(routes_.begin(), routes_.end(),
                               [&](const Route& r) { return r.method == upper && r.pattern == pattern; }),
                routes_.end());
  routes_.push_back(Route{upper, pattern, std::move(handler)});
}

void FakeServer::add_fault(Fault fault) {
  // Faults share the routes' mutex because the dispatcher picks both, and lowers a fault's count,
  // under one lock.
  std::lock_guard guard(routes_mutex_);
  faults_.push_back(std::move(fault));
}

void FakeServer::clear_faults() {
  std::lock_guard guard(routes_mutex_);
  faults_.clear();
}

// Like the other shortcuts below, this leaves times and method at the defaults of Fault; use
// add_fault directly to limit either.
void FakeServer::fail_with_status(int status, std::string body, std::string path_pattern) {
  add_fault(Fault{.kind = Fault::Kind::Status, .status = status, .body = std::move(body),
                  .path_pattern = std::move(path_pattern)});
}

void FakeServer::answer_invalid_json(std::string path_pattern) {
  add_fault(Fault{.kind = Fault::Kind::InvalidJson, .path_pattern = std::move(path_pattern)});
}

void FakeServer::delay(std::chrono::milliseconds wait, std::string path_pattern) {
  add_fault(Fault{.kind = Fault::Kind::Delay, .delay = wait, .path_pattern = std::move(path_pattern)});
}

void FakeServer::close_connection(std::string path_pattern) {
  add_fault(Fault{.kind = Fault::Kind::Close, .path_pattern = std::move(path_pattern)});
}

void FakeServer::redirect(std::string location, std::string path_pattern, int status) {
  add_fault(Fault{.kind = Fault::Kind::Redirect, .status = status, .location = std::move(location),
                  .path_pattern = std::move(path_pattern)});
}

// The interval travels in the delay field and applies to each byte, so 100 bytes at 50 ms take
// about five seconds.
void FakeServer::drip(long long bytes, std::string path_pattern, std::chrono::milliseconds every) {
  add_fault(Fault{.kind = Fault::Kind::Drip, .delay = every, .bytes = bytes, .path_pattern = std::move(path_pattern)});
}

void FakeServer::huge_answer(long long bytes, std::string path_pattern, bool chunked) {
  add_fault(Fault{.kind = Fault::Kind::Huge, .bytes = bytes, .chunked = chunked, .path_pattern = std::move(path_pattern)});
}

// Counts only body bytes that the sink accepted from drip and huge answers, so a test can see how
// much was sent before the client gave up.
long long FakeServer::hostile_bytes_sent() const { return impl_->hostile_sent; }

// Returns a copy made under the lock, so the caller can walk it while new requests arrive.
std::vector<FakeRequest> FakeServer::requests() const {
  std::lock_guard guard(log_mutex_);
  return log_;
}

// Filters a copy of the log, so no lock is held while the patterns run. Arrival order is kept, and
// the query string takes no part in the match.
std::vector<FakeRequest> FakeServer::requests_to(const std::string& path_pattern) const {
  std::vector<FakeRequest> matching;
  for (const FakeRequest& request : requests()) {
    if (path_matches(path_pattern, request.path)) matching.push_back(request);
  }
  return matching;
}

void FakeServer::clear_requests() {
  std::lock_guard guard(log_mutex_);
  log_.clear();
}

std::optional<FakeAccount> FakeServer::account(const std::string& username) const {
  std::lock_guard guard(state_mutex_);
  auto found = accounts_.find(lower(username));
  if (found == accounts_.end()) return std::nullopt;
  return found->second;
}

// Accounts are keyed by name, so finding a token takes a scan. The empty token is refused first,
// so a request without one cannot match an account.
std::optional<FakeAccount> FakeServer::account_for_token(const std::string& token) const {
  if (token.empty()) return std::nullopt;
  std::lock_guard guard(state_mutex_);
  for (const auto& [key, account] : accounts_) {
    if (account.token == token) return account;
  }
  return std::nullopt;
}

}  // namespace morlo::testing
