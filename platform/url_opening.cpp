// platform/url_opening.cpp — the address check and the replaceable opener behind open_url.
#include "platform/url_opening.h"

#include <mutex>
#include <string_view>

#include "platform/platform.h"

namespace morlo::platform {
namespace {

// Accepts only http and https addresses, and runs an opener installed at runtime if there is one.
// The opener and its mutex are created on first use and never destroyed, so they stay usable
// during program exit.
std::mutex& opener_mutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

UrlOpener& opener() {
  static auto* installed = new UrlOpener;
  return *installed;
}

}  // namespace

namespace detail {

bool is_web_address(const std::string& url) {
  auto starts = [&](std::string_view prefix) {
    if (url.size() <= prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      char c = url[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  return starts("http://") || starts("https://");
}

std::optional<bool> open_with_installed_opener(const std::string& url) {
  UrlOpener current;
  {
    // Copied under the lock but called after it is released, so an opener may itself call
    // set_url_opener without deadlocking.
    std::lock_guard lock(opener_mutex());
    current = opener();
  }
  if (!current) return std::nullopt;
  return current(url);
}

}  // namespace detail

void set_url_opener(UrlOpener replacement) {
  std::lock_guard lock(opener_mutex());
  opener() = std::move(replacement);
}

}  // namespace morlo::platform
