// common/numbers.cpp — rounding and formatting helpers shared by the model, renderer and services.
#include "common/numbers.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace morlo {

// Rounds, divides and formats numbers without depending on the locale. The formatters build on
// std::to_chars, and format_float also supplies the words for NaN and infinity to format_fixed.
// round_to_whole follows the current floating-point rounding mode, halves to even by default, and
// needs a finite value that fits long long.
long long round_to_whole(double v) { return static_cast<long long>(std::nearbyint(v)); }

long long floor_div(long long a, long long b) {
  long long q = a / b;
  // C++ division truncates toward zero, so a negative inexact quotient is one too high: -7 / 2
  // gives -3, corrected to -4, and floor_mod then yields 1.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

long long floor_mod(long long a, long long b) { return a - floor_div(a, b) * b; }

double floor_mod_real(double a, double b) {
  double r = std::fmod(a, b);
  // fmod takes the sign of a; adding b moves the remainder to the divisor's side, so -1 and 3 give
  // 2.
  if (r != 0.0 && ((r < 0) != (b < 0))) r += b;
  return r;
}

std::string format_float(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  // sci looks like "-1.2345e+05": split into sign, digits and exponent.
  bool negative = !sci.empty() && sci[0] == '-';
  size_t start = negative ? 1 : 0;
  size_t e_pos = sci.find('e');
  std::string digits;
  for (size_t i = start; i < e_pos; ++i) {
    if (sci[i] != '.') digits += sci[i];
  }
  int exponent = std::atoi(sci.c_str() + e_pos + 1);
  std::string out = negative ? "-" : "";
  // Fixed notation from 1e-4 up to 1e16, exponent notation outside, as the float repr does.
  if (exponent >= -4 && exponent < 16) {
    // 0.00012 has digits "12" and exponent -4: three zeros follow the point, then the digits.
    if (exponent < 0) {
      out += "0.";
      out.append(static_cast<size_t>(-exponent - 1), '0');
      out += digits;
    } else {
      // 1234.5 has exponent 3, so four digits precede the point; 100 has the single digit "1",
      // padded to "100" before ".0".
      size_t int_len = static_cast<size_t>(exponent) + 1;
      if (digits.size() <= int_len) {
        out += digits;
        out.append(int_len - digits.size(), '0');
        out += ".0";
      } else {
        out += digits.substr(0, int_len);
        out += '.';
        out += digits.substr(int_len);
      }
    }
    return out;
  }
  out += digits.substr(0, 1);
  if (digits.size() > 1) {
    out += '.';
    out += digits.substr(1);
  }
  char exp_buf[16];
  std::snprintf(exp_buf, sizeof exp_buf, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
  out += exp_buf;
  return out;
}

std::string format_fixed(double v, int digits) {
  if (!std::isfinite(v)) return format_float(v);
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, digits);
  std::string out(buf, res.ptr);
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out += '0';
  } else {
    out += ".0";
  }
  // A small negative value can round to zero: -0.001 with two digits becomes "-0.00", is stripped
  // to "-0.0" and loses its sign here.
  if (out == "-0.0") out = "0.0";
  return out;
}

std::string format_general(double v, int significant) {
  if (!std::isfinite(v)) return std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf");
  char buf[64];
  // to_chars with a precision formats exactly as printf's %g does, in the "C" locale.
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, std::max(1, significant));
  return std::string(buf, res.ptr);
}

}  // namespace morlo
