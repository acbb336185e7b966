// designer/actions/list_ids.h — reading the ids that bottom-list hits carry: "kind:key" row ids and
// the whole-number keys of state, game and swatch rows.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>

namespace morlo::actions {

// The whole text as a decimal integer (an optional minus sign, digits only), else absent.
inline std::optional<int> whole_id(std::string_view text) {
  int out = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return out;
}

}  // namespace morlo::actions
