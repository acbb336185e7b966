// shell/services/money.h — adding sums of money in cents. Totals read from files can sit anywhere
// up to the 64-bit limit, so an addition to them must be able to tell that it would not fit.
#pragma once

#include <limits>
#include <optional>

namespace morlo::services {

// a + b, or absent when the sum does not fit in a long long.
inline std::optional<long long> checked_add(long long a, long long b) {
  constexpr long long MOST = std::numeric_limits<long long>::max();
  constexpr long long LEAST = std::numeric_limits<long long>::min();
  if ((b > 0 && a > MOST - b) || (b < 0 && a < LEAST - b)) return std::nullopt;
  return a + b;
}

}  // namespace morlo::services
