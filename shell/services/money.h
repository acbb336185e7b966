// shell/services/money.h — adding sums of money in cents, and counts kept in files. Totals read from
// files can sit anywhere up to the 64-bit limit, so an addition to them must be able to tell that it
// would not fit.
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

// a + b, held at the nearest limit when it does not fit: for counts (unread messages, attempts) whose
// exact value past the limit means nothing.
inline long long saturating_add(long long a, long long b) {
  if (std::optional<long long> sum = checked_add(a, b)) return *sum;
  return b > 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
}

}  // namespace morlo::services
