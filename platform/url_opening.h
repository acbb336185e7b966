// platform/url_opening.h — what both systems' URL opening shares: which addresses may be opened, and
// the opener that tests install in place of the browser.
#pragma once

#include <optional>
#include <string>

namespace morlo::platform::detail {

// "http://" or "https://" in any letter case, then something.
bool is_web_address(const std::string& url);

// Calls the installed opener when there is one; absent when the system's own should run.
std::optional<bool> open_with_installed_opener(const std::string& url);

}  // namespace morlo::platform::detail
