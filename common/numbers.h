// common/numbers.h — rounding, integer division and locale-free number formatting.
#pragma once

#include <cmath>
#include <string>

namespace morlo {

// Halves go to the even neighbour (2.5 -> 2, 3.5 -> 4), as every rounding rule here expects.
inline double round_half_even(double v) { return std::nearbyint(v); }
long long round_to_whole(double v);

// Floor division and the non-negative remainder that goes with it (for a positive divisor).
long long floor_div(long long a, long long b);
long long floor_mod(long long a, long long b);
double floor_mod_real(double a, double b);

// The shortest text that reads back to the same double, in the float-repr style: "1.0", "0.1",
// "1e-05", "1e+16", "inf", "-inf", "nan". Never depends on the locale.
std::string format_float(double v);

// Rounds to `digits` decimals (halves to even on the decimal value) and formats without trailing
// zeros beyond one decimal: format_fixed(2.0, 2) == "2.0", format_fixed(2.125, 2) == "2.12".
std::string format_fixed(double v, int digits);

// The general format of C's "%.*g" with `significant` digits (at least 1), never depending on the
// locale: fixed notation while the decimal exponent lies in -4 .. significant - 1, else exponent
// notation with a sign and at least two exponent digits; trailing zeros dropped.
// format_general(1234567.5, 6) == "1.23457e+06", format_general(0.1, 6) == "0.1".
std::string format_general(double v, int significant);

}  // namespace morlo
