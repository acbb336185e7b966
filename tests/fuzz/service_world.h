// tests/fuzz/service_world.h — a profile's services on a fresh scratch folder for the fuzz targets: a
// source-run layout, a fixed clock, an empty environment (so nothing is configured to reach a
// server), the real file system and token vault, and an HTTP client that answers from the input
// and checks every address it is handed the way libcurl will read it.
#pragma once

#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "shell/services/context.h"
#include "tests/fuzz/fuzz_support.h"

namespace morlo::fuzz {

inline constexpr double WORLD_NOW = 1'700'000'000.0;

// True when libcurl, reading the address as a C string (up to its first NUL), goes to an https
// address or to this machine. Strict about the host of a plain http address: anything but a plain
// loopback name counts as elsewhere. (libcurl itself refuses blanks and control characters in
// what it reads, so they cannot lead anywhere.)
inline bool curl_goes_safely(const std::string& url) {
  const std::string_view seen(url.c_str());  // what curl_easy_setopt(CURLOPT_URL) receives
  std::string lower;
  for (char c : seen) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.starts_with("https://")) return true;
  if (!lower.starts_with("http://")) return false;
  std::string_view authority = std::string_view(lower).substr(7);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority;
  if (host.starts_with("[")) {
    host = host.substr(0, host.find(']') + 1);
    return host == "[::1]";
  }
  host = host.substr(0, host.find(':'));
  if (host == "localhost") return true;
  if (!host.starts_with("127.")) return false;
  int dots = 0;
  bool digit_before = false;
  for (char c : host) {
    if (c == '.') {
      if (!digit_before) return false;
      ++dots;
      digit_before = false;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      digit_before = true;
    } else {
      return false;
    }
  }
  return dots == 3 && digit_before;
}

// Answers every request with `answer`, after checking its address.
class CheckedHttp : public services::HttpClient {
 public:
  std::function<services::HttpResponse(const services::HttpRequest&, int call)> answer;
  int calls = 0;

  services::HttpResponse send(const services::HttpRequest& request) override {
    require(curl_goes_safely(request.url), "every address handed to the HTTP client is https or loopback",
            preview(request.url));
    const int call = calls++;
    if (answer) return answer(request, call);
    return services::HttpResponse{.transport_ok = false, .error = "offline"};
  }
};

struct World {
  std::filesystem::path root = fresh_dir();
  std::shared_ptr<CheckedHttp> http = std::make_shared<CheckedHttp>();
  services::Context context = make_context();

  std::filesystem::path shell_dir() const { return root / "shell"; }
  std::filesystem::path user_root() const { return root / "user" / "Morlo"; }

 private:
  services::Context make_context() {
    std::filesystem::create_directories(root / "shell");
    std::filesystem::create_directories(root / "user" / "Morlo");
    services::Paths paths{.shell_dir = root / "shell", .user_root = root / "user" / "Morlo"};
    auto random = std::make_shared<services::SystemRandom>();
    return services::Context{.clock = std::make_shared<services::ManualClock>(WORLD_NOW),
                             .random = random,
                             .env = std::make_shared<services::MapEnvironment>(),
                             .paths = paths,
                             .http = http,
                             .files = std::make_shared<services::FileOps>(),
                             .vault = std::make_shared<services::KeyFileVault>(paths.user_root / "token.key", random)};
  }
};

}  // namespace morlo::fuzz
